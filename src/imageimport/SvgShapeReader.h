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
// (result untouched) or that holds neither (its boxes, texts and links kept).
bool readSvgShapes(const QString& path, RecognitionResult& result);
// The same over the file's bytes, for tests and the fuzz target.
bool readSvgShapesFromBytes(const QByteArray& bytes, RecognitionResult& result);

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
