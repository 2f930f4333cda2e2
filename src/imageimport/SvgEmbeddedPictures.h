#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

// Pictures embedded in an SVG as data: URIs, handled before any XML reader sees them. An XML reader
// holds an attribute's text several times over in UTF-16, and Qt's renderer copies it a few times more:
// a 200 MiB URI cost gigabytes and a minute. So the URIs are cut out of the document's bytes first, each
// picture is judged by its header (format and declared size) against a budget, and only what passes is
// given back, re-encoded smaller when its bytes are large.

// What the pictures of one document may cost together. Past the pixels the document is too large to
// import; past the bytes a picture is drawn smaller (or left out when too little is left).
struct EmbeddedPictureBudget {
    // Declared pixels of all pictures: the rendering's own cap, which the bitmap road's reader keeps too.
    qint64 pixels = qint64(32) * 1024 * 1024;
    // Encoded bytes of all pictures as given to the renderer, which parses each several times over.
    qint64 bytes = qint64(16) * 1024 * 1024;
};

// An SVG document's bytes in an encoding whose markup is ASCII (a file in UTF-16 or UTF-32 is written in
// UTF-8, its XML declaration saying so); any other document is returned as it is.
QByteArray svgWithAsciiMarkup(const QByteArray& document);

// Where one URI's text lay in the document, from "data:" on.
struct DataUriSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The document with the value of every href attribute (any prefix) that holds a data: URI replaced by
// `marker` and the URI's number, counting from 0 in document order; `spans` gets where each value lay in
// `document`. Comments, character data, processing instructions and the DTD are passed over. Markup the
// scan does not understand ends it: the rest is copied unchanged. `document` must have ASCII markup.
QByteArray withoutDataUris(const QByteArray& document, const QByteArray& marker, QList<DataUriSpan>* spans);

// The data: URI to give the renderer for one cut out of a document: a PNG, JPEG, GIF or BMP picture,
// judged by its own bytes whatever type the URI names, written out anew in base64; re-encoded as a
// smaller PNG when its bytes would take more than is left of the budget. Empty for a URI that is no such
// picture or that cannot be read: it is left out. Empty as well, with `tooLarge` set, when its declared
// size takes more pixels than are left. What it takes is counted off `budget`.
QByteArray checkedPictureUri(QByteArrayView uri, EmbeddedPictureBudget& budget, bool* tooLarge);
