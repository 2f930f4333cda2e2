#pragma once

#include "ModalAnswerer.h"

// Helpers shared by the text item and group item tests.

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace textgroup_test {

// JSON written with single quotes, which read better in test tables; moc cannot parse raw strings.
inline QJsonObject parse(const QByteArray& singleQuoted)
{
    QByteArray json = singleQuoted;
    json.replace('\'', '"');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("bad test JSON: %s", json.constData());
    return document.object();
}

// Without an active scene no item ever gets the keyboard focus, so editors never see a focus loss.
inline void activate(QGraphicsScene* scene)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(scene, &activate);
}

inline void sendMouse(QGraphicsItem* item, QEvent::Type type, const QPointF& scenePos,
                      Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setPos(item->mapFromScene(scenePos));
    event.setLastScenePos(scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    event.setButtonDownScenePos(button, scenePos);
    event.setButtonDownPos(button, item->mapFromScene(scenePos));
    event.setAccepted(false);
    item->scene()->sendEvent(item, &event);
}

// A press at `from`, a move to `to` and a release there, all with the left button.
inline void dragLeft(QGraphicsItem* item, const QPointF& from, const QPointF& to)
{
    sendMouse(item, QEvent::GraphicsSceneMousePress, from);
    sendMouse(item, QEvent::GraphicsSceneMouseMove, to);
    sendMouse(item, QEvent::GraphicsSceneMouseRelease, to);
}

inline void sendHover(QGraphicsItem* item, const QPointF& itemPos)
{
    QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
    event.setPos(itemPos);
    event.setScenePos(item->mapToScene(itemPos));
    item->scene()->sendEvent(item, &event);
}

inline void sendContextMenu(QGraphicsItem* item)
{
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setPos(QPointF(2, 2));
    event.setScenePos(item->mapToScene(QPointF(2, 2)));
    event.setScreenPos(QPoint(100, 100));
    event.setAccepted(false);
    item->scene()->sendEvent(item, &event);
}

using tessvar_test::answerNextMenu;

// Paints `item` alone on `background`, as on screen (with a widget) or as an export (without one). The
// image's pixel (1, 1) is the item's bounding rectangle's top-left corner.
inline QImage paintItem(QGraphicsItem* item, bool selected, bool onScreen,
                        const QColor& background = Qt::white)
{
    const QRectF bounds = item->boundingRect();
    QImage image(bounds.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.translate(-bounds.topLeft() + QPointF(1, 1));
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    QWidget widget;
    item->paint(&painter, &option, onScreen ? &widget : nullptr);
    painter.end();
    return image;
}

// Pixels within `tolerance` of `color` in every channel.
inline int countPixels(const QImage& image, const QColor& color, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance && qAbs(c.green() - color.green()) <= tolerance &&
                qAbs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace textgroup_test
