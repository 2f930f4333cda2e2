#pragma once

#include "diagram/items/SingleLineTextItem.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QtTest>

// Helpers shared by the one-line editor and completion tests.
namespace singleline_test {

// Focus-in and focus-out events reach items only in an active scene.
inline void activate(QGraphicsScene& scene)
{
    QEvent activateEvent(QEvent::WindowActivate);
    QApplication::sendEvent(&scene, &activateEvent);
}

// A cell added to the scene, with an optional text.
inline SingleLineTextItem* addCell(QGraphicsScene& scene, const QString& text = QString())
{
    auto* cell = new SingleLineTextItem;
    scene.addItem(cell);
    if (!text.isEmpty())
        cell->setPlainText(text);
    return cell;
}

// A key press through the scene, which hands it to its focus item.
inline void pressKey(QGraphicsScene& scene, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&scene, &press);
}

// Tab and Backtab go straight to the editing item, as the diagram view sends them.
inline void pressTabOn(QGraphicsScene& scene, QGraphicsItem* item, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
    scene.sendEvent(item, &press);
}

inline void typeText(QGraphicsScene& scene, const QString& text)
{
    for (const QChar c : text)
        pressKey(scene, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), Qt::NoModifier,
                 QString(c));
}

// Number of pixels that are not (nearly) the background colour.
inline int inkPixels(const QImage& image, QRgb background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background)) +
                    qAbs(qBlue(p) - qBlue(background)) + qAbs(qAlpha(p) - qAlpha(background)) >
                48)
                ++count;
        }
    }
    return count;
}

// The scene drawn without a widget, as the SVG and PDF exports draw it.
inline QImage renderWithoutWidget(QGraphicsScene& scene, const QRectF& source, QColor background = Qt::white)
{
    QImage image(source.size().toSize(), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    painter.end();
    return image;
}

// Moves the pointer away from any popup, so that losing the focus really ends editing.
inline void parkCursor()
{
    QCursor::setPos(-10000, -10000);
}

} // namespace singleline_test
