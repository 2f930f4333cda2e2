#include "diagram/scene/ERScene.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EdgeRoutePasses.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/LayoutTidy.h"
#include "diagram/scene/QuietItemIndex.h"
#include "model/DiagramDocument.h"
#include "model/Log.h"
#include "model/ModelJson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace {

// Paint and timer events get through a long load every so often, however many items it reads: serving
// them after every item would repaint the whole scene once per item. The pause between two services is
// at least 25 ms and at least twice what the last service took, so repainting a large scene cannot take
// more than a third of the load.
class LoadEventService {
public:
    LoadEventService() { m_clock.start(); }

    void serveWhenDue()
    {
        if (m_clock.elapsed() < m_pauseMs)
            return;
        QElapsedTimer service;
        service.start();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_pauseMs = std::max<qint64>(MinimumPauseMs, 2 * service.elapsed());
        m_clock.restart();
    }

private:
    static constexpr qint64 MinimumPauseMs = 25;
    QElapsedTimer m_clock;
    qint64 m_pauseMs = MinimumPauseMs;
};

// The views of the scene paint nothing while a load runs, however often it serves the event loop: each
// paint would draw the whole half-loaded scene. At the end every view that painted before repaints once.
// Other widgets, the busy overlay among them, keep painting at every service.
class ViewPaintPause {
public:
    explicit ViewPaintPause(const QGraphicsScene* scene)
    {
        const QList<QGraphicsView*> views = scene->views();
        for (QGraphicsView* view : views) {
            if (!view || !view->updatesEnabled())
                continue;
            view->setUpdatesEnabled(false);
            m_paused.append(view);
        }
    }

    ~ViewPaintPause()
    {
        for (const QPointer<QGraphicsView>& view : std::as_const(m_paused)) {
            if (!view)
                continue;
            view->setUpdatesEnabled(true);
            view->viewport()->update();
        }
    }

    ViewPaintPause(const ViewPaintPause&) = delete;
    ViewPaintPause& operator=(const ViewPaintPause&) = delete;

private:
    QList<QPointer<QGraphicsView>> m_paused;
};

// The writer lists items topmost first; reading each array from its end adds the bottom item first, so
// items of equal z keep their stacking order across a save and a load.
template <typename Read> void readTopmostFirstArray(const QJsonArray& array, Read read)
{
    for (qsizetype i = array.size() - 1; i >= 0; --i)
        read(array.at(i).toObject());
}

// An edge whose repeated id was replaced while reading, and the object of the first edge with that id.
struct RenewedEdgeId {
    QString old;
    QString fresh;
    QJsonObject first;
};

bool isKeyOf(const EntityItem* entity, const QString& name, const QString& type)
{
    if (!entity)
        return false;
    const auto keys = entity->primaryKeyAttributes();
    for (const auto& key : keys) {
        if (key.first == name && key.second == type)
            return true;
    }
    return false;
}

// The foreign-key rows of a renewed edge follow it to its new id: all rows of the old id on its child when
// the first edge of that id ends elsewhere; on a shared child, the rows that only the renewed edge's parent
// key explains (rows both parents explain stay with the first edge).
void moveForeignKeyRows(const RenewedEdgeId& renewed, const EntityItem* firstFrom, EdgeItem* edge)
{
    if (!edge || !edge->toEntity())
        return;
    EntityItem* child = edge->toEntity();
    const bool sharedChild = renewed.first.value(QStringLiteral("to")).toString() == child->id();
    for (int i = 0; i < child->attributeCount(); ++i) {
        if (child->attributeFkEdgeId(i) != renewed.old)
            continue;
        const QString name = child->attributeName(i);
        const QString type = child->attributeType(i);
        if (!sharedChild || (isKeyOf(edge->fromEntity(), name, type) && !isKeyOf(firstFrom, name, type)))
            child->setAttributeFkEdgeId(i, renewed.fresh);
    }
}

} // namespace

QJsonObject ERScene::toJson() const
{
    QJsonArray entities;
    QJsonArray edges;
    QJsonArray annotations;
    const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
    for (QGraphicsItem* item : all) {
        switch (item->type()) {
        case EntityItem::Type:
            entities.append(static_cast<EntityItem*>(item)->toJson());
            break;
        case EdgeItem::Type: {
            auto* edge = static_cast<EdgeItem*>(item);
            QJsonObject object = edge->toJson();
            if (edge->isEntityViewEdge())
                object.insert(QStringLiteral("kind"), QStringLiteral("entity-view-edge"));
            edges.append(object);
            break;
        }
        case TextItem::Type:
            annotations.append(static_cast<TextItem*>(item)->toJson());
            break;
        case GroupItem::Type:
            annotations.append(static_cast<GroupItem*>(item)->toJson());
            break;
        default:
            break;
        }
    }
    QJsonObject json = diagramDocument(entities, edges);
    json.insert(QStringLiteral("annotations"), annotations);
    json.insert(QStringLiteral("dialect"), m_dialect);
    return json;
}

bool ERScene::loadFromJson(const QJsonObject& json)
{
    // The event loop runs inside a load; a second load from there would pull the entities from under the
    // first one.
    if (m_loading) {
        qWarning() << "loadFromJson: a diagram is already being loaded";
        return false;
    }
    m_loading = true;
    qCDebug(lcTessvar) << "loadFromJson: starting";
    const ViewPaintPause paintPause(this);
    const QuietItemIndex quietIndex(this);
    EdgeItem::setUpdatesSuspended(true);
    clearScene();
    m_dialect = json.value(QStringLiteral("dialect")).toString();

    LoadEventService events;

    // Guarded: handlers that run while events are served see a partly loaded scene and may delete items.
    QHash<QString, QPointer<EntityItem>> guarded;
    readTopmostFirstArray(json.value(QStringLiteral("entities")).toArray(), [&](const QJsonObject& object) {
        const QString title = object.contains(QStringLiteral("title"))
                                  ? object.value(QStringLiteral("title")).toString()
                                  : QStringLiteral("Entity");
        auto* entity = new EntityItem(title, QSizeF(150, 70));
        if (object.contains(QStringLiteral("id")))
            entity->setId(object.value(QStringLiteral("id")).toString());
        addItem(entity);
        entity->fromJson(object);
        emit entityAdded(entity);
        // Of two entities with one id, edges attach to the later one in the document, which this backward
        // pass reads first.
        if (!guarded.contains(entity->id()))
            guarded.insert(entity->id(), entity);
        events.serveWhenDue();
    });

    QSet<const SlotItem*> keptSlots;
    if (json.contains(QStringLiteral("edges"))) {
        QHash<QString, EntityItem*> map;
        for (auto it = guarded.cbegin(); it != guarded.cend(); ++it)
            map.insert(it.key(), it.value().data());
        // Two edges with one id would be one relationship to every later removal: the later one in the
        // document gets a new id.
        QJsonArray edgeObjects = json.value(QStringLiteral("edges")).toArray();
        QHash<QString, QJsonObject> firstWithId;
        QList<RenewedEdgeId> renewed;
        for (qsizetype i = 0; i < edgeObjects.size(); ++i) {
            QJsonObject object = edgeObjects.at(i).toObject();
            const QString id = object.value(QStringLiteral("id")).toString();
            if (id.isEmpty())
                continue;
            if (!firstWithId.contains(id)) {
                firstWithId.insert(id, object);
                continue;
            }
            const QString fresh = newObjectId();
            object.insert(QStringLiteral("id"), fresh);
            edgeObjects.replace(i, object);
            renewed.append({id, fresh, firstWithId.value(id)});
        }
        QHash<QString, EdgeItem*> readEdges;
        // A slot whose place the file gives stays there; only the others are spread below.
        auto placedByFile = [](const QJsonObject& object, const char* key) {
            const QJsonObject slot = object.value(QLatin1String(key)).toObject();
            return slot.contains(QStringLiteral("x")) && slot.contains(QStringLiteral("y"));
        };
        readTopmostFirstArray(edgeObjects, [&](const QJsonObject& object) {
            const QString from = object.value(QStringLiteral("from")).toString();
            const QString to = object.value(QStringLiteral("to")).toString();
            EntityItem* fromEntity = guarded.value(from).data();
            EntityItem* toEntity = guarded.value(to).data();
            if (!fromEntity || !toEntity) {
                qWarning() << "Edge references unknown entity:" << from << "->" << to;
                return;
            }
            if (EdgeItem* edge = createEdge(fromEntity, toEntity, false)) {
                edge->fromJson(object, map);
                if (edge->fromSlot() && placedByFile(object, "fromSlot"))
                    keptSlots.insert(edge->fromSlot());
                if (edge->toSlot() && placedByFile(object, "toSlot"))
                    keptSlots.insert(edge->toSlot());
                readEdges.insert(edge->id(), edge);
                events.serveWhenDue();
            }
        });
        for (const RenewedEdgeId& r : std::as_const(renewed))
            moveForeignKeyRows(r, guarded.value(r.first.value(QStringLiteral("from")).toString()).data(),
                               readEdges.value(r.fresh));
    }

    if (json.contains(QStringLiteral("annotations"))) {
        readTopmostFirstArray(json.value(QStringLiteral("annotations")).toArray(),
                              [&](const QJsonObject& object) {
                                  const QString kind = object.value(QStringLiteral("kind")).toString();
                                  if (kind == QLatin1String("text-item")) {
                                      auto* text = new TextItem(QStringLiteral("Text"));
                                      addItem(text);
                                      text->fromJson(object);
                                  } else if (kind == QLatin1String("group-item")) {
                                      auto* group = new GroupItem(QStringLiteral("Group"), QSizeF(240, 160));
                                      addItem(group);
                                      group->fromJson(object);
                                  }
                              });
    }

    QList<EdgeItem*> edges;
    QList<bool> unrouted;
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() != EdgeItem::Type)
            continue;
        auto* edge = static_cast<EdgeItem*>(item);
        edges.append(edge);
        unrouted.append(edge->route().size() < 2);
    }
    if (unrouted.contains(true)) {
        // The slots that unrouted edges took sit at the middle of the side facing the other entity, so
        // the lines to one side would meet in one point: an entity none of whose edges keeps a stored
        // route spreads the slots of such sides first.
        QHash<EntityItem*, bool> allUnrouted;
        for (int i = 0; i < edges.size(); ++i) {
            for (EntityItem* end : {edges[i]->fromEntity(), edges[i]->toEntity()}) {
                if (end)
                    allUnrouted[end] = allUnrouted.value(end, true) && unrouted[i];
            }
        }
        for (auto it = allUnrouted.cbegin(); it != allUnrouted.cend(); ++it) {
            if (it.value())
                distributeEntitySlots(it.key(), true, keptSlots);
        }
        // One after the other, each route keeping off the lanes of those laid before it where the search
        // runs; then routes found one by one that run a few units apart move apart. The stored ones stay.
        // No entity moves meanwhile: the routes take their boxes from one snapshot, not from the scene.
        routeEdgeItems(edges, unrouted, routingSession());
        // A line still on top of another or along a table slides a slot the file does not place.
        QList<EdgeItem*> laid;
        for (int i = 0; i < edges.size(); ++i) {
            if (unrouted[i])
                laid.append(edges[i]);
        }
        slideLoadedSlots(laid, keptSlots);
    }

    qCDebug(lcTessvar) << "loadFromJson: completed successfully";
    EdgeItem::setUpdatesSuspended(false);
    m_loading = false;
    growSceneRect();
    return true;
}
