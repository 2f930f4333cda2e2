// The draw.io cells of one page into diagram JSON: finding the tables, their rows, and the connectors.
#include "exchange/DrawioImport.h"

#include "diagram/items/EntityAttribute.h"
#include "exchange/DrawioChildIndex.h"
#include "exchange/DrawioClassify.h"
#include "exchange/DrawioEntity.h"
#include "exchange/DrawioLabels.h"
#include "exchange/DrawioTableRegistry.h"
#include "model/DiagramDocument.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// One line of loose text inside a table without row cells.
struct DrawioTextLine {
    double y = 0.0;
    QStringList texts;
    qsizetype firstCell = -1;
};

bool passesNoShapeTest(const QString& style)
{
    return !isDrawioRowStyle(style) && !isPartialRectangleStyle(style) && !isRelationshipShapeStyle(style)
        && !isEdgeLabelStyle(style);
}

bool isTableByStyle(const QString& style)
{
    if (isDrawioTableStyle(style))
        return true;
    const QString kind = drawioStyleValue(style, QStringLiteral("vortaKind"));
    return kind.startsWith(QLatin1String("entity")) || kind == QLatin1String("table");
}

// A position the scene can hold: a sum of huge coordinates may overflow to infinity.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

DrawioEntity buildEntity(const QString& tableId, const QHash<QString, DrawioCell>& cellsById,
                         const DrawioChildIndex& index)
{
    const QList<DrawioCell>& cells = index.cells();
    const DrawioCell table = cellsById.value(tableId);
    DrawioEntity entity;
    entity.id = table.id;
    entity.title = firstLineText(table.value);
    entity.isView = drawioStyleValue(table.style, QStringLiteral("vortaKind")) == QLatin1String("entity-view");
    const QRectF tableBox = absoluteCellGeometry(table, cellsById);
    entity.x = finiteOrZero(tableBox.x());
    entity.y = finiteOrZero(tableBox.y());

    QList<qsizetype> rowCells;
    QList<qsizetype> otherChildren;
    for (const qsizetype position : index.children(tableId)) {
        const DrawioCell& child = cells.at(position);
        if (child.id == tableId)
            continue;
        if (isDrawioRowCell(child, index))
            rowCells.append(position);
        else
            otherChildren.append(position);
    }

    if (!rowCells.isEmpty()) {
        // Row cells are columns as drawn: a column may carry the table's name.
        for (const qsizetype position : rowCells) {
            const DrawioCell& row = cells.at(position);
            addDrawioAttribute(entity, cellTextWithDescendants(row, index), row.geometry.y(), row, false);
        }
    } else {
        QMap<double, DrawioTextLine> lines;
        for (const qsizetype position : otherChildren) {
            const DrawioCell& child = cells.at(position);
            const QString text = cellTextWithDescendants(child, index);
            if (text.isEmpty())
                continue;
            const double y = absoluteCellGeometry(child, cellsById).y();
            // Bands of 8 units, halves away from zero; a double key holds any band without overflow.
            DrawioTextLine& line = lines[std::round(y * 0.125)];
            line.y = y;
            line.texts.append(text);
            if (line.firstCell < 0)
                line.firstCell = position;
        }
        for (const DrawioTextLine& line : std::as_const(lines))
            addDrawioAttribute(entity, line.texts.join(QLatin1Char(' ')), line.y, cells.at(line.firstCell));
    }

    if (entity.attributes.isEmpty()) {
        const QStringList parts = htmlLabelToText(table.value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype n = 1; n < parts.size(); ++n) {
            const DrawioAttribute row = parseDrawioRowText(parts.at(n), double(n));
            if (!row.name.isEmpty())
                entity.attributes.append(row);
        }
    }

    std::stable_sort(entity.attributes.begin(), entity.attributes.end(),
                     [](const DrawioAttribute& a, const DrawioAttribute& b) { return a.order < b.order; });
    if (entity.title.isEmpty())
        entity.title = QStringLiteral("Entity");
    return entity;
}

QJsonObject entityObject(const DrawioEntity& entity, const QString& id)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("title"), entity.title);
    object.insert(QStringLiteral("x"), entity.x);
    object.insert(QStringLiteral("y"), entity.y);
    if (entity.isView)
        object.insert(QStringLiteral("kind"), QStringLiteral("entity-view"));
    QJsonArray rows;
    for (const DrawioAttribute& attribute : entity.attributes) {
        rows.append(attributeRowJson(attribute.name, attribute.type, attribute.isPrimaryKey,
                                     attribute.isUniqueKey, attribute.isForeignKey));
    }
    object.insert(QStringLiteral("attributes"), rows);
    return object;
}

} // namespace

QJsonObject drawioModelToDiagramJson(const QList<DrawioCell>& cells)
{
    QHash<QString, DrawioCell> cellsById;
    cellsById.reserve(cells.size());
    for (const DrawioCell& cell : cells)
        cellsById.insert(cell.id, cell);
    const DrawioChildIndex index(cells);
    DrawioTableRegistry registry(cellsById);

    for (const DrawioCell& cell : cells) {
        if (cell.vertex && !cell.edge && passesNoShapeTest(cell.style) && isTableByStyle(cell.style))
            addNonRootCellId(registry, cell.id);
    }
    for (const DrawioCell& cell : cells) {
        if (!cell.edge && isDrawioRowCell(cell, index))
            addNonRootCellId(registry, cell.parent);
    }
    if (registry.order.isEmpty()) {
        for (const DrawioCell& cell : cells) {
            if (cell.vertex && !cell.edge && passesNoShapeTest(cell.style)
                && (cell.parent == QLatin1String("0") || cell.parent == QLatin1String("1")))
                addNonRootCellId(registry, cell.id);
        }
    }
    if (registry.order.isEmpty())
        return QJsonObject();

    QList<DrawioEntity> entities;
    entities.reserve(registry.order.size());
    for (const QString& tableId : std::as_const(registry.order))
        entities.append(buildEntity(tableId, cellsById, index));

    QHash<QString, QString> newIds;
    QJsonArray entityArray;
    for (const DrawioEntity& entity : std::as_const(entities)) {
        const QString id = newId();
        newIds.insert(entity.id, id);
        entityArray.append(entityObject(entity, id));
    }

    QJsonArray edgeArray;
    for (const DrawioCell& cell : cells) {
        if (!cell.edge || cell.source.isEmpty() || cell.target.isEmpty())
            continue;
        const QString from = resolveOwningTable(cell.source, cellsById, registry.ids);
        const QString to = resolveOwningTable(cell.target, cellsById, registry.ids);
        // A connector from a table to itself is a self-relationship, as the writer exports one.
        if (from.isEmpty() || to.isEmpty())
            continue;
        QJsonObject edge;
        edge.insert(QStringLiteral("id"), newId());
        edge.insert(QStringLiteral("from"), newIds.value(from));
        edge.insert(QStringLiteral("to"), newIds.value(to));
        edge.insert(QStringLiteral("startCard"),
                    drawioArrowToCardinality(drawioStyleValue(cell.style, QStringLiteral("startArrow"))));
        edge.insert(QStringLiteral("endCard"),
                    drawioArrowToCardinality(drawioStyleValue(cell.style, QStringLiteral("endArrow"))));
        const QString label = firstLineText(cell.value);
        if (!label.isEmpty())
            edge.insert(QStringLiteral("label"), label);
        edgeArray.append(edge);
    }

    return diagramDocument(entityArray, edgeArray);
}
