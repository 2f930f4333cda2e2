/*
 * Checks the free functions behind the resize handles: which handle lies under a point, what
 * rectangle a drag gives, which cursor a handle shows and how the handles are painted. The table
 * tests come in pairs: Qt Test runs the slot ending in _data first, then calls its namesake once
 * per row, which reads the columns back by name with QFETCH. No state passes from one row to the
 * next.
 */
#include "TestRegistry.h"

#include "diagram/items/ResizeHandles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtTest>

class ResizeHandlesTest : public QObject {
    Q_OBJECT
private slots:
    void handleAt_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<ResizeHandle>("expected");

        const QRectF box(10, 20, 100, 50);
        QTest::newRow("top-left corner") << box << QPointF(10, 20) << ResizeHandle::TopLeft;
        QTest::newRow("top middle") << box << QPointF(60, 20) << ResizeHandle::Top;
        QTest::newRow("top-right") << box << QPointF(110, 20) << ResizeHandle::TopRight;
        QTest::newRow("left middle") << box << QPointF(10, 45) << ResizeHandle::Left;
        QTest::newRow("right middle") << box << QPointF(110, 45) << ResizeHandle::Right;
        QTest::newRow("bottom-left") << box << QPointF(10, 70) << ResizeHandle::BottomLeft;
        QTest::newRow("bottom middle") << box << QPointF(60, 70) << ResizeHandle::Bottom;
        QTest::newRow("bottom-right") << box << QPointF(110, 70) << ResizeHandle::BottomRight;
        // The hit square reaches 6 units from the handle point on both axes, border included: 10 -
        // 6 = 4 and 20 - 6 = 14 still hit, while x = 3.99 in the next row is 6.01 away and misses.
        QTest::newRow("hit square border counts") << box << QPointF(4, 14) << ResizeHandle::TopLeft;
        QTest::newRow("just outside the hit square") << box << QPointF(3.99, 20) << ResizeHandle::None;
        // This point is 5.5 units past the corner (110, 70) on both axes, beyond the border pixel
        // that the drawing test finds 4 units from a handle's centre.
        QTest::newRow("hit square reaches beyond the drawn one")
            << box << QPointF(115.5, 75.5) << ResizeHandle::BottomRight;
        QTest::newRow("inside the box") << box << QPointF(40, 40) << ResizeHandle::None;
        // In a box smaller than a hit square the squares overlap: the lower number wins.
        const QRectF tiny(0, 0, 10, 10);
        // (3, 3) lies within 6 units of the handle points (0, 0), (5, 0) and (0, 5), so three
        // squares claim it.
        QTest::newRow("overlap: top-left before top") << tiny << QPointF(3, 3) << ResizeHandle::TopLeft;
        // Even an exact hit on the bottom-right point (10, 10) goes to Right, whose point (10, 5)
        // is 5 units away. A search for the nearest handle would fail here.
        QTest::newRow("overlap: right before bottom-right") << tiny << QPointF(10, 10) << ResizeHandle::Right;
    }

    void handleAt()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, pos);
        QFETCH(ResizeHandle, expected);
        QCOMPARE(resizeHandleAt(rect, pos), expected);
    }

    void resizedRect_data()
    {
        QTest::addColumn<ResizeHandle>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QSizeF>("minimum");
        QTest::addColumn<QRectF>("expected");

        // The box before the drag: left 100, top 50, right 300, bottom 150.
        const QSizeF small(16, 12);
        // Only the dragged edges move: left 100 - 10 = 90 and top 50 - 20 = 30. Right 300 and
        // bottom 150 stay, so the size becomes 210 x 120.
        QTest::newRow("top-left grows")
            << ResizeHandle::TopLeft << QPointF(-10, -20) << small << QRectF(90, 30, 210, 120);
        // A handle in the middle of an edge ignores the other axis: dx = 33 is dropped, top
        // becomes 60 and the height 150 - 60 = 90.
        QTest::newRow("top moves only the top")
            << ResizeHandle::Top << QPointF(33, 10) << small << QRectF(100, 60, 200, 90);
        QTest::newRow("top-right") << ResizeHandle::TopRight << QPointF(15, -5) << small
                                   << QRectF(100, 45, 215, 105);
        QTest::newRow("left moves only the left")
            << ResizeHandle::Left << QPointF(20, 99) << small << QRectF(120, 50, 180, 100);
        QTest::newRow("right") << ResizeHandle::Right << QPointF(-50, 7) << small
                               << QRectF(100, 50, 150, 100);
        QTest::newRow("bottom-left") << ResizeHandle::BottomLeft << QPointF(-5, 5) << small
                                     << QRectF(95, 50, 205, 105);
        QTest::newRow("bottom") << ResizeHandle::Bottom << QPointF(8, -30) << small
                                << QRectF(100, 50, 200, 70);
        QTest::newRow("bottom-right")
            << ResizeHandle::BottomRight << QPointF(12, 13) << small << QRectF(100, 50, 212, 113);

        // Past the minimum: a left or top handle keeps the opposite edge, the others keep their own.
        const QSizeF group(80, 40);
        // Without a limit the corner would land at (600, 550). Each axis stops at the fixed edge
        // less the minimum: 300 - 80 = 220 and 150 - 40 = 110.
        QTest::newRow("top-left stops, bottom-right fixed")
            << ResizeHandle::TopLeft << QPointF(500, 500) << group << QRectF(220, 110, 80, 40);
        QTest::newRow("bottom-right stops, top-left fixed")
            << ResizeHandle::BottomRight << QPointF(-500, -500) << group << QRectF(100, 50, 80, 40);
        QTest::newRow("left past the right edge")
            << ResizeHandle::Left << QPointF(400, 0) << group << QRectF(220, 50, 80, 100);
        QTest::newRow("right past the left edge")
            << ResizeHandle::Right << QPointF(-400, 0) << group << QRectF(100, 50, 80, 100);
        QTest::newRow("top past the bottom")
            << ResizeHandle::Top << QPointF(0, 300) << group << QRectF(100, 110, 200, 40);
        QTest::newRow("bottom past the top")
            << ResizeHandle::Bottom << QPointF(0, -300) << group << QRectF(100, 50, 200, 40);
        // The axes are limited separately: the width stops at 80 from the left edge 100, the top
        // at 150 - 40 = 110.
        QTest::newRow("top-right: height held at the bottom, width at the left")
            << ResizeHandle::TopRight << QPointF(-300, 300) << group << QRectF(100, 110, 80, 40);
        QTest::newRow("bottom-left: width held at the right, height at the top")
            << ResizeHandle::BottomLeft << QPointF(300, -300) << group << QRectF(220, 50, 80, 40);
        // 100 + 120 = 220 leaves exactly the minimum width of 80, so the limit must not shift the
        // edge any further.
        QTest::newRow("exactly the minimum is kept")
            << ResizeHandle::Left << QPointF(120, 0) << group << QRectF(220, 50, 80, 100);
        QTest::newRow("none moves nothing")
            << ResizeHandle::None << QPointF(30, 30) << small << QRectF(100, 50, 200, 100);
    }

    void resizedRect()
    {
        QFETCH(ResizeHandle, handle);
        QFETCH(QPointF, delta);
        QFETCH(QSizeF, minimum);
        QFETCH(QRectF, expected);
        // The leading :: is required: inside the class the plain name finds the test slot, which
        // takes no arguments and hides the free function.
        QCOMPARE(::resizedRect(QRectF(100, 50, 200, 100), handle, delta, minimum), expected);
    }

    // Opposite handles share a cursor because they are dragged along the same line; None falls
    // back to the arrow.
    void cursorsFollowTheHandleTable()
    {
        QCOMPARE(resizeHandleCursor(ResizeHandle::TopLeft), Qt::SizeFDiagCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::BottomRight), Qt::SizeFDiagCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::TopRight), Qt::SizeBDiagCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::BottomLeft), Qt::SizeBDiagCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::Top), Qt::SizeVerCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::Bottom), Qt::SizeVerCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::Left), Qt::SizeHorCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::Right), Qt::SizeHorCursor);
        QCOMPARE(resizeHandleCursor(ResizeHandle::None), Qt::ArrowCursor);
    }

    void drawsEightWhiteSquaresWithColouredBorder()
    {
        QImage image(140, 100, QImage::Format_ARGB32);
        image.fill(Qt::black);
        const QColor border(0, 120, 215);
        const QRectF box(20, 20, 100, 60);
        {
            // The inner block destroys the painter, and so ends painting, before the pixels are
            // read.
            QPainter painter(&image);
            // Antialiasing is on before the call, yet the border pixels must have the exact colour
            // further down, so blended edges at those points would fail.
            painter.setRenderHint(QPainter::Antialiasing, true);
            drawResizeHandles(&painter, box, border);
            // The painter state is given back: antialiasing is still on.
            QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
        }
        // The cast relies on the handles being numbered 1 to 8 without gaps. For TopLeft the
        // centre is (20, 20): (16, 16) must have the border colour and (14, 20) the background.
        for (int i = 1; i <= 8; ++i) {
            const QPoint centre = resizeHandlePoint(box, static_cast<ResizeHandle>(i)).toPoint();
            QCOMPARE(image.pixelColor(centre), QColor(Qt::white));
            QCOMPARE(image.pixelColor(centre - QPoint(4, 4)), border);
            QCOMPARE(image.pixelColor(centre - QPoint(6, 0)), QColor(Qt::black));
        }
        // Nothing between the handles.
        QCOMPARE(image.pixelColor(45, 20), QColor(Qt::black));
        QCOMPARE(image.pixelColor(70, 50), QColor(Qt::black));
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included after it.
TESSVAR_TEST(ResizeHandlesTest)
#include "TextItemResizeHandlesTest.moc"
