// The draw.io cells of one page into diagram JSON: finding the tables, their rows, and the connectors.
#include "exchange/DrawioImport.h"

#include "exchange/DrawioChildIndex.h"
#include "exchange/DrawioClassify.h"
#include "exchange/DrawioEntity.h"
#include "exchange/DrawioLabels.h"
#include "exchange/DrawioTableRegistry.h"
#include "model/DiagramDocument.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <QStringList>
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
            const qsizetype before = entity.attributes.size();
            addDrawioAttribute(entity, cellTextWithDescendants(row, index), row.geometry.y(), row, false);
            if (entity.attributes.size() > before)
                entity.attributes.last().cellId = row.id;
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

// A row of an entity by its index in the entity list and its own.
struct RowRef {
    int entity = -1;
    int row = -1;
};

// Which rows name which edges: a connector that ends on a foreign-key row (the row cell or a cell in it)
// names that row's column, as the draw.io export draws every edge onto the child's foreign-key row.
class EdgeRows {
public:
    EdgeRows(const QList<DrawioEntity>& entities, const QHash<QString, DrawioCell>& cellsById)
        : m_entities(entities), m_cellsById(cellsById), m_links(entities.size()),
          m_primaryKeys(entities.size(), 0)
    {
        for (int e = 0; e < entities.size(); ++e) {
            const QList<DrawioAttribute>& rows = entities.at(e).attributes;
            for (int r = 0; r < rows.size(); ++r) {
                m_primaryKeys[e] += rows.at(r).isPrimaryKey ? 1 : 0;
                // Rows sharing a cell id: an end names the first of them.
                if (!rows.at(r).cellId.isEmpty() && !m_byCell.contains(rows.at(r).cellId)) {
                    m_byCell.insert(rows.at(r).cellId, {e, r});
                    m_cellIds.insert(rows.at(r).cellId);
                }
            }
        }
    }

    // Links the foreign-key row at an end of the connector from `from` to `to` (entity indexes) to `edgeId`.
    // The row lies on the child's end: the target as the export draws it, else a source drawn from the
    // child's row to a row of the parent, or one that no primary key makes the parent's end. True when the
    // row is at the source: the child is then the connector's source.
    bool link(const QString& edgeId, int from, int to, const QString& source, const QString& target)
    {
        const RowRef t = rowAt(target, to);
        const RowRef s = rowAt(source, from);
        if (isFree(t)) {
            take(edgeId, t, from);
        } else if (isFree(s) && ((t.row >= 0 && !attribute(t).isForeignKey) || !attribute(s).isPrimaryKey)) {
            take(edgeId, s, to);
            return true;
        }
        return false;
    }

    // The edge id of each row of entity `e` that names one.
    const QHash<int, QString>& links(int e) const { return m_links.at(e); }

private:
    const DrawioAttribute& attribute(RowRef ref) const
    {
        return m_entities.at(ref.entity).attributes.at(ref.row);
    }

    RowRef rowAt(const QString& endId, int entity) const
    {
        const RowRef ref = m_byCell.value(resolveOwningTable(endId, m_cellsById, m_cellIds));
        return ref.entity == entity ? ref : RowRef();
    }

    bool isFree(RowRef ref) const
    {
        return ref.row >= 0 && attribute(ref).isForeignKey && !m_links.at(ref.entity).contains(ref.row);
    }

    // A key of several columns is drawn onto its first: the free foreign-key rows right after it take the
    // edge too, as many as the parent has primary-key rows beyond one.
    void take(const QString& edgeId, RowRef ref, int parent)
    {
        QHash<int, QString>& links = m_links[ref.entity];
        links.insert(ref.row, edgeId);
        int more = m_primaryKeys.at(parent) - 1;
        for (RowRef next{ref.entity, ref.row + 1};
             more > 0 && next.row < m_entities.at(ref.entity).attributes.size() && isFree(next);
             ++next.row, --more)
            links.insert(next.row, edgeId);
    }

    const QList<DrawioEntity>& m_entities;
    const QHash<QString, DrawioCell>& m_cellsById;
    QHash<QString, RowRef> m_byCell;
    QSet<QString> m_cellIds;
    QList<QHash<int, QString>> m_links;
    QList<int> m_primaryKeys; // per entity
};

QJsonObject entityObject(const DrawioEntity& entity, const QString& id, const QHash<int, QString>& links)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("title"), entity.title);
    object.insert(QStringLiteral("x"), entity.x);
    object.insert(QStringLiteral("y"), entity.y);
    if (entity.isView)
        object.insert(QStringLiteral("kind"), QStringLiteral("entity-view"));
    QJsonArray rows;
    for (int r = 0; r < entity.attributes.size(); ++r) {
        const DrawioAttribute& attribute = entity.attributes.at(r);
        QJsonObject row = diagramAttributeRow(attribute.name, attribute.type, attribute.isPrimaryKey,
                                              attribute.isUniqueKey, attribute.isForeignKey);
        const auto link = links.constFind(r);
        if (link != links.constEnd())
            row.insert(QStringLiteral("fkEdgeId"), *link);
        rows.append(row);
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

    QHash<QString, int> entityIndex;
    QStringList newIds;
    for (int e = 0; e < entities.size(); ++e) {
        entityIndex.insert(entities.at(e).id, e);
        newIds.append(newId());
    }

    EdgeRows edgeRows(entities, cellsById);
    QJsonArray edgeArray;
    for (const DrawioCell& cell : cells) {
        if (!cell.edge || cell.source.isEmpty() || cell.target.isEmpty())
            continue;
        const QString from = resolveOwningTable(cell.source, cellsById, registry.ids);
        const QString to = resolveOwningTable(cell.target, cellsById, registry.ids);
        // A connector from a table to itself is a self-relationship, as the writer exports one.
        if (from.isEmpty() || to.isEmpty())
            continue;
        const int fromIndex = entityIndex.value(from);
        const int toIndex = entityIndex.value(to);
        const QString edgeId = newId();
        QString startArrow = drawioStyleValue(cell.style, QStringLiteral("startArrow"));
        QString endArrow = drawioStyleValue(cell.style, QStringLiteral("endArrow"));
        // Foreign-key rows sit on the edge's "to" entity everywhere in the editor: a connector drawn from
        // the child's row is turned round, its ends' symbols with it.
        const bool fromChild = edgeRows.link(edgeId, fromIndex, toIndex, cell.source, cell.target);
        const int parentIndex = fromChild ? toIndex : fromIndex;
        const int childIndex = fromChild ? fromIndex : toIndex;
        if (fromChild)
            std::swap(startArrow, endArrow);
        QJsonObject edge;
        edge.insert(QStringLiteral("id"), edgeId);
        edge.insert(QStringLiteral("from"), newIds.at(parentIndex));
        edge.insert(QStringLiteral("to"), newIds.at(childIndex));
        edge.insert(QStringLiteral("startCard"), drawioArrowToCardinality(startArrow));
        edge.insert(QStringLiteral("endCard"), drawioArrowToCardinality(endArrow));
        const QString label = firstLineText(cell.value);
        if (!label.isEmpty())
            edge.insert(QStringLiteral("label"), label);
        edgeArray.append(edge);
    }

    QJsonArray entityArray;
    for (int e = 0; e < entities.size(); ++e)
        entityArray.append(entityObject(entities.at(e), newIds.at(e), edgeRows.links(e)));
    return diagramDocument(entityArray, edgeArray);
}
