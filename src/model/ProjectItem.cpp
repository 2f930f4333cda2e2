#include "model/ProjectItem.h"

#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/ItemCollections.h"
#include "model/JsonFields.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ModelJson.h"

#include <QSet>

#include <algorithm>

namespace {
constexpr QLatin1String kProjectType("vorta-project");
} // namespace

ProjectItem::ProjectItem(QObject* parent)
    : QObject(parent), m_id(newObjectId()), m_name(QStringLiteral("Untitled Project"))
{
}

ModelItem* ProjectItem::model(const QString& id) const
{
    return m_models.value(id);
}

// The by-name and diagram searches walk the models in sorted order, so that which of two
// matches wins does not depend on hash order.
ModelItem* ProjectItem::modelByName(const QString& name) const
{
    for (ModelItem* model : models()) {
        if (model->name().compare(name, Qt::CaseInsensitive) == 0)
            return model;
    }
    return nullptr;
}

DiagramItem* ProjectItem::findDiagram(const QString& id) const
{
    for (ModelItem* model : models()) {
        if (DiagramItem* diagram = model->diagram(id))
            return diagram;
    }
    return nullptr;
}

QList<ModelItem*> ProjectItem::models() const
{
    return sortedByName(m_models);
}

QList<MappingItem*> ProjectItem::mappings() const
{
    return sortedByName(m_mappings);
}

QList<MappingItem*> ProjectItem::allMappings() const
{
    QList<MappingItem*> all = mappings();
    for (const ModelItem* model : models())
        all += model->mappings();
    return all;
}

ModelItem* ProjectItem::addModel()
{
    return addNewItemTo(m_models, this);
}

MappingItem* ProjectItem::addMapping()
{
    return addNewItemTo(m_mappings, this);
}

void ProjectItem::removeModel(const QString& id)
{
    removeItemFrom(m_models, id);
}

void ProjectItem::removeMapping(const QString& id)
{
    removeItemFrom(m_mappings, id);
}

const JsonFields<ProjectItem>& ProjectItem::jsonFields()
{
    static const JsonFields<ProjectItem> fields(
        &ProjectItem::m_id, {{"name", &ProjectItem::m_name, JsonFields<ProjectItem>::Field::KeepUnlessString},
                             {"models", &ProjectItem::m_models},
                             {"mappings", &ProjectItem::m_mappings},
                             {"documents", &ProjectItem::m_documents}});
    return fields;
}

QJsonObject ProjectItem::toJson() const
{
    return jsonFields().write(*this);
}

void ProjectItem::fromJson(const QJsonObject& obj)
{
    deleteAllIn(m_models);
    deleteAllIn(m_mappings);
    deleteAllIn(m_documents);

    jsonFields().read(*this, obj);
}

QJsonObject ProjectItem::toDocument() const
{
    QJsonObject root;
    root.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    root.insert(QStringLiteral("type"), kProjectType);
    root.insert(QStringLiteral("data"), toJson());

    // Models in name order rather than hash order, so that saving twice gives the same file. An id is
    // written once: a second entry under it would overwrite the first on reading.
    QJsonArray diagrams;
    QSet<QString> written;
    for (const ModelItem* model : models()) {
        for (const DiagramItem* diagram : model->diagrams()) {
            if (written.contains(diagram->id()))
                continue;
            written.insert(diagram->id());
            QJsonObject entry = diagram->sceneData();
            entry.insert(QStringLiteral("id"), diagram->id());
            diagrams.append(entry);
        }
    }
    root.insert(QStringLiteral("diagrams"), diagrams);
    return root;
}

bool ProjectItem::isProjectDocument(const QJsonObject& root)
{
    return root.value(QStringLiteral("type")).toString() == kProjectType &&
           root.contains(QStringLiteral("data"));
}

QHash<QString, QList<DiagramItem*>> ProjectItem::makeDiagramIdsUnique(const QJsonObject& data)
{
    // Models in the order the file lists them; a model whose id repeats was replaced by the later one.
    QList<ModelItem*> inFileOrder;
    const QJsonArray array = data.value(QStringLiteral("models")).toArray();
    for (const QJsonValue& element : array) {
        ModelItem* model = m_models.value(element.toObject().value(QStringLiteral("id")).toString());
        if (model && !inFileOrder.contains(model))
            inFileOrder.append(model);
    }
    for (ModelItem* model : models()) {
        if (!inFileOrder.contains(model))
            inFileOrder.append(model);
    }

    // A diagram id that an earlier model already lists gets a new one in the later model; the holders of
    // each id as the file named it are kept in that order for the "diagrams" entries.
    QHash<QString, QList<DiagramItem*>> holders;
    for (ModelItem* model : std::as_const(inFileOrder)) {
        const QList<DiagramItem*> diagrams = model->diagrams();
        for (DiagramItem* diagram : diagrams) {
            const QString id = diagram->id();
            if (holders.contains(id))
                model->renewDiagramId(id);
            holders[id].append(diagram);
        }
    }
    return holders;
}

bool ProjectItem::loadDocument(const QJsonObject& root)
{
    if (!isProjectDocument(root))
        return false;

    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    fromJson(data);
    const QHash<QString, QList<DiagramItem*>> holders = makeDiagramIdsUnique(data);

    QHash<QString, int> entriesSeen;
    const QJsonArray entries = root.value(QStringLiteral("diagrams")).toArray();
    for (const QJsonValue& value : entries) {
        QJsonObject entry = value.toObject();
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            continue;

        // The n-th entry of an id goes to the n-th diagram that listed it; further entries replace the
        // last one's, as a repeated entry does for a single diagram.
        const QList<DiagramItem*> listed = holders.value(id);
        const int seen = entriesSeen.value(id, 0);
        entriesSeen.insert(id, seen + 1);
        DiagramItem* diagram = listed.isEmpty() ? nullptr : listed.at(std::min<int>(seen, listed.size() - 1));
        if (!diagram) {
            // A diagram no model lists goes into the first model in name order.
            const QList<ModelItem*> sorted = models();
            if (sorted.isEmpty())
                continue;
            diagram = sorted.first()->ensureDiagram(id);
            const QJsonValue name = entry.value(QStringLiteral("name"));
            diagram->setName(name.isString() ? name.toString() : QStringLiteral("Diagram"));
        }
        entry.remove(QStringLiteral("id"));
        diagram->setSceneData(entry);
    }
    return true;
}
