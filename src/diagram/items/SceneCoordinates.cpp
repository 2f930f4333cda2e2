/*
 * Limits coordinates to a fixed range; NaN is caught before the clamp, which would let it through,
 * and a JSON fallback passes the same limit.
 */
#include "diagram/items/SceneCoordinates.h"

#include <algorithm>
#include <cmath>

double saneSceneCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, -kMaxSceneCoordinate, kMaxSceneCoordinate);
}

QPointF saneScenePoint(const QPointF& point)
{
    return QPointF(saneSceneCoordinate(point.x()), saneSceneCoordinate(point.y()));
}

double sceneCoordinateFromJson(const QJsonValue& value, double fallback)
{
    return saneSceneCoordinate(value.isDouble() ? value.toDouble() : fallback);
}
