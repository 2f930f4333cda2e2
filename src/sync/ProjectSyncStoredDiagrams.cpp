// Stored diagrams: the capture of the scene into the current diagram, what the model's stored diagrams
// already show of an entity or a relationship, the rewrite of entity titles in them, and the one walk
// that edits the other stored diagrams.
#include "sync/ProjectSync.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/scene/ERScene.h"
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
    for (const QJsonValue& value : array) {
        // A value that is not an object reads as an empty one with an empty id. The callers turn
        // away empty ids first, so it cannot match.
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            return object;
    }
    return QJsonObject();
}

// A stored cardinality: the whole number of the key when present, 0 when it is not one.
int storedCard(const QJsonObject& edge, const QString& key, int fallback)
{
    if (!edge.contains(key))
        return fallback;
    const QJsonValue value = edge.value(key);
    // The fallback is for a missing key alone: 2 gives 2, while 2.5 or the text "2" gives 0.
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Out of int's range reads as "not a whole number" too, rather than an undefined conversion.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != std::floor(d))
        return 0;
    return static_cast<int>(d);
}

} // namespace

// Searches the stored data, not the live scene: for the current diagram that is the state of its
// last capture. The first diagram in the model's order that has the entity wins, and an empty
// object means none has.
QJsonObject ProjectSync::storedEntityJson(const QString& entityId) const
{
    if (!m_currentModel || entityId.isEmpty())
        return QJsonObject();
    const QList<DiagramItem*> diagrams = m_currentModel->diagrams();
    for (const DiagramItem* diagram : diagrams) {
        const QJsonObject found =
            firstWithId(diagram->sceneData().value(QStringLiteral("entities")).toArray(), entityId);
        if (!found.isEmpty())
            return found;
    }
    return QJsonObject();
}

// Asks the other diagrams first and falls back on the current one. The second search goes through
// all of them again, but the others have already failed, so just the current diagram's stored data
// can add a match.
QJsonObject ProjectSync::storedEdgeJson(const QString& edgeId) const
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
    if (stored.isEmpty())
        stored = findStoredEdgeById(edgeId, false);
    return stored;
}

// Gives an edge the cardinalities its relationship was stored with, turned round when the
// relationship now runs the other way. Without a relationship the edge's own id is the key and
// nothing is turned.
void ProjectSync::applyStoredRelationshipNotation(EdgeItem* edge, RelationshipItem* rel)
{
    if (!edge || edge->isEntityViewEdge())
        return;
    const QString key = rel ? rel->id() : edge->id();
    const QJsonObject stored = storedEdgeJson(key);
    const QString startKey = QStringLiteral("startCard");
    const QString endKey = QStringLiteral("endCard");
    const int one = static_cast<int>(Cardinality::One);
    const int many = static_cast<int>(Cardinality::Many);
    // The defaults, one to many, apply here when neither end is stored. With one end stored, the
    // other gets its default from storedCard below.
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
    // Stored from A to B as One and Many, and now running from B to A, the edge must start with
    // Many so that A keeps its One. A relationship of a table with itself is left out: both
    // directions look alike there, and the ends would be swapped each time.
    if (rel && !rel->fromTableId().isEmpty() && rel->fromTableId() != rel->toTableId() &&
        storedFrom == rel->toTableId() && storedTo == rel->fromTableId())
        std::swap(start, end);
    edge->setStartCard(start);
    edge->update();
    edge->setEndCard(end);
    edge->update();
}

// Unlike editOtherStoredDiagrams this also rewrites the stored data of the current diagram. A null
// model stands for the current one.
void ProjectSync::renameStoredEntityTitle(const QString& entityId, const QString& name, ModelItem* model)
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
        // The edit works on a copy of the stored data. An entity that already has the title
        // reports no change, so a diagram is written back just when a title really differs.
        const bool changed = editStoredEntities(stored, [&](QJsonObject& entity) {
            if (entity.value(QStringLiteral("id")).toString() != entityId ||
                entity.value(QStringLiteral("title")).toString() == name)
                return false;
            entity.insert(QStringLiteral("title"), name);
            return true;
        });
        if (changed)
            diagram->setSceneData(stored);
    }
}

// Replaces the current diagram's stored data with the scene as it is now. Until this runs,
// storedEntityJson and storedEdgeJson do not see later changes in the scene.
void ProjectSync::captureCurrentDiagram()
{
    if (m_currentDiagram && m_scene)
        m_currentDiagram->setSceneData(m_scene->toJson());
}

// The current diagram is passed over because its content lives in the scene: the next capture
// would overwrite an edit made to its stored data. `edit` gets a copy and must return true for the
// copy to be written back; diagrams without stored data are not offered to it.
void ProjectSync::editOtherStoredDiagrams(ModelItem* model, const std::function<bool(QJsonObject&)>& edit)
{
    if (!model)
        return;
    const QList<DiagramItem*> diagrams = model->diagrams();
    for (DiagramItem* diagram : diagrams) {
        if (!diagram || diagram == m_currentDiagram)
            continue;
        QJsonObject stored = diagram->sceneData();
        if (!stored.isEmpty() && edit(stored))
            diagram->setSceneData(stored);
    }
}

// Changes just the object it is handed; the caller has to give it back to the diagram when the
// result is true. Without an "entities" array the loop has nothing to visit, and no such key is
// added.
bool ProjectSync::editStoredEntities(QJsonObject& stored, const std::function<bool(QJsonObject&)>& edit)
{
    QJsonArray entities = stored.value(QStringLiteral("entities")).toArray();
    bool changed = false;
    for (int i = 0; i < entities.size(); ++i) {
        QJsonObject entity = entities.at(i).toObject();
        if (!edit(entity))
            continue;
        // toObject and toArray give copies, so an edited entity has to be put back into the array,
        // and the array into `stored` below.
        entities.replace(i, entity);
        changed = true;
    }
    if (changed)
        stored.insert(QStringLiteral("entities"), entities);
    return changed;
}
