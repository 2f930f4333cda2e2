#pragma once

// Shared by the entity's split sources only.

#include "model/EntityBoxGeometry.h"

#include <QColor>
#include <QString>

namespace entity_detail {

constexpr qreal kHeaderHeight = entity_box::kHeaderHeight;
constexpr qreal kFirstRowY = 33.0;
constexpr qreal kRowPitch = entity_box::kRowPitch;
constexpr qreal kTextInset = 10.0;
constexpr qreal kMinWidth = entity_box::kMinWidth;
constexpr qreal kBoundingMargin = 3.0;
constexpr int kCellPointSize = entity_box::kPointSize;

// The monospaced family of titles and rows.
const QString& fontFamily();

// Transparent (or no colour at all) means "follow the theme".
bool isUnsetColor(const QColor& color);

} // namespace entity_detail
