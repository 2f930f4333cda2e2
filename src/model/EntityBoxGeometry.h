#pragma once

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QSizeF>

// The size of an entity box as the entity item draws it, known before any item exists, and the grid on
// which importers place their boxes. The entity item sizes itself through the same function, so an
// importer's spacing and the drawn boxes cannot drift apart.

namespace entity_box {
constexpr qreal kMinWidth = 140.0;
constexpr qreal kRowPitch = 18.0;
constexpr int kPointSize = 10;
// The title band from the box's top edge to the rule under the title; the picture import finds titles
// in the same band.
constexpr qreal kHeaderHeight = 28.0;
// The radius of a table box's rounded corners (a view's are twice as round); the picture import knows
// the arcs reaching into the ends of the title band by it.
constexpr qreal kCornerRadius = 6.0;
} // namespace entity_box

// The monospaced family of titles and rows.
const QString& entityFontFamily();
// The title's font, and a row cell's font for its keys (bold for a primary or unique key, italic for a
// foreign key).
QFont entityTitleFont();
QFont entityRowFont(bool primaryOrUnique, bool foreign);

// The box of a title `titleWidth` wide over `shownRows` rows whose widest name and type cells are given.
QSizeF entityBoxSize(qreal titleWidth, qreal widestName, qreal widestType, int shownRows);
// The box of an entity object of diagram JSON with every row shown, measured in the entity's fonts
// (estimated from the family's fixed advance where no GUI application exists to measure them).
QSizeF entityBoxSizeOfJson(const QJsonObject& entity);

// Sets "x" and "y" of each entity object: index i in grid column i mod c and row i div c, c the ceiling
// of the square root of the count, at column × pitchX + 60 and row × pitchY + 60 while the boxes fit;
// a column that would touch the widest box of the column before it moves right to 60 past that box, and a
// row likewise below the tallest box of the row above, so that no two boxes overlap.
void placeEntitiesOnGrid(QJsonArray& entities, qreal pitchX, qreal pitchY);
