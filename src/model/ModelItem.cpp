/*
 * Keeps a model's tables, views, relationships, sequences, diagrams, mappings and documents in
 * hashes keyed by id, and turns the whole into JSON and back. Lookups by id return null for an
 * unknown id, while the list getters sort by name so that callers do not see hash order. Adding
 * goes through the matching ensure method with a fresh id, or through addNewItemTo for mappings. A
 * key must equal the id its object carries, which is why a diagram's id changes only together with
 * its hash entry. Diagrams also carry a model id, set on creation and filled in after a read.
 */
#include "model/ModelItem.h"

#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/ItemCollections.h"
#include "model/JsonFields.h"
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
    // A new random id matches no existing table, so ensureTable has to create one.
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
    // Checked first because the model id below is for new diagrams only; an existing one keeps
    // whatever model id it has.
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
    // Taken out under the old key before the id changes, as the hash would otherwise still file
    // the object under an id it no longer has. ProjectItem calls this when two models list the
    // same diagram id.
    DiagramItem* diagram = m_diagrams.take(id);
    if (!diagram)
        return nullptr;
    diagram->setId(newObjectId());
    // The object itself stays the same, so pointers to it remain valid and only lookups by the old
    // id now give null.
    m_diagrams.insert(diagram->id(), diagram);
    return diagram;
}

MappingItem* ModelItem::addMapping()
{
    return addNewItemTo(m_mappings, this);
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

const JsonFields<ModelItem>& ModelItem::jsonFields()
{
    static const JsonFields<ModelItem> fields(&ModelItem::m_id,
                                              {{"name", &ModelItem::m_name},
                                               {"dialect", &ModelItem::m_dialect},
                                               {"description", &ModelItem::m_description},
                                               {"tables", &ModelItem::m_tables},
                                               {"views", &ModelItem::m_views},
                                               {"relationships", &ModelItem::m_relationships},
                                               {"sequences", &ModelItem::m_sequences},
                                               {"diagrams", &ModelItem::m_diagrams},
                                               {"mappings", &ModelItem::m_mappings},
                                               {"documents", &ModelItem::m_documents}});
    return fields;
}

QJsonObject ModelItem::toJson() const
{
    return jsonFields().write(*this);
}

void ModelItem::fromJson(const QJsonObject& obj)
{
    jsonFields().read(*this, obj);

    // Runs after the read, since that may replace m_id. A diagram whose JSON named a model keeps
    // that id; only an empty one is filled in.
    for (DiagramItem* diagram : std::as_const(m_diagrams)) {
        if (diagram->modelId().isEmpty())
            diagram->setModelId(m_id);
    }
}
