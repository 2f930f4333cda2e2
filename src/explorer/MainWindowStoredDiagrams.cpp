// Stored diagram lookups: what the model's stored diagrams already show of an entity or a relationship,
// and the rewrite of entity titles in them.
#include "app/MainWindow.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The first object of `array` whose "id" is `id`; empty when none.
QJsonObject firstWithId(const QJsonArray& array, const QString& id)
{
    // An array value that is not an object converts to an empty one, whose id reads as an empty
    // string. The callers refuse an empty id beforehand, so such a value can't pass for a match.
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            return object;
    }
    return QJsonObject();
}

// A stored cardinality: the whole number of the key when present, 0 when it is not one.
int storedCard(const QJsonObject& edge, const QString& key, int fallback)
{
    // A missing key and an unusable value differ: with a fallback of 5, no key gives 5, while the
    // text "2" or the number 1.5 gives 0, and 2.0 gives 2.
    if (!edge.contains(key))
        return fallback;
    const QJsonValue value = edge.value(key);
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Out of int's range reads as "not a whole number" too, rather than an undefined conversion.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != std::floor(d))
        return 0;
    return static_cast<int>(d);
}

} // namespace

// Asks the current model's diagrams in their list order, and the first one that holds the entity
// wins. The result is empty without a model, for an empty id or when no diagram has it.
QJsonObject MainWindow::storedEntityJson(const QString& entityId) const
{
    if (!m_currentModel || entityId.isEmpty())
        return QJsonObject();
    const QList<DiagramItem*> diagrams = m_currentModel->diagrams();
    for (const DiagramItem* diagram : diagrams) {
        const QJsonObject found =
            firstWithId(diagram->sceneData().value(QStringLiteral("entities")).toArray(), entityId);
        // A match holds at least its id, so an empty object can only mean that this diagram lacks
        // the entity.
        if (!found.isEmpty())
            return found;
    }
    return QJsonObject();
}

// Prefers what the other diagrams store over the current one. The result is empty without a
// current model, for an empty id or when no diagram stores the edge.
QJsonObject MainWindow::storedEdgeJson(const QString& edgeId) const
{
    if (!m_currentModel || edgeId.isEmpty())
        return QJsonObject();
    const auto findStoredEdgeById = [this](const QString& id, bool skipCurrentDiagram) {
        const QList<DiagramItem*> diagrams = m_currentModel->diagrams();
        for (const DiagramItem* diagram : diagrams) {
            if (skipCurrentDiagram && diagram == m_currentDiagram)
                continue;
            const QJsonObject found =
                firstWithId(diagram->sceneData().value(QStringLiteral("edges")).toArray(), id);
            if (!found.isEmpty())
                return found;
        }
        return QJsonObject();
    };
    QJsonObject stored = findStoredEdgeById(edgeId, true);
    // The first pass has ruled out every other diagram, so this one can only add a match from the
    // current diagram.
    if (stored.isEmpty())
        stored = findStoredEdgeById(edgeId, false);
    return stored;
}

void MainWindow::applyStoredRelationshipNotation(EdgeItem* edge, RelationshipItem* rel)
{
    if (!edge || edge->isEntityViewEdge())
        return;
    // With a relationship its id is the search key, and the edge's own id counts only without one.
    const QString key = rel ? rel->id() : edge->id();
    const QJsonObject stored = storedEdgeJson(key);
    const QString startKey = QStringLiteral("startCard");
    const QString endKey = QStringLiteral("endCard");
    const int one = static_cast<int>(Cardinality::One);
    const int many = static_cast<int>(Cardinality::Many);
    // Neither key stored, which includes no stored edge at all, gives one at the start and many at
    // the end. When just one key is there, the code below fills in the other with the same
    // default.
    if (!stored.contains(startKey) && !stored.contains(endKey)) {
        edge->setStartCard(one);
        edge->update();
        edge->setEndCard(many);
        edge->update();
        return;
    }
    int start = storedCard(stored, startKey, one);
    int end = storedCard(stored, endKey, many);
    const QString storedFrom = stored.value(QStringLiteral("from")).toString();
    const QString storedTo = stored.value(QStringLiteral("to")).toString();
    // The stored edge may run the other way round than the relationship. For a relationship from A
    // to B stored as B to A with 3 and 4, the start gets 4 and the end 3. A relationship from a
    // table to itself is left out, because its two ends would match in both directions and the
    // swap would turn correct values round. The defaults are in place by now, so they swap too.
    if (rel && !rel->fromTableId().isEmpty() && rel->fromTableId() != rel->toTableId()
        && storedFrom == rel->toTableId() && storedTo == rel->fromTableId())
        std::swap(start, end);
    edge->setStartCard(start);
    edge->update();
    edge->setEndCard(end);
    edge->update();
}

// Edits a copy of each diagram's scene data and hands it back only if a title changed. A null
// model stands for the current one.
void MainWindow::renameStoredEntityTitle(const QString& entityId, const QString& name, ModelItem* model)
{
    if (!model)
        model = m_currentModel;
    if (!model || entityId.isEmpty())
        return;
    const QList<DiagramItem*> diagrams = model->diagrams();
    for (DiagramItem* diagram : diagrams) {
        QJsonObject stored = diagram->sceneData();
        if (stored.isEmpty())
            continue;
        QJsonArray entities = stored.value(QStringLiteral("entities")).toArray();
        bool changed = false;
        for (int i = 0; i < entities.size(); ++i) {
            QJsonObject entity = entities.at(i).toObject();
            // Entities that already carry the name don't count as a change, so a repeated rename
            // writes nothing. The loop goes on after a hit, so each entry with this id is
            // retitled.
            if (entity.value(QStringLiteral("id")).toString() != entityId
                || entity.value(QStringLiteral("title")).toString() == name)
                continue;
            entity.insert(QStringLiteral("title"), name);
            // The object taken from the array is a copy, so the new title reaches the array only
            // through this replace, and the array reaches the diagram only through the insert and
            // setSceneData below.
            entities.replace(i, entity);
            changed = true;
        }
        if (changed) {
            stored.insert(QStringLiteral("entities"), entities);
            diagram->setSceneData(stored);
        }
    }
}
