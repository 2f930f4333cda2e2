#pragma once

#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

// The records that every step of the picture import shares. All geometry of one result lies in one
// frame: SVG user units for shapes read from an SVG file, otherwise pixels of the analysed bitmap.

struct RecognizedAttribute {
    QString name;
    QString type; // empty when none was read
};

struct RecognizedBox {
    QRectF box;
    QRectF header; // null when the picture gives no title area
    QList<QRectF> rows;
    QString title;
    QList<RecognizedAttribute> attributes;
    bool createFKs = false; // the box got the default key column, so its edges create key rows

    // The greatest foreign-key score of this box's columns against the other box's title; 0 without
    // columns.
    double bestAttributeMatchScore(const RecognizedBox& other) const;
};

struct RecognizedLink {
    int from = -1;
    int to = -1;
    QLineF line; // from its end at `from` (p1) to its end at `to` (p2); all zero from a bitmap
    bool hasLine = false;
};

struct TextBlock {
    QRectF rect;
    QString text;
    bool bold = false;
};

struct RecognitionResult {
    QList<RecognizedBox> boxes;
    QList<RecognizedLink> links;
    QList<TextBlock> texts;
    QList<QRectF> markerRects;
    QList<QRectF> tickRects;
    // What the picture gave before the completion steps filled the gaps (set by them): the boxes whose
    // title was read, and those of which at least one column was read. The import tells the user when
    // these fall far short of the boxes.
    int titlesRead = 0;
    int boxesWithColumnsRead = 0;

    // Places text lines into the boxes as titles and attribute rows; the list is sorted here, the
    // caller's copy keeps its order.
    void assignTextBlocksToBoxes(QList<TextBlock> blocks);
};

// The diagram JSON of a result: entities scaled so that a typical box is about 180 wide, placed from
// (40, 40), the first and every id-like column a primary key; no edges and no dialect.
QJsonObject recognitionToDiagramJson(const RecognitionResult& result);
