// Tool modes, placing items, the two-click relationship tool and the keyboard entries into the current
// entity.
#include "app/CanvasTools.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/Log.h"
#include "sync/ProjectSync.h"

#include <QAction>
#include <QDebug>
#include <QGraphicsPathItem>
#include <QPen>
#include <QTransform>

namespace {

// The band is a straight line from the middle of the source's bounding rectangle to the given
// scene point.
QPainterPath bandPath(const EntityItem* source, QPointF scenePos)
{
    QPainterPath path(source->sceneBoundingRect().center());
    path.lineTo(scenePos);
    return path;
}

} // namespace

CanvasTools::CanvasTools(ERView* view, ERScene* scene, ProjectSync* sync, const ModeActions& modes,
                         QObject* parent)
    : QObject(parent), m_view(view), m_scene(scene), m_sync(sync), m_modes(modes)
{
}

CanvasTools::~CanvasTools()
{
    // Cut first, so that an entity destroyed later cannot call back into this object while it is
    // being torn down.
    QObject::disconnect(m_relationshipSourceWatch);
    // A scene that is gone took the band with it.
    if (m_scene)
        removeRubberBand();
}

// ---- Modes ----

QList<QAction*> CanvasTools::modeList() const
{
    // setMode() and leaveMode() both walk this list; a mode left out of it would not be switched
    // off by the others. A new mode also needs its branch in setModeFlag().
    return {m_modes.addTable, m_modes.addView, m_modes.addText, m_modes.addGroup, m_modes.addRelationship};
}

void CanvasTools::setModeFlag(QAction* action, bool on)
{
    if (action == m_modes.addTable)
        m_view->setAddTableMode(on);
    else if (action == m_modes.addView)
        m_view->setAddViewMode(on);
    else if (action == m_modes.addText)
        m_view->setAddTextMode(on);
    else if (action == m_modes.addGroup)
        m_view->setAddGroupMode(on);
    else if (action == m_modes.addRelationship)
        m_view->setAddRelationshipMode(on);
}

void CanvasTools::setMode(QAction* mode, bool checked)
{
    // Switching a mode off touches only that mode. A half-made relationship is abandoned with it,
    // and its source entity loses the selection the first click gave it.
    if (!checked) {
        setModeFlag(mode, false);
        m_view->unsetCursor();
        if (mode == m_modes.addRelationship)
            dropRelationshipSource(true);
        return;
    }
    // The other modes go off without running their own toggle.
    const QList<QAction*> modes = modeList();
    for (QAction* action : modes) {
        if (action == mode || !action->isChecked())
            continue;
        setModeFlag(action, false);
        action->setChecked(false);
        if (action == m_modes.addRelationship)
            dropRelationshipSource(true);
    }
    // Set last, after the loop has cleared the other flags, so the view ends with a single mode
    // on.
    setModeFlag(mode, true);
    // No band can exist while the mode is off; removing one anyway keeps the state machine whole.
    if (mode == m_modes.addRelationship)
        dropRelationshipSource(false);
}

void CanvasTools::leaveMode()
{
    const QList<QAction*> modes = modeList();
    for (QAction* action : modes) {
        if (action->isChecked()) {
            // Triggering a checked action unchecks it and emits triggered, as a click by the user
            // would, so whatever is connected to it runs too. The first checked mode ends the
            // search, since setMode() leaves no second one checked.
            action->activate(QAction::Trigger);
            return;
        }
    }
}

// ---- Placing ----

void CanvasTools::placeItem(QPointF scenePos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    auto* scene = qobject_cast<ERScene*>(m_view->scene());
    if (!scene)
        return;
    // One click places one item, and the mode stays on for the next. With only the relationship
    // mode checked nothing is placed; its clicks belong to relationshipClick().
    if (m_modes.addTable->isChecked())
        scene->createEntityAt(scenePos);
    else if (m_modes.addView->isChecked())
        scene->createViewAt(scenePos);
    else if (m_modes.addText->isChecked())
        scene->createTextAt(scenePos);
    else if (m_modes.addGroup->isChecked())
        scene->createGroupAt(scenePos);
}

// ---- The relationship tool ----

void CanvasTools::setRelationshipSource(EntityItem* source)
{
    // The old watch goes before the new source is stored, so only the current source's destruction
    // is followed. A null source simply ends the watch.
    QObject::disconnect(m_relationshipSourceWatch);
    m_relationshipSource = source;
    if (!source)
        return;
    // Only pointers are compared here: the entity is already being destroyed.
    m_relationshipSourceWatch = connect(source, &QObject::destroyed, this, [this](QObject* gone) {
        if (static_cast<QObject*>(m_relationshipSource) != gone)
            return;
        // Without this the next click or mouse move would use a dangling pointer. The band goes
        // too, as it starts at the entity that is gone.
        m_relationshipSource = nullptr;
        removeRubberBand();
    });
}

void CanvasTools::dropRelationshipSource(bool deselect)
{
    // The source is deselected before the pointer is cleared; the other way round there would be
    // nothing left to deselect.
    removeRubberBand();
    if (deselect && m_relationshipSource)
        m_relationshipSource->setSelected(false);
    setRelationshipSource(nullptr);
}

void CanvasTools::relationshipClick(QPointF scenePos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    QGraphicsScene* scene = m_view->scene();
    if (!scene || !m_modes.addRelationship->isChecked())
        return;

    EntityItem* entity = nullptr;
    // The topmost item may be a child of an entity, so the loop climbs through the parents until
    // it meets an entity. A click on a part inside a table therefore counts as a click on the
    // table.
    QGraphicsItem* hit = scene->itemAt(scenePos, QTransform());
    for (QGraphicsItem* item = hit; item; item = item->parentItem()) {
        if (item->type() == EntityItem::Type) {
            entity = static_cast<EntityItem*>(item);
            qCDebug(lcTessvar) << "[entityAtScenePos] Found EntityItem:" << entity->title()
                               << "from item type:" << hit->type();
            break;
        }
    }
    if (!entity) {
        if (hit)
            qCDebug(lcTessvar) << "[entityAtScenePos] No EntityItem parent found for item at scene position"
                               << scenePos;
        qCDebug(lcTessvar) << "[Add Relationship] No entity found at position" << scenePos
                           << "- canceling operation";
        // A click that meets no entity ends the whole mode, not just the pending relationship:
        // source, view flag and action are all reset.
        dropRelationshipSource(true);
        m_view->setAddRelationshipMode(false);
        m_modes.addRelationship->setChecked(false);
        return;
    }

    // The first click only remembers and selects the entity; the edge is made by the second.
    if (!m_relationshipSource) {
        qCDebug(lcTessvar) << "[Add Relationship] First click on entity:" << entity->title();
        setRelationshipSource(entity);
        entity->setSelected(true);
        startRubberBand(entity, scenePos);
        return;
    }

    // Kept in a local because the member is cleared before the edge is created, so the tool is
    // back in its first-click state whatever createEdge() does. A second click on the same entity
    // is not filtered out here: createEdge() then gets it as both ends.
    EntityItem* source = m_relationshipSource;
    setRelationshipSource(nullptr);
    removeRubberBand();
    auto* erScene = qobject_cast<ERScene*>(scene);
    if (!erScene) {
        qWarning() << "[Add Relationship] Scene is not ERScene";
    } else if (EdgeItem* edge = erScene->createEdge(source, entity, true)) {
        // The model sync answered the new rows before they carried the edge's id and styled them as
        // plain rows: they take the foreign-key style now, not at the next selection change.
        for (int i = 0; i < entity->attributeCount(); ++i) {
            if (entity->attributeFkEdgeId(i) == edge->id())
                entity->linkAttributeToEdge(i, edge->id());
        }
        if (!edge->isEntityViewEdge()) {
            // The first entity clicked is the One end and the second the Many end: clicking
            // customer and then order gives one customer with many orders. Edges to a view are
            // left as createEdge() made them.
            edge->setStartCard(static_cast<int>(Cardinality::One));
            edge->update();
            edge->setEndCard(static_cast<int>(Cardinality::Many));
            edge->update();
        }
        qCDebug(lcTessvar) << "[Add Relationship] Edge created successfully:" << source->title() << "->"
                           << entity->title();
    } else {
        qWarning() << "[Add Relationship] Failed to create edge between" << source->title() << "and"
                   << entity->title();
    }
    // Done on success and failure alike. The mode stays on, so the next click starts another
    // relationship.
    source->setSelected(false);
}

void CanvasTools::startRubberBand(EntityItem* source, QPointF scenePos)
{
    removeRubberBand();
    if (!source || !m_scene)
        return;
    m_rubberBand = new QGraphicsPathItem;
    // Behind items at the default height of 0. The band ends under the cursor, and lying above
    // them it could be what itemAt() finds on the second click.
    m_rubberBand->setZValue(-2);
    m_rubberBand->setPen(QPen(QBrush(Qt::blue), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    m_rubberBand->setPath(bandPath(source, scenePos));
    m_scene->addItem(m_rubberBand);
}

void CanvasTools::removeRubberBand()
{
    if (!m_rubberBand)
        return;
    // A scene that cleared itself has already let go of the band.
    if (QGraphicsScene* owner = m_rubberBand->scene())
        owner->removeItem(m_rubberBand);
    // removeItem() hands ownership back to the caller, so the band has to be deleted here.
    // Clearing the pointer makes a repeated call harmless.
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

void CanvasTools::followMouse(QPointF scenePos)
{
    // Mouse moves count only between the two clicks; before the first there is neither source nor
    // band.
    if (m_modes.addRelationship->isChecked() && m_relationshipSource && m_rubberBand)
        m_rubberBand->setPath(bandPath(m_relationshipSource, scenePos));
}

// ---- Commands on the canvas ----

void CanvasTools::editCurrentEntity()
{
    if (m_sync->currentEntity())
        m_sync->currentEntity()->editLastVisibleAttribute();
}

void CanvasTools::addAttributeToCurrentEntity()
{
    if (m_sync->currentEntity())
        m_sync->currentEntity()->requestNewAttribute();
}

void CanvasTools::addColumn()
{
    if (!m_sync->currentEntity()) {
        qCDebug(lcTessvar) << "No entity selected for adding column";
        return;
    }
    // The same request as addAttributeToCurrentEntity(), followed by a refresh of the tree's
    // selection. Without a current entity neither happens.
    m_sync->currentEntity()->requestNewAttribute();
    emit treeSelectionRefreshRequested();
}

void CanvasTools::selectAll()
{
    if (!m_view->scene())
        return;
    // The view's items() without arguments returns the items of the whole scene, not just the
    // visible part. The type check passes over child items and the rubber band.
    const QList<QGraphicsItem*> items = m_view->items();
    for (QGraphicsItem* item : items) {
        const int type = item->type();
        if (type == EntityItem::Type || type == EdgeItem::Type || type == TextItem::Type ||
            type == GroupItem::Type)
            item->setSelected(true);
    }
    emit treeSelectionRefreshRequested();
}
