#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

// SVG path data read into subpaths of mapped points, each sorted into a shape class: entity box,
// title-bar candidate, connector, or nothing. The sinks belong to the caller and are only appended to.
void parseSvgPathData(const QString& d, const QTransform& transform, QList<QRectF>& boxes,
                      QList<QRectF>& headerCandidates, QList<QLineF>& lines, QList<QList<QPointF>>& polylines);

// The smallest axis-parallel rectangle holding the points; (0, 0, 0, 0) for none.
QRectF pointsBoundingBox(const QList<QPointF>& points);
// Enough points lie within a tolerance of the sides of their bounding box (at least 28 × 18) for the
// outline to count as an axis-parallel rectangle.
bool isRectangleLike(const QList<QPointF>& points);

// A number read from an SVG: QString::toDouble, with anything that is not a finite number read as 0
// ("nan", "inf" and "1e999" would otherwise spread NaN and infinity through the geometry).
double svgFiniteNumber(const QString& text, bool* ok = nullptr);
