#pragma once

#include "exchange/DrawioColors.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

class QXmlStreamWriter;

// Writing a diagram document as an uncompressed draw.io file: one page, every entity an ER table of
// rows (key cell and name cell), every relationship an entity-relation edge. Text items, groups, routes,
// slots and perspectives are not written. Every value of an html=1 cell is HTML-escaped before the XML
// writer escapes it, so draw.io and the import show "array<int>" as written.

// The whole document, or an empty string when "entities" holds no element.
QString diagramJsonToDrawio(const QJsonObject& diagram);

// Converts and writes the file whole or not at all; false with a reason in `error` (untouched on
// success): "No destination file was specified.", "Could not generate a draw.io ER diagram.",
// "Could not write the draw.io file.".
bool exportDiagramJsonToDrawioFile(const QJsonObject& diagram, const QString& path, QString* error);

// A cell id made from `base` (characters other than letters, digits, "_" and "-" become "_"; "n" in
// front of an empty id or one that starts with a digit or "-"; "_2", "_3", ... until unused), added to
// `used`.
QString uniqueCellId(const QString& base, QSet<QString>& used);

// The largest of 200, the title's length × 8 + 40 and, per row, (name + type length) × 7.5 + 72 (+16
// with a type); lengths as stored, every element of "attributes" counted.
double drawioTableWidth(const QJsonObject& entity);

DrawioColors entityDrawioColors(const QJsonObject& entity, bool isView);
// The light key's colour when usable, else the dark key's, else `fallback`.
QString drawioColorValue(const QJsonObject& entity, const QString& lightKey, const QString& darkKey,
                         const QString& fallback);
// "#rrggbb" of any text QColor parses; empty for no colour or a fully transparent one.
QString normalizeDrawioColor(const QString& text);

QString drawioTableStyle(bool isView, const DrawioColors& colors);
// "ERmandOne", "ERoneToMany", "ERzeroToOne", "ERzeroToMany" for 0 to 3; "ERmandOne" otherwise.
QString cardinalityToDrawioArrow(int cardinality);

// One mxGeometry; "x" and "y" only with their flags, the alternate-bounds mxRectangle only with the
// third flag. Numbers with one decimal.
void writeDrawioGeometry(QXmlStreamWriter& writer, double x, double y, double width, double height, bool writeX,
                         bool writeY, bool alternateBounds);
// A table cell; `value` is plain text.
void writeDrawioTableCell(QXmlStreamWriter& writer, const QString& id, const QString& parent, const QString& value,
                          const QString& style, double x, double y, double width, double height);
// A key or name cell 30 high with alternate bounds; `value` is plain text.
void writeDrawioVertex(QXmlStreamWriter& writer, const QString& id, const QString& parent, const QString& value,
                       const QString& style, double x, double width, bool writeX);
// A row cell, its key cell and its name cell; returns the row cell's id.
QString writeDrawioRow(QXmlStreamWriter& writer, QSet<QString>& used, const QString& tableId, int rowIndex,
                       int rowCount, double y, double width, const QString& name, const QString& type,
                       bool isPrimaryKey, bool isForeignKey, bool isUniqueKey, const DrawioColors& colors);
