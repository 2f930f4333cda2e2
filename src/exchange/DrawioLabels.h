#pragma once

#include "exchange/DrawioCell.h"
#include "exchange/DrawioChildIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

// Plain text of draw.io labels, which are often HTML.

// Block ends and line-break tags become "\n", other tags go, the entities &nbsp; &amp; &lt; &gt; &quot;
// &#xa; and &#10; are decoded in one pass (so "&amp;lt;" gives "&lt;"), no-break spaces become spaces,
// and the result is trimmed.
QString htmlLabelToText(const QString& html);

// htmlLabelToText of the cell's value on one simplified line.
QString cellPlainText(const DrawioCell& cell);

// The first line of htmlLabelToText, simplified.
QString firstLineText(const QString& html);

// Appends the plain texts of the cell's descendants to `out`: children sorted by y, then x, each before
// its own descendants. No cell is visited twice, and nothing lies deeper than kDrawioMaxNesting levels
// below the cell. The list form builds an index of children for the one call.
void collectChildTexts(const DrawioCell& cell, const QList<DrawioCell>& cells, QStringList& out);
void collectChildTexts(const DrawioCell& cell, const DrawioChildIndex& index, QStringList& out);

// The cell's own plain text followed by its descendants' texts, joined by single spaces.
QString cellTextWithDescendants(const DrawioCell& cell, const QList<DrawioCell>& cells);
QString cellTextWithDescendants(const DrawioCell& cell, const DrawioChildIndex& index);
