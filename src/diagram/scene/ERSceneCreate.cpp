/*
 * Builds new diagram items and hands them to the scene. A table or view is prepared first, then
 * passes through placeNewEntity, which adds and announces it; text items and groups are added
 * without a signal. createEdge joins two entities that are already in the scene, and the load uses
 * it too, with createFKs false.
 */
#include "diagram/scene/ERScene.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EntityViewEdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "model/DialectCatalogue.h"
#include "model/Log.h"
#include "model/ModelJson.h"

#include <QStringList>
#include <QtDebug>

namespace {

// Must accept null, because createEdge logs both ends before it checks them.
QString entityIdText(const EntityItem* entity)
{
    return entity ? entity->id() : QStringLiteral("null");
}

} // namespace

void ERScene::placeNewEntity(EntityItem* entity, QPointF scenePos)
{
    if (m_defaultEntityColors.isComplete())
        entity->setColorScheme(m_defaultEntityColors);
    // Id and position are set before the entity is added and announced, so a receiver of
    // entityAdded finds both in place.
    entity->setId(newObjectId());
    entity->setPos(scenePos);
    addItem(entity);
    emit entityAdded(entity);
}

void ERScene::createEntityAt(QPointF scenePos)
{
    // The number is the first free one from the table count upwards, so no title is given twice.
    const QString title = uniqueEntityName(nullptr, this, false);
    auto* entity = new EntityItem(title, QSizeF(150, 70));
    // The row is named after the title: Order would give Order_id. Its type follows the diagram's
    // dialect.
    entity->addAttribute(title + QStringLiteral("_id"), defaultIntegerType(m_dialect), true, false, false,
                         false);
    placeNewEntity(entity, scenePos);
}

void ERScene::createViewAt(QPointF scenePos)
{
    auto* entity = new EntityItem(uniqueEntityName(nullptr, this, true), QSizeF(150, 70));
    // Set before placing, so that receivers of entityAdded already see a view.
    entity->setKind(EntityKind::EntityView);
    placeNewEntity(entity, scenePos);
}

void ERScene::createTextAt(QPointF scenePos)
{
    auto* text = new TextItem(QStringLiteral("Text"));
    if (m_hasDefaultTextStyle) {
        text->setFont(m_defaultTextStyle.font);
        text->setColors(m_defaultTextStyle.colorLight, m_defaultTextStyle.colorDark);
    }
    text->setPos(scenePos);
    addItem(text);
}

void ERScene::createGroupAt(QPointF scenePos)
{
    QStringList titles;
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() == GroupItem::Type)
            titles.append(static_cast<GroupItem*>(item)->title());
    }
    // The count only gives the starting number. With group_1 deleted out of three groups, two
    // remain and the search starts at group_3, which is taken; hence the titles in use go along.
    auto* group =
        new GroupItem(uniqueName(QStringLiteral("group_"), titles.size() + 1, titles), QSizeF(240, 160));
    if (m_hasDefaultGroupStyle) {
        const GroupItemStyle& s = m_defaultGroupStyle;
        group->setColors(s.fillLight, s.borderLight, s.textColorLight, s.fillDark, s.borderDark,
                         s.textColorDark);
    }
    group->setPos(scenePos);
    addItem(group);
}

EdgeItem* ERScene::createEdge(EntityItem* from, EntityItem* to, bool createFKs)
{
    qCDebug(lcTessvar) << "createEdge called from:" << entityIdText(from) << "to:" << entityIdText(to)
                       << "createFKs:" << (createFKs ? "true" : "false");
    if (!from || !to) {
        qWarning() << "createEdge: null entity!";
        return nullptr;
    }
    if (from->scene() != this || to->scene() != this) {
        qWarning() << "createEdge: entity not in this scene!";
        return nullptr;
    }

    EdgeItem* edge = nullptr;
    if (from->kind() == EntityKind::EntityView || to->kind() == EntityKind::EntityView) {
        // A view's edge never creates foreign-key rows; the view takes the source's rows instead.
        edge = new EntityViewEdgeItem(from, to, false);
        addItem(edge);
        if (createFKs) {
            // If both ends are views, `from` takes the rows and `to` supplies them. An edge from a
            // view to itself copies nothing.
            EntityItem* viewEnd = from->kind() == EntityKind::EntityView ? from : to;
            EntityItem* source = viewEnd == from ? to : from;
            if (viewEnd != source)
                viewEnd->inheritAttributesFrom(source, edge->id());
            edge->updatePath();
        }
    } else {
        edge = new EdgeItem(from, to, createFKs);
        addItem(edge);
        // Without createFKs no path is computed here; loadFromJson routes the edges that have no
        // stored route together at its end.
        if (createFKs)
            edge->updatePath();
    }

    qCDebug(lcTessvar) << "createEdge: success";
    // During a load this fires before the edge has read its stored data.
    emit edgeAdded(edge);
    return edge;
}

void ERScene::notifyEntityAdded(EntityItem* entity)
{
    // Only announces: adding the entity to the scene is up to the caller.
    if (entity)
        emit entityAdded(entity);
}
