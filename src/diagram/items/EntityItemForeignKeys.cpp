// Foreign-key rows of relationships, inherited rows of views, and key types that follow their key.
#include "diagram/items/EntityItem.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/SingleLineTextItem.h"

// Ties rows to the relationships that brought them, and lets foreign key types follow the key they
// reference. A row remembers its edge by id; rowsOfEdge turns an edge into row indexes, falling
// back to name and type where no id matches. Types are looked up from the key through
// referencedKeyType and pushed to the referencing rows by propagateKeyType. Both pair columns by
// name first and by position second, so the order of key rows and foreign key rows matters.
QList<QPair<QString, QString>> EntityItem::primaryKeyAttributes() const
{
    QList<QPair<QString, QString>> keys;
    for (const EntityAttribute& row : m_attributes) {
        if (row.isPrimaryKey)
            keys.append(qMakePair(row.name, row.type));
    }
    return keys;
}

// Adds a row for one key column of a relationship. Views take no such rows; theirs come through
// inheritAttributesFrom.
void EntityItem::addForeignKeyAttribute(const QString& name, const QString& type, const QString& fkEdgeId,
                                        const QString& suffix)
{
    if (m_kind == EntityKind::EntityView)
        return;
    const QString base = suffix.isEmpty() ? name : name + suffix;
    // The free name makes addAttribute append instead of updating a row of the same name, which is
    // why last() below is the new row. If "orders_id" exists, the row becomes "orders_id_2".
    const QString unique = uniqueAttributeName(base);
    addAttribute(unique, type, false, false, true, false);
    // Listeners of structureChanged see the row before its edge id is set.
    if (!m_attributes.isEmpty())
        m_attributes.last().fkEdgeId = fkEdgeId;
}

void EntityItem::inheritAttributesFrom(EntityItem* source, const QString& edgeId)
{
    if (m_kind != EntityKind::EntityView || !source || source == this)
        return;
    // One row carrying this edge's id is enough to show that the edge has already been inherited,
    // so a second call adds nothing.
    if (!edgeId.isEmpty()) {
        for (const EntityAttribute& row : std::as_const(m_attributes)) {
            if (row.fkEdgeId == edgeId)
                return;
        }
    }
    const int sourceCount = source->attributeCount();
    // The count is taken once, and the current size is checked on each pass because addAttribute
    // runs listeners that may shorten the source. The row is copied for the same reason.
    for (int i = 0; i < sourceCount && i < source->m_attributes.size(); ++i) {
        const EntityAttribute copy = source->m_attributes.at(i);
        if (copy.name.isEmpty())
            continue;
        const QString name = uniqueAttributeName(copy.name);
        addAttribute(name, copy.type, copy.isPrimaryKey, copy.isUniqueKey, copy.isForeignKey, true);
        if (!edgeId.isEmpty() && !m_attributes.isEmpty())
            m_attributes.last().fkEdgeId = edgeId;
    }
}

// Sets or clears a row's link to an edge: a non-empty id makes it a foreign key, an empty one
// takes that flag away. The other flags are passed on as they were.
void EntityItem::setAttributeFkEdgeId(int index, const QString& fkEdgeId)
{
    EntityAttribute keys = m_attributes.value(index);
    keys.isForeignKey = !fkEdgeId.isEmpty();
    keys.fkEdgeId = fkEdgeId;
    if (!takeRowKeys(index, keys))
        return;
    refreshTextColors();
    updateSize();
    update();
}

// Only ever links: an empty id is ignored here, whereas setAttributeFkEdgeId would clear the link.
void EntityItem::linkAttributeToEdge(int index, const QString& fkEdgeId)
{
    if (!fkEdgeId.isEmpty())
        setAttributeFkEdgeId(index, fkEdgeId);
}

void EntityItem::removeForeignKeysOfEdge(const QString& edgeId)
{
    // Filled in ascending order, so the backward walk below takes row 5 before row 2 and the
    // indexes still to come stay valid.
    QList<int> doomed;
    for (int i = 0; i < m_attributes.size(); ++i) {
        const EntityAttribute& row = m_attributes.at(i);
        if (row.isForeignKey && row.fkEdgeId == edgeId)
            doomed.append(i);
    }
    // From the highest index down; takeRowAt also moves the edited-row frame with the rows below.
    for (int k = doomed.size() - 1; k >= 0; --k)
        takeRowAt(doomed.at(k));
    if (!doomed.isEmpty()) {
        updateLastRowFlags();
        // The caller is that edge's destructor, which has already left the update batch: the resize must
        // not queue it again, or the batch would later route a deleted edge.
        updateSizeSkippingEdge(edgeId);
        update();
    }
}

// Lists the rows that belong to an edge, in ascending order, which the pairing by position relies
// on. Rows marked with the edge's id win; only if there are none are foreign key rows matched by
// name and type against the primary key of the edge's source.
QList<int> EntityItem::rowsOfEdge(EdgeItem* edge) const
{
    QList<int> rows;
    if (!edge)
        return rows;
    if (!edge->id().isEmpty()) {
        for (int i = 0; i < m_attributes.size(); ++i) {
            const EntityAttribute& row = m_attributes.at(i);
            if (row.fkEdgeId == edge->id() && (row.isForeignKey || row.inherited))
                rows.append(i);
        }
        if (!rows.isEmpty())
            return rows;
    }
    const EntityItem* from = edge->fromEntity();
    if (!from)
        return rows;
    const auto keys = from->primaryKeyAttributes();
    if (keys.isEmpty())
        return rows;
    for (int i = 0; i < m_attributes.size(); ++i) {
        const EntityAttribute& row = m_attributes.at(i);
        if (!row.isForeignKey)
            continue;
        for (const auto& key : keys) {
            if (key.first == row.name && key.second == row.type) {
                rows.append(i);
                break;
            }
        }
    }
    return rows;
}

// Rows are looked up anew on each call, and both cells of a row change together. The editor is
// synced last, after the cells have their new state.
void EntityItem::highlightFkRows(EdgeItem* edge, bool on)
{
    const QList<int> rows = rowsOfEdge(edge);
    for (int index : rows) {
        for (QList<EntityCell>* cells : {&m_nameCells, &m_typeCells}) {
            if (index >= 0 && index < cells->size())
                (*cells)[index].setHighlighted(on);
        }
    }
    syncEditor();
    update();
}

// Finds the edge behind a foreign key row, then the key column it stands for, and returns that
// column's type. An empty string means that no column could be settled on.
QString EntityItem::referencedKeyType(int index) const
{
    if (index < 0 || index >= m_attributes.size() || !m_attributes.at(index).isForeignKey)
        return QString();
    const EntityAttribute& row = m_attributes.at(index);

    EdgeItem* found = nullptr;
    if (!row.fkEdgeId.isEmpty()) {
        if (m_edges.isEmpty())
            return QString();
        for (EdgeItem* edge : m_edges) {
            if (edge && edge->toEntity() == this && edge->id() == row.fkEdgeId) {
                found = edge;
                break;
            }
        }
    }
    // Reached when the row has no edge id or no incoming edge has that id; an edge then counts if
    // rowsOfEdge lists this row for it.
    if (!found) {
        for (EdgeItem* edge : m_edges) {
            if (edge && edge->toEntity() == this && rowsOfEdge(edge).contains(index)) {
                found = edge;
                break;
            }
        }
    }
    if (!found || !found->fromEntity())
        return QString();
    const auto keys = found->fromEntity()->primaryKeyAttributes();
    if (keys.isEmpty())
        return QString();

    // A matching name beats position, so rows in another order than the key still get the right
    // type.
    for (const auto& key : keys) {
        if (key.first == row.name)
            return key.second;
    }

    // For renamed rows the place among the edge's rows picks the key column: with keys a (int) and
    // b (text), the second row of the edge takes text.
    int position = -1;
    if (!row.fkEdgeId.isEmpty()) {
        int seen = 0;
        for (int i = 0; i < m_attributes.size(); ++i) {
            const EntityAttribute& other = m_attributes.at(i);
            if (!other.isForeignKey || other.fkEdgeId != row.fkEdgeId)
                continue;
            if (i == index) {
                position = seen;
                break;
            }
            ++seen;
        }
    } else {
        position = rowsOfEdge(found).indexOf(index);
    }
    if (position >= 0 && position < keys.size())
        return keys.at(position).second;

    // With a single key column there is no choice to make, even if the row's position is out of
    // range.
    if (keys.size() == 1)
        return keys.first().second;
    return QString();
}

QString EntityItem::referencedAttributeType(int index) const
{
    if (index < 0 || index >= m_attributes.size())
        return QStringLiteral("undefined");
    const EntityAttribute& row = m_attributes.at(index);
    // Tested before the primary key, so a row that is both takes the type it references and not
    // the default integer type.
    if (row.isForeignKey) {
        const QString referenced = referencedKeyType(index);
        if (!referenced.isEmpty())
            return referenced;
    }
    if (row.isPrimaryKey)
        return defaultIntegerTypeForScene(scene());
    return QStringLiteral("undefined");
}

// Passes a primary key row's type on to the rows that reference it over outgoing edges, one row
// per edge visited.
void EntityItem::propagateKeyType(int index)
{
    if (index < 0 || index >= m_attributes.size() || !m_attributes.at(index).isPrimaryKey)
        return;
    // Copied, as the calls below may change this entity's own rows, for instance through a
    // self-relationship.
    const QString type = m_attributes.at(index).type;
    const QString name = m_attributes.at(index).name;
    // The row's place among the primary keys: if rows 0 and 2 are keys, row 2 has position 1.
    int position = 0;
    for (int i = 0; i < index; ++i) {
        if (m_attributes.at(i).isPrimaryKey)
            ++position;
    }

    // setAttributeType runs listeners and further propagation: walk a snapshot and skip edges that have
    // gone meanwhile.
    const QList<EdgeItem*> snapshot = m_edges;
    for (EdgeItem* edge : snapshot) {
        // The order of the tests matters: contains compares only the pointer, so an edge that has
        // left the list is skipped before it is dereferenced.
        if (!edge || !m_edges.contains(edge) || edge->fromEntity() != this)
            continue;
        EntityItem* target = edge->toEntity();
        if (!target)
            continue;
        const QList<int> rows = target->rowsOfEdge(edge);
        bool byName = false;
        for (int row : rows) {
            if (target->attributeName(row) == name) {
                target->setAttributeType(row, type);
                byName = true;
                break;
            }
        }
        // No row has the key's name, so the row at the same position takes the type; an edge with
        // fewer rows than that is left alone.
        if (!byName && position < rows.size())
            target->setAttributeType(rows.at(position), type);
    }
}
