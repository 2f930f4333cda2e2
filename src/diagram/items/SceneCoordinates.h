#pragma once

#include <QJsonValue>
#include <QPointF>

// Coordinates and extents read from a diagram file: far beyond any drawing a person makes, a number
// only makes the view's fit, the grid and the layout's arithmetic lose every other position.
constexpr double kMaxSceneCoordinate = 1e7;

// The value limited to ±kMaxSceneCoordinate; a non-finite value gives 0.
double saneSceneCoordinate(double value);
QPointF saneScenePoint(const QPointF& point);

// A number of the file as a sane coordinate; `fallback` (made sane too) when the value is no number.
double sceneCoordinateFromJson(const QJsonValue& value, double fallback);
