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
            const double y = absoluteCellGeometry(child, cellsById).y();
            if (!index.hasChildren(child.id)) {
                // One text cell that holds the rows as its lines: each line a row, in its place.
                const QStringList parts =
                    htmlLabelToText(child.value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                if (parts.size() > 1) {
                    // The cell's font style and key flags speak of all its lines at once: of no one row.
                    DrawioCell lineCell;
                    lineCell.id = child.id;
                    const double step = std::max(child.geometry.height(), 1.0) / double(parts.size());
                    for (qsizetype k = 0; k < parts.size(); ++k)
                        addDrawioAttribute(entity, parts.at(k).simplified(), y + double(k) * step, lineCell);
                    continue;
                }
            }
            const QString text = cellTextWithDescendants(child, index);
            if (text.isEmpty())
                continue;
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

// Whether a child's column names a parent's key column: the same name, the key's name after a prefix
// ("p_a" for "a"), or the same name after each one's prefix ("L_PARTKEY" for "PS_PARTKEY").
bool namesKeyColumn(const QString& column, const QString& key)
{
    const QString c = column.toCaseFolded();
    const QString k = key.toCaseFolded();
    if (c.isEmpty() || k.isEmpty())
        return false;
    if (c == k || c.endsWith(QLatin1Char('_') + k) || k.endsWith(QLatin1Char('_') + c))
        return true;
    const qsizetype cu = c.indexOf(QLatin1Char('_'));
    const qsizetype ku = k.indexOf(QLatin1Char('_'));
    return cu > 0 && ku > 0 && cu + 1 < c.size() && QStringView(c).mid(cu + 1) == QStringView(k).mid(ku + 1);
}

// Which rows name which edges: a connector that ends on a foreign-key row (the row cell or a cell in it)
// names that row's column, as the draw.io export draws every edge onto the child's foreign-key row.
class EdgeRows {
public:
    EdgeRows(const QList<DrawioEntity>& entities, const QHash<QString, DrawioCell>& cellsById)
        : m_entities(entities), m_cellsById(cellsById), m_links(entities.size()), m_keys(entities.size())
    {
        for (int e = 0; e < entities.size(); ++e) {
            const QList<DrawioAttribute>& rows = entities.at(e).attributes;
            for (int r = 0; r < rows.size(); ++r) {
                if (rows.at(r).isPrimaryKey)
                    m_keys[e].append(r);
                // Rows sharing a cell id: an end names the first of them.
                if (!rows.at(r).cellId.isEmpty() && !m_byCell.contains(rows.at(r).cellId)) {
                    m_byCell.insert(rows.at(r).cellId, {e, r});
                    m_cellIds.insert(rows.at(r).cellId);
                }
            }
        }
    }

    // Notes a row that a connector between `from` and `to` ends on: no key of several columns takes it for
    // another connector.
    void noteEnds(int from, int to, const QString& source, const QString& target)
    {
        for (const RowRef ref : {rowAt(source, from), rowAt(target, to)}) {
            if (ref.row >= 0)
                m_endRows.insert(key(ref));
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
            take(edgeId, t, s.entity == from ? s : RowRef{from, -1});
        } else if (isFree(s) && ((t.row >= 0 && !attribute(t).isForeignKey) || !attribute(s).isPrimaryKey)) {
            take(edgeId, s, t.entity == to ? t : RowRef{to, -1});
            return true;
        }
        return false;
    }

    // The edge id of each row of entity `e` that names one.
    const QHash<int, QString>& links(int e) const { return m_links.at(e); }

private:
    static quint64 key(RowRef ref) { return (quint64(quint32(ref.entity)) << 32) | quint32(ref.row); }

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

    // A key of several columns is drawn onto one of the child's columns: each other key column takes a
    // free foreign-key row of the child that names it, else the next such row below the end row, never a
    // row that a connector ends on. `parentEnd` is the parent's row at
    // the connector's other end, when it has one.
    void take(const QString& edgeId, RowRef ref, RowRef parentEnd)
    {
        QHash<int, QString>& links = m_links[ref.entity];
        links.insert(ref.row, edgeId);
        const int parent = parentEnd.entity;
        const QList<int>& keys = m_keys.at(parent);
        if (keys.size() < 2)
            return;
        const QList<DrawioAttribute>& childRows = m_entities.at(ref.entity).attributes;
        const QList<DrawioAttribute>& parentRows = m_entities.at(parent).attributes;
        // The key column the end row stands for: the one it names, else the parent's row at the other end.
        int endKey = -1;
        for (int i = 0; endKey < 0 && i < keys.size(); ++i) {
            if (namesKeyColumn(childRows.at(ref.row).name, parentRows.at(keys.at(i)).name))
                endKey = keys.at(i);
        }
        if (endKey < 0)
            endKey = keys.contains(parentEnd.row) ? parentEnd.row : keys.first();
        QList<int> candidates; // in row order below the end row, then from the top
        const int count = int(childRows.size());
        for (int step = 1; step < count; ++step) {
            const RowRef next{ref.entity, (ref.row + step) % count};
            if (isFree(next) && !m_endRows.contains(key(next)))
                candidates.append(next.row);
        }
        QList<int> open;
        for (const int k : keys) {
            if (k == endKey)
                continue;
            int pick = -1;
            for (const int row : std::as_const(candidates)) {
                if (namesKeyColumn(childRows.at(row).name, parentRows.at(k).name)) {
                    pick = row;
                    break;
                }
            }
            if (pick < 0) {
                open.append(k);
                continue;
            }
            links.insert(pick, edgeId);
            candidates.removeOne(pick);
        }
        for (int i = 0; i < open.size() && !candidates.isEmpty(); ++i) {
            // A row that names another key column of this parent is that column's, not this one's.
            int pick = -1;
            for (const int row : std::as_const(candidates)) {
                if (row < ref.row)
                    break; // by order only below the end row
                bool namesOther = false;
                for (const int k : keys)
                    namesOther = namesOther || namesKeyColumn(childRows.at(row).name, parentRows.at(k).name);
                if (!namesOther) {
                    pick = row;
                    break;
                }
            }
            if (pick < 0)
                break;
            links.insert(pick, edgeId);
            candidates.removeOne(pick);
        }
    }

    const QList<DrawioEntity>& m_entities;
    const QHash<QString, DrawioCell>& m_cellsById;
    QHash<QString, RowRef> m_byCell;
    QSet<QString> m_cellIds;
    QList<QHash<int, QString>> m_links;
    QList<QList<int>> m_keys; // primary-key rows per entity, in row order
    QSet<quint64> m_endRows;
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
    for (const DrawioCell& cell : cells) {
        if (!cell.edge || cell.source.isEmpty() || cell.target.isEmpty())
            continue;
        const QString from = resolveOwningTable(cell.source, cellsById, registry.ids);
        const QString to = resolveOwningTable(cell.target, cellsById, registry.ids);
        if (!from.isEmpty() && !to.isEmpty())
            edgeRows.noteEnds(entityIndex.value(from), entityIndex.value(to), cell.source, cell.target);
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
