#include "model/ModelItem.h"

#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/ItemCollections.h"
#include "model/MappingItem.h"
#include "model/ModelJson.h"
#include "model/RelationshipItem.h"
#include "model/SequenceItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

ModelItem::ModelItem(QObject* parent) : QObject(parent), m_id(newObjectId()) {}

TableItem* ModelItem::table(const QString& id) const
{
    return m_tables.value(id);
}

TableItem* ModelItem::ensureTable(const QString& id)
{
    return ensureItemIn(m_tables, this, id);
}

TableItem* ModelItem::addTable()
{
    return ensureTable(newObjectId());
}

void ModelItem::removeTable(const QString& id)
{
    removeItemFrom(m_tables, id);
}

QList<TableItem*> ModelItem::tables() const
{
    return sortedByName(m_tables);
}

ViewItem* ModelItem::view(const QString& id) const
{
    return m_views.value(id);
}

ViewItem* ModelItem::ensureView(const QString& id)
{
    return ensureItemIn(m_views, this, id);
}

ViewItem* ModelItem::addView()
{
    return ensureView(newObjectId());
}

void ModelItem::removeView(const QString& id)
{
    removeItemFrom(m_views, id);
}

QList<ViewItem*> ModelItem::views() const
{
    return sortedByName(m_views);
}

RelationshipItem* ModelItem::relationship(const QString& id) const
{
    return m_relationships.value(id);
}

RelationshipItem* ModelItem::ensureRelationship(const QString& id)
{
    return ensureItemIn(m_relationships, this, id);
}

RelationshipItem* ModelItem::addRelationship()
{
    return ensureRelationship(newObjectId());
}

void ModelItem::removeRelationship(const QString& id)
{
    removeItemFrom(m_relationships, id);
}

QList<RelationshipItem*> ModelItem::relationships() const
{
    return sortedByName(m_relationships);
}

QList<SequenceItem*> ModelItem::sequences() const
{
    return sortedByName(m_sequences);
}

DiagramItem* ModelItem::diagram(const QString& id) const
{
    return m_diagrams.value(id);
}

DiagramItem* ModelItem::ensureDiagram(const QString& id)
{
    if (DiagramItem* existing = m_diagrams.value(id))
        return existing;
    DiagramItem* diagram = ensureItemIn(m_diagrams, this, id);
    diagram->setModelId(m_id);
    return diagram;
}

DiagramItem* ModelItem::addDiagram()
{
    return ensureDiagram(newObjectId());
}

void ModelItem::removeDiagram(const QString& id)
{
    removeItemFrom(m_diagrams, id);
}

QList<DiagramItem*> ModelItem::diagrams() const
{
    return sortedByName(m_diagrams);
}

DiagramItem* ModelItem::renewDiagramId(const QString& id)
{
    DiagramItem* diagram = m_diagrams.take(id);
    if (!diagram)
        return nullptr;
    diagram->setId(newObjectId());
    m_diagrams.insert(diagram->id(), diagram);
    return diagram;
}

MappingItem* ModelItem::addMapping()
{
    auto* mapping = new MappingItem(this);
    insertReplacing(m_mappings, mapping);
    return mapping;
}

void ModelItem::removeMapping(const QString& id)
{
    removeItemFrom(m_mappings, id);
}

QList<MappingItem*> ModelItem::mappings() const
{
    return sortedByName(m_mappings);
}

QList<DocumentItem*> ModelItem::documents() const
{
    return sortedByName(m_documents);
}

QJsonObject ModelItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), m_id);
    obj.insert(QStringLiteral("name"), m_name);
    obj.insert(QStringLiteral("dialect"), m_dialect);
    obj.insert(QStringLiteral("description"), m_description);
    obj.insert(QStringLiteral("tables"), sortedItemsToJsonArray(m_tables));
    obj.insert(QStringLiteral("views"), sortedItemsToJsonArray(m_views));
    obj.insert(QStringLiteral("relationships"), sortedItemsToJsonArray(m_relationships));
    obj.insert(QStringLiteral("sequences"), sortedItemsToJsonArray(m_sequences));
    obj.insert(QStringLiteral("diagrams"), sortedItemsToJsonArray(m_diagrams));
    obj.insert(QStringLiteral("mappings"), sortedItemsToJsonArray(m_mappings));
    obj.insert(QStringLiteral("documents"), sortedItemsToJsonArray(m_documents));
    return obj;
}

void ModelItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, m_id);
    m_name = jsonString(obj, QStringLiteral("name"));
    m_dialect = jsonString(obj, QStringLiteral("dialect"));
    m_description = jsonString(obj, QStringLiteral("description"));

    readItemsInto(m_tables, this, obj, QStringLiteral("tables"));
    readItemsInto(m_views, this, obj, QStringLiteral("views"));
    readItemsInto(m_relationships, this, obj, QStringLiteral("relationships"));
    readItemsInto(m_sequences, this, obj, QStringLiteral("sequences"));
    readItemsInto(m_diagrams, this, obj, QStringLiteral("diagrams"));
    readItemsInto(m_mappings, this, obj, QStringLiteral("mappings"));
    readItemsInto(m_documents, this, obj, QStringLiteral("documents"));

    for (DiagramItem* diagram : std::as_const(m_diagrams)) {
        if (diagram->modelId().isEmpty())
            diagram->setModelId(m_id);
    }
}
