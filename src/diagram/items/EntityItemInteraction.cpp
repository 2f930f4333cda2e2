// Mouse handling, the context menu and dragging rows into a new order.
#include "diagram/items/EntityItem.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EdgeRoutePasses.h"
#include "diagram/edges/LayoutObstacleCache.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/items/EntityItemInternal.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/routing/SelfLoopRoute.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/QuietItemIndex.h"
#include "model/Log.h"

#include <QActionGroup>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QMenu>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace entity_detail;

namespace {

// How far a press on a row must move before the row is dragged.
const qreal kRowDragThreshold = 5.0;

bool isRealEdge(const EdgeItem* edge)
{
    return edge && edge->fromEntity() && edge->toEntity() && edge->fromEntity() != edge->toEntity();
}

// Past this many lines laid anew by a drop, refiling each of them in the item index on every route
// change costs more than building the index again once: a long line covers a cell of it per table it
// passes.
constexpr qsizetype kMostIndexedLines = 100;

bool hasManyLines(const QList<EntityItem*>& entities)
{
    qsizetype lines = 0;
    for (const EntityItem* entity : entities)
        lines += entity->edges().size();
    return lines > kMostIndexedLines;
}

bool hasManyLoops(const QList<EntityItem*>& entities)
{
    for (const EntityItem* entity : entities) {
        // A loop is listed once for each of its ends.
        qsizetype ends = 0;
        for (const EdgeItem* edge : entity->edges()) {
            if (edge && edge->fromEntity() == entity && edge->toEntity() == entity)
                ++ends;
        }
        if (ends / 2 > kMostCheckedLoops)
            return true;
    }
    return false;
}

} // namespace

void EntityItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_dragActive) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // A cell under the pointer takes the focus first, as any press on it does.
        if (const std::optional<CellRef> ref = cellAt(event->pos()))
            focusCell(*ref);
        showContextMenu(event->screenPos(), event->modifiers());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A press on a cell gives it the focus (which frames its row) and may start a row drag; like a
        // press on a text, it neither selects nor moves the box.
        if (const std::optional<CellRef> ref = cellAt(event->pos())) {
            focusCell(*ref);
            m_cellPressed = true;
            m_pressedCell = *ref;
            m_pressPos = event->pos();
            event->accept();
            return;
        }
    }
    EdgeItem::setSkipFullUpdateOnFlush(selectionHasAttachedEdges(scene()));
    EdgeItem::setBatchedUpdates(true);
    QGraphicsObject::mousePressEvent(event);
}

void EntityItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    const std::optional<CellRef> ref =
        event->button() == Qt::LeftButton ? cellAt(event->pos()) : std::nullopt;
    if (!ref) {
        QGraphicsObject::mouseDoubleClickEvent(event);
        return;
    }
    // The release that follows belongs to the cell as well: it must not select the box.
    m_cellPressed = true;
    m_pressedCell = *ref;
    m_pressPos = event->pos();
    SingleLineTextItem* editor = focusCell(*ref);
    if (!editor)
        return;
    editor->setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    // The editor takes the double click as if it had been under the pointer all along: editing starts
    // and the word under the pointer is selected.
    if (QGraphicsScene* s = scene()) {
        QGraphicsSceneMouseEvent copy(QEvent::GraphicsSceneMouseDoubleClick);
        copy.setScenePos(event->scenePos());
        copy.setScreenPos(event->screenPos());
        copy.setPos(editor->mapFromScene(event->scenePos()));
        copy.setLastScenePos(event->lastScenePos());
        copy.setLastScreenPos(event->lastScreenPos());
        copy.setLastPos(editor->mapFromScene(event->lastScenePos()));
        copy.setButtonDownPos(Qt::LeftButton,
                              editor->mapFromScene(event->buttonDownScenePos(Qt::LeftButton)));
        copy.setButtonDownScenePos(Qt::LeftButton, event->buttonDownScenePos(Qt::LeftButton));
        copy.setButtonDownScreenPos(Qt::LeftButton, event->buttonDownScreenPos(Qt::LeftButton));
        copy.setButton(event->button());
        copy.setButtons(event->buttons());
        copy.setModifiers(event->modifiers());
        copy.setSource(event->source());
        copy.setFlags(event->flags());
        s->sendEvent(editor, &copy);
    } else {
        editor->startEditing();
    }
    event->accept();
}

void EntityItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Texts show the text cursor, as they did when each was an item of its own.
    if (!m_dragActive) {
        if (cellAt(event->pos()))
            setCursor(Qt::IBeamCursor);
        else if (hasCursor())
            unsetCursor();
    }
    QGraphicsObject::hoverMoveEvent(event);
}

void EntityItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!m_dragActive && hasCursor())
        unsetCursor();
    QGraphicsObject::hoverLeaveEvent(event);
}

void EntityItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_cellPressed && !m_dragActive) {
        const bool rowCell = m_pressedCell.column != CellRef::Title;
        const bool editing = m_editor && m_editor->isEditing();
        if (rowCell && !editing && (event->buttons() & Qt::LeftButton) &&
            QLineF(m_pressPos, event->pos()).length() > kRowDragThreshold)
            onAttributeDragStarted(m_pressedCell.row, event->scenePos());
        event->accept();
        return;
    }
    if (!m_dragActive) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    m_dragPos = event->pos();
    m_dropIndex = attributeDropIndexAt(m_dragPos);
    update();
    event->accept();
}

void EntityItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool cellPressed = m_cellPressed;
    m_cellPressed = false;
    if (m_dragActive) {
        finishAttributeDrag();
        event->accept();
        return;
    }
    if (cellPressed) {
        event->accept();
        return;
    }

    QGraphicsObject::mouseReleaseEvent(event);
    const bool attached = selectionHasAttachedEdges(scene());
    // A box with more loops than are checked nests them ever further out, over most of the scene, and
    // boxes with many lines lay them all anew: the scene's item index is off while they are laid and
    // rebuilt once at the end, as on a load, instead of refiling each of them in every cell it covers.
    std::optional<QuietItemIndex> quiet;
    if (hasManyLoops(selectedEntities(scene())) || hasManyLines(selectedEntities(scene())))
        quiet.emplace(scene());
    // No entity moves from here on: the routes laid and mended below, the refreshes the batch still
    // holds among them, take the boxes from one snapshot, not from the scene's index, whose every
    // query also meets the lines around the box.
    std::optional<LayoutObstacleCache> boxes;
    if (scene() && !SceneRoutingSession::of(scene()).snapshot())
        boxes.emplace(scene());
    // The moved entities' lines between two entities are laid below, from their slots; the batch's
    // refreshes would only lay them once more before.
    if (scene()) {
        QList<EdgeItem*> laidBelow;
        for (EntityItem* entity : selectedEntities(scene())) {
            for (EdgeItem* edge : entity->edges()) {
                if (isRealEdge(edge))
                    laidBelow.append(edge);
            }
        }
        EdgeItem::dropPendingSteps(laidBelow);
    }
    EdgeItem::setBatchedUpdates(false);

    if (!scene())
        return;
    const QList<EntityItem*> moved = selectedEntities(scene());
    const QSet<EntityItem*> movedSet(moved.cbegin(), moved.cend());
    QList<EdgeItem*> edges;
    for (EntityItem* entity : moved) {
        for (EdgeItem* edge : entity->edges()) {
            if (edge && !edges.contains(edge))
                edges.append(edge);
        }
    }
    // The slots a line takes anew toward the other entity, which may land on other lines' slots.
    QList<SlotItem*> placed;
    for (EdgeItem* edge : std::as_const(edges)) {
        if (!isRealEdge(edge))
            continue;
        const auto where = [](const SlotItem* slot) {
            return slot ? std::make_pair(int(slot->side), slot->pos()) : std::make_pair(-1, QPointF());
        };
        const auto fromWas = where(edge->fromSlot());
        const auto toWas = where(edge->toSlot());
        edge->updateSlotSides();
        if (edge->fromSlot() && where(edge->fromSlot()) != fromWas)
            placed.append(edge->fromSlot());
        if (edge->toSlot() && where(edge->toSlot()) != toWas)
            placed.append(edge->toSlot());
    }
    // Lines of other entities whose slots spread again follow their slots as the moved ones do.
    const QSet<EdgeItem*> listed(edges.cbegin(), edges.cend());
    for (EdgeItem* edge : clearPlacedSlots(placed)) {
        if (!listed.contains(edge))
            edges.append(edge);
    }
    QList<EdgeItem*> rerouted;
    QList<EdgeItem*> following;
    for (EdgeItem* edge : std::as_const(edges)) {
        if (!isRealEdge(edge))
            continue;
        if (attached && edge->isSelected() && movedSet.contains(edge->fromEntity()) &&
            movedSet.contains(edge->toEntity()))
            edge->refreshRoute();
        else
            following.append(edge);
        rerouted.append(edge);
    }
    followMovedEdges(following, SceneRoutingSession::of(scene()));
    // A table dropped on other lines routes them anew; then the fresh routes move off lines close beside
    // them.
    spreadMovedRoutes(scene(), mendRoutesAfterMove(moved, rerouted));
}

QVariant EntityItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const bool moved = change == ItemPositionHasChanged || (change == ItemSceneHasChanged && scene());
    if (moved && !EdgeItem::updatesSuspended()) {
        for (SlotItem* slot : std::as_const(m_slotPool)) {
            if (slot)
                slot->clampIntoParent();
        }
        for (SlotItem* slot : std::as_const(m_slotPool)) {
            if (slot)
                slot->snapToSide();
        }
        const QList<EdgeItem*> edges = m_edges;
        for (EdgeItem* edge : edges) {
            if (edge)
                EdgeItem::requestDeferredUpdate(edge);
        }
    } else if (change == ItemSelectedHasChanged && !value.toBool()) {
        clearEditedRow();
    }
    return QGraphicsObject::itemChange(change, value);
}

void EntityItem::showContextMenu(const QPoint& screenPos, Qt::KeyboardModifiers modifiers)
{
    if (!isSelected()) {
        if (scene() && !(modifiers & Qt::ControlModifier))
            scene()->clearSelection();
        setSelected(true);
    }

    QList<QPointer<EntityItem>> targets;
    const QList<EntityItem*> selected = selectedEntities(scene());
    for (EntityItem* entity : selected)
        targets.append(entity);
    if (targets.isEmpty())
        targets.append(this);

    QMenu menu;
    QAction* editAction = menu.addAction(tr("Edit"));
    QAction* refreshAction = nullptr;
    const bool anyTable = std::any_of(targets.cbegin(), targets.cend(), [](const QPointer<EntityItem>& e) {
        return e && e->kind() == EntityKind::Table;
    });
    if (anyTable) {
        menu.addSeparator();
        refreshAction = menu.addAction(tr("Refresh from model"));
    }
    menu.addSeparator();

    auto* group = new QActionGroup(&menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const EntityPerspective first = targets.first()->perspective();
    const bool allSame =
        std::all_of(targets.cbegin(), targets.cend(),
                    [first](const QPointer<EntityItem>& e) { return e && e->perspective() == first; });
    const QPair<QString, EntityPerspective> choices[] = {
        {tr("Full"), EntityPerspective::Full},
        {tr("Entity name, primary columns and foreign columns"), EntityPerspective::NamePrimaryForeign},
        {tr("Entity name and primary columns"), EntityPerspective::NamePrimary},
        {tr("Entity name"), EntityPerspective::NameOnly}};
    for (const auto& choice : choices) {
        QAction* action = menu.addAction(choice.first);
        action->setCheckable(true);
        action->setData(static_cast<int>(choice.second));
        action->setChecked(allSame && choice.second == first);
        group->addAction(action);
    }

    // The menu runs a nested event loop: the scene may delete entities or rebuild rows meanwhile.
    const QPointer<EntityItem> self(this);
    QAction* chosen = menu.exec(screenPos);
    if (!chosen || !self)
        return;

    if (chosen == editAction) {
        openEditDialog();
    } else if (refreshAction && chosen == refreshAction) {
        for (const QPointer<EntityItem>& target : std::as_const(targets)) {
            if (target && target->kind() == EntityKind::Table)
                emit target->refreshFromModelRequested();
        }
    } else if (chosen->actionGroup() == group) {
        const auto perspective = static_cast<EntityPerspective>(chosen->data().toInt());
        for (const QPointer<EntityItem>& target : std::as_const(targets)) {
            if (target && target->perspective() != perspective) {
                target->m_perspective = perspective;
                target->updateSize();
                target->update();
            }
        }
    }
}

void EntityItem::openEditDialog()
{
    if (auto* diagram = qobject_cast<ERScene*>(scene()))
        emit diagram->entityEditDialogRequested(this);
}

void EntityItem::onAttributeDragStarted(int row, QPointF scenePos)
{
    if (row < 0 || row >= m_attributes.size() || row >= m_nameCells.size())
        return;
    qCDebug(lcTessvar) << "Drag started for attribute at index:" << row;
    m_dragActive = true;
    m_draggedRowKey = m_nameCells.at(row).key();
    m_dragPos = mapFromScene(scenePos);
    m_dropIndex = attributeDropIndexAt(m_dragPos);
    m_nameCells[row].setOpacity(0.35);
    if (row < m_typeCells.size())
        m_typeCells[row].setOpacity(0.35);
    syncEditor();
    setCursor(Qt::ClosedHandCursor);
    update();
}

void EntityItem::onAttributeDragMoved(QPointF localPos)
{
    if (!m_dragActive)
        return;
    m_dragPos = localPos;
    m_dropIndex = attributeDropIndexAt(localPos);
    update();
}

int EntityItem::attributeDropIndexAt(const QPointF& localPos) const
{
    if (m_attributes.isEmpty())
        return 0;
    QList<int> visible;
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (isAttributeVisible(i))
            visible.append(i);
    }
    const int n = visible.size();
    const int count = m_attributes.size();
    if (n == 0)
        return count;

    const qreal y = localPos.y();
    if (y < kFirstRowY)
        return visible.first();
    if (y > kFirstRowY + kRowPitch * n)
        return count;
    const qreal t = y - kFirstRowY;
    int k = static_cast<int>(std::floor(t / kRowPitch));
    if (t - kRowPitch * k >= kRowPitch / 2.0)
        ++k;
    k = std::clamp(k, 0, n);
    return k < n ? visible.at(k) : count;
}

void EntityItem::finishAttributeDrag()
{
    if (!m_dragActive)
        return;
    // Rows may have come and gone since the drag started: the dragged row is found again by its key
    // (gone with its row: nothing moves), the drop place from the last pointer position.
    const int from = rowOfKey(m_draggedRowKey);
    const int to = attributeDropIndexAt(m_dragPos);
    const int count = m_attributes.size();
    if (from >= 0 && from < count && to != from && to != from + 1) {
        const int target = std::clamp(from < to ? to - 1 : to, 0, count - 1);
        qCDebug(lcTessvar) << "Moving attribute from" << from << "to" << target;
        moveAttribute(from, target);
    }
    resetAttributeDrag();
}

void EntityItem::moveAttribute(int from, int to)
{
    const int count = m_attributes.size();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;

    m_attributes.move(from, to);
    if (from < m_nameCells.size() && to < m_nameCells.size())
        m_nameCells.move(from, to);
    if (from < m_typeCells.size() && to < m_typeCells.size())
        m_typeCells.move(from, to);

    auto follow = [from, to](int& row) {
        if (row == from)
            row = to;
        else if (row > from && row <= to)
            --row;
        else if (row < from && row >= to)
            ++row;
    };
    follow(m_editedRow);
    if (m_editor && m_editorCell.column != CellRef::Title)
        follow(m_editorCell.row);

    updateLastRowFlags();
    styleAttributeRow(to);
    layoutRows();
    update();
    emit structureChanged();
    qCDebug(lcTessvar) << "Attribute moved from" << from << "to" << to;
}

QList<EntityItem*> selectedEntities(QGraphicsScene* scene)
{
    QList<EntityItem*> entities;
    if (!scene)
        return entities;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == EntityItem::Type)
            entities.append(static_cast<EntityItem*>(item));
    }
    return entities;
}

bool selectionHasAttachedEdges(QGraphicsScene* scene)
{
    if (!scene)
        return false;
    QList<EntityItem*> entities;
    QList<EdgeItem*> edges;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == EntityItem::Type)
            entities.append(static_cast<EntityItem*>(item));
        else if (item->type() == EdgeItem::Type)
            edges.append(static_cast<EdgeItem*>(item));
    }
    if (edges.isEmpty())
        return false;
    if (entities.size() > 1)
        return true;
    if (entities.size() == 1) {
        EntityItem* only = entities.first();
        return std::all_of(edges.cbegin(), edges.cend(), [only](const EdgeItem* edge) {
            return edge->fromEntity() == only && edge->toEntity() == only;
        });
    }
    return false;
}
