#pragma once

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/style/ThemeManager.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// Helpers shared by the entity and slot tests.
namespace entity_test {

struct Row {
    QString name;
    QString type;
    bool pk = false;
    bool uk = false;
    bool fk = false;
};

inline void addRows(EntityItem& entity, const QList<Row>& rows)
{
    for (const Row& row : rows)
        entity.addAttribute(row.name, row.type, row.pk, row.uk, row.fk, false);
}

// A new entity in the scene (when given) with the rows, at the scene's default construction size.
inline EntityItem* makeEntity(const QString& title, const QList<Row>& rows = {},
                              QGraphicsScene* scene = nullptr)
{
    auto* entity = new EntityItem(title, QSizeF(150, 70));
    if (scene)
        scene->addItem(entity);
    addRows(*entity, rows);
    return entity;
}

inline EdgeItem* connectEntities(QGraphicsScene& scene, EntityItem* from, EntityItem* to,
                                 bool createFKs = true)
{
    auto* edge = new EdgeItem(from, to, createFKs);
    scene.addItem(edge);
    return edge;
}

// Entity A (key id INT) joined to entity B (row x INT) placed at bPos.
struct JoinedPair {
    EntityItem* a;
    EntityItem* b;
    EdgeItem* edge;
};

inline JoinedPair joinedPair(QGraphicsScene& scene, const QPointF& bPos, bool createFKs = true)
{
    EntityItem* a = makeEntity(QStringLiteral("A"), {{"id", "INT", true}}, &scene);
    EntityItem* b = makeEntity(QStringLiteral("B"), {{"x", "INT"}}, &scene);
    b->setPos(bPos);
    return {a, b, connectEntities(scene, a, b, createFKs)};
}

// The perspective only changes through the menu or the JSON; the JSON road keeps the rows when they are
// written into the same object.
inline void setPerspective(EntityItem& entity, const QString& text)
{
    QJsonObject json = entity.toJson();
    json.insert(QStringLiteral("perspective"), text);
    entity.fromJson(json);
}

inline QJsonObject rowObject(const QJsonObject& entityJson, int index)
{
    return entityJson.value(QStringLiteral("attributes")).toArray().at(index).toObject();
}

inline bool isForeignKeyRow(const EntityItem& entity, int index)
{
    return rowObject(entity.toJson(), index).value(QStringLiteral("isForeignKey")).toBool();
}

// Whether the editor lies over the cell and edits it.
inline bool isEditing(const EntityItem& entity, const CellRef& ref)
{
    return entity.cellEditor() && entity.editorCell() == ref && entity.cellEditor()->isEditing();
}

// The cell's top-left corner in scene coordinates.
inline QPointF cellScenePos(const EntityItem& entity, const CellRef& ref)
{
    return entity.mapToScene(entity.cell(ref).pos());
}

inline QStringList rowNames(const EntityItem& entity)
{
    QStringList names;
    for (int i = 0; i < entity.attributeCount(); ++i)
        names.append(entity.attributeName(i));
    return names;
}

inline QFont cellFont(bool bold)
{
    QFont font(QStringLiteral("JetBrains Mono"), 10);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

inline qreal advance(const QString& text, bool bold = false)
{
    return QFontMetricsF(cellFont(bold)).horizontalAdvance(text);
}

// A mouse event sent straight to an item, as the scene would deliver it.
inline void sendMouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, const QPointF& scenePos,
                      Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    event.setLastScenePos(scenePos);
    event.setButton(button);
    event.setButtons(buttons);
    event.setModifiers(modifiers);
    event.setButtonDownScenePos(Qt::LeftButton, scenePos);
    event.setButtonDownPos(Qt::LeftButton, item->mapFromScene(scenePos));
    scene.sendEvent(item, &event);
}

// Focus events reach items only in an active scene.
inline void activate(QGraphicsScene& scene)
{
    QEvent activateEvent(QEvent::WindowActivate);
    QApplication::sendEvent(&scene, &activateEvent);
}

// Sets the theme for one test and puts the previous one back.
class ThemeGuard {
public:
    explicit ThemeGuard(ThemeKind kind)
        : colors_(ThemeManager::instance().colors()), kind_(ThemeManager::instance().kind())
    {
        ThemeManager::instance().setTheme(kind);
    }
    ~ThemeGuard() { ThemeManager::instance().restoreColors(colors_, kind_); }

private:
    ThemeColors colors_;
    ThemeKind kind_;
};

} // namespace entity_test
