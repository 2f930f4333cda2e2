#pragma once

// Shared by the entity's split sources only.

#include <QColor>
#include <QString>

namespace entity_detail {

constexpr qreal kHeaderHeight = 28.0;
constexpr qreal kFirstRowY = 33.0;
constexpr qreal kRowPitch = 18.0;
constexpr qreal kTextInset = 10.0;
constexpr qreal kMinWidth = 140.0;
constexpr qreal kBoundingMargin = 3.0;
constexpr int kCellPointSize = 10;

// The monospaced family of titles and rows.
const QString& fontFamily();

// Transparent (or no colour at all) means "follow the theme".
bool isUnsetColor(const QColor& color);

} // namespace entity_detail
