#pragma once

#include "imageimport/RecognitionResult.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <utility>

class QXmlStreamReader;

// The SVG shape reader: boxes with their title area and row bands, text runs and connectors read from
// an SVG file's XML, every coordinate mapped into the document's user space. Any number that is not
// finite reads as 0.

// Reads the file; true when a box or a text block was found. False for a file that cannot be opened
// (result untouched) or that holds neither (its boxes, texts and links kept). False as well for a file
// larger than kMaxInflatedBytes or whose XML expands past its budget (model/XmlExpansionBudget.h):
// then `tooLarge`, when not null, is set (it is cleared otherwise) and the boxes, texts and links are
// untouched. Shapes whose mapped coordinates are not finite numbers are dropped.
bool readSvgShapes(const QString& path, RecognitionResult& result, bool* tooLarge = nullptr);
// The same over the file's bytes, for tests and the fuzz target.
bool readSvgShapesFromBytes(const QByteArray& bytes, RecognitionResult& result, bool* tooLarge = nullptr);

// The SVG document with every reference to something outside it removed, for a renderer that would
// otherwise load it: href and xlink:href attributes other than "#fragment" (kept but on an image) and
// "data:" URIs whose bytes are a PNG, JPEG, GIF or BMP picture (written out anew as base64; an embedded
// SVG or any other picture goes, as it could name files of its own), processing instructions (a style
// sheet by reference) and the DTD (its internal entities are written out expanded, its external ones
// are dropped). Comments go too. Empty for a document that is not well-formed XML, and
// for one that expands past its budget (then `tooLarge`, when not null, is set; it is cleared otherwise).
QByteArray selfContainedSvg(const QByteArray& bytes, bool* tooLarge = nullptr);

// The transform of an SVG "transform" attribute; the identity for an empty text.
QTransform parseSvgTransform(const QString& text);
// A number attribute of the current element; defaultValue when absent or empty, 0 when not a number.
double svgNumberAttribute(const QXmlStreamReader& reader, const char* name, double defaultValue);
// The numbers of an SVG "points" list.
QList<double> parseSvgNumberList(const QString& text);
// Records a connector from box `from` to box `to`, drawn from a to b; one link per unordered pair,
// at the place first seen, carrying the longest line.
void recordConnector(QList<RecognizedLink>& links, QMap<std::pair<int, int>, int>& index, int from, int to,
                     QPointF a, QPointF b);
