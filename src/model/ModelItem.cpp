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

ModelItem::ModelItem(QObject* parent) : QObject(parent), id_(newObjectId()) {}

TableItem* ModelItem::table(const QString& id) const
{
    return tables_.value(id);
}

TableItem* ModelItem::ensureTable(const QString& id)
{
    return ensureItemIn(tables_, this, id);
}

TableItem* ModelItem::addTable()
{
    return ensureTable(newObjectId());
}

void ModelItem::removeTable(const QString& id)
{
    removeItemFrom(tables_, id);
}

QList<TableItem*> ModelItem::tables() const
{
    return sortedByName(tables_);
}

ViewItem* ModelItem::view(const QString& id) const
{
    return views_.value(id);
}

ViewItem* ModelItem::ensureView(const QString& id)
{
    return ensureItemIn(views_, this, id);
}

ViewItem* ModelItem::addView()
{
    return ensureView(newObjectId());
}

void ModelItem::removeView(const QString& id)
{
    removeItemFrom(views_, id);
}

QList<ViewItem*> ModelItem::views() const
{
    return sortedByName(views_);
}

RelationshipItem* ModelItem::relationship(const QString& id) const
{
    return relationships_.value(id);
}

RelationshipItem* ModelItem::ensureRelationship(const QString& id)
{
    return ensureItemIn(relationships_, this, id);
}

RelationshipItem* ModelItem::addRelationship()
{
    return ensureRelationship(newObjectId());
}

void ModelItem::removeRelationship(const QString& id)
{
    removeItemFrom(relationships_, id);
}

QList<RelationshipItem*> ModelItem::relationships() const
{
    return sortedByName(relationships_);
}

QList<SequenceItem*> ModelItem::sequences() const
{
    return sortedByName(sequences_);
}

DiagramItem* ModelItem::diagram(const QString& id) const
{
    return diagrams_.value(id);
}

DiagramItem* ModelItem::ensureDiagram(const QString& id)
{
    if (DiagramItem* existing = diagrams_.value(id))
        return existing;
    DiagramItem* diagram = ensureItemIn(diagrams_, this, id);
    diagram->setModelId(id_);
    return diagram;
}

DiagramItem* ModelItem::addDiagram()
{
    return ensureDiagram(newObjectId());
}

void ModelItem::removeDiagram(const QString& id)
{
    removeItemFrom(diagrams_, id);
}

QList<DiagramItem*> ModelItem::diagrams() const
{
    return sortedByName(diagrams_);
}

DiagramItem* ModelItem::renewDiagramId(const QString& id)
{
    DiagramItem* diagram = diagrams_.take(id);
    if (!diagram)
        return nullptr;
    diagram->setId(newObjectId());
    diagrams_.insert(diagram->id(), diagram);
    return diagram;
}

MappingItem* ModelItem::addMapping()
{
    auto* mapping = new MappingItem(this);
    insertReplacing(mappings_, mapping);
    return mapping;
}

void ModelItem::removeMapping(const QString& id)
{
    removeItemFrom(mappings_, id);
}

QList<MappingItem*> ModelItem::mappings() const
{
    return sortedByName(mappings_);
}

QList<DocumentItem*> ModelItem::documents() const
{
    return sortedByName(documents_);
}

QJsonObject ModelItem::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("id"), id_);
    obj.insert(QStringLiteral("name"), name_);
    obj.insert(QStringLiteral("dialect"), dialect_);
    obj.insert(QStringLiteral("description"), description_);
    obj.insert(QStringLiteral("tables"), sortedItemsToJsonArray(tables_));
    obj.insert(QStringLiteral("views"), sortedItemsToJsonArray(views_));
    obj.insert(QStringLiteral("relationships"), sortedItemsToJsonArray(relationships_));
    obj.insert(QStringLiteral("sequences"), sortedItemsToJsonArray(sequences_));
    obj.insert(QStringLiteral("diagrams"), sortedItemsToJsonArray(diagrams_));
    obj.insert(QStringLiteral("mappings"), sortedItemsToJsonArray(mappings_));
    obj.insert(QStringLiteral("documents"), sortedItemsToJsonArray(documents_));
    return obj;
}

void ModelItem::fromJson(const QJsonObject& obj)
{
    readJsonId(obj, id_);
    name_ = jsonString(obj, QStringLiteral("name"));
    dialect_ = jsonString(obj, QStringLiteral("dialect"));
    description_ = jsonString(obj, QStringLiteral("description"));

    readItemsInto(tables_, this, obj, QStringLiteral("tables"));
    readItemsInto(views_, this, obj, QStringLiteral("views"));
    readItemsInto(relationships_, this, obj, QStringLiteral("relationships"));
    readItemsInto(sequences_, this, obj, QStringLiteral("sequences"));
    readItemsInto(diagrams_, this, obj, QStringLiteral("diagrams"));
    readItemsInto(mappings_, this, obj, QStringLiteral("mappings"));
    readItemsInto(documents_, this, obj, QStringLiteral("documents"));

    for (DiagramItem* diagram : std::as_const(diagrams_)) {
        if (diagram->modelId().isEmpty())
            diagram->setModelId(id_);
    }
}
