/*
 * Paints ERScene's background into an image or a recording and checks what comes out. An ordinary
 * rectangle is checked by pixel colour, and enormous or non-finite ones by the size of the
 * recorded commands. A last test fits an ERView to two entities lying very far apart and forces a
 * paint. Each test builds its own scene, and the data functions feed rectangles and distances to
 * the test whose name they share.
 */
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/style/ThemeManager.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QtTest>

#include <limits>

namespace {

// Records what the scene paints for one exposed rectangle; the recording grows with every line.
QPicture recordBackground(ERScene& scene, const QRectF& source)
{
    QPicture picture;
    QPainter painter(&picture);
    scene.render(&painter, QRectF(0, 0, 200, 200), source, Qt::IgnoreAspectRatio);
    // Recording has to be ended before the picture is returned, because the painter would
    // otherwise still be writing to it.
    painter.end();
    return picture;
}

} // namespace

// The background grid of the canvas over ordinary, far-flung and absurd exposed rectangles.
class SceneBackgroundTest : public QObject {
    Q_OBJECT

private slots:
    void gridOfAnOrdinaryAreaHasItsLines()
    {
        ERScene scene;
        QImage image(100, 100, QImage::Format_ARGB32);
        QPainter painter(&image);
        // Source and target have the same size, so one scene unit is one pixel. With lines every
        // 20 units, x = 40 and y = 60 lie on the grid, while (10, 10) falls between lines.
        scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
        painter.end();
        const QColor grid = ThemeManager::instance().colors().grid;
        const QColor background = ThemeManager::instance().colors().background;
        QCOMPARE(image.pixelColor(40, 10).rgb(), grid.rgb());
        QCOMPARE(image.pixelColor(10, 60).rgb(), grid.rgb());
        QCOMPARE(image.pixelColor(10, 10).rgb(), background.rgb());
    }

    void hugeOrNonFiniteAreasStayBounded_data()
    {
        QTest::addColumn<QRectF>("source");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("1e7 wide") << QRectF(-5e6, -100, 1e7, 200);
        QTest::newRow("1e9 square") << QRectF(-1e9, -1e9, 2e9, 2e9);
        // Near 1e18 neighbouring doubles are 128 apart, so adding 20 gives the same number back
        // and a loop stepping by the grid would not advance.
        QTest::newRow("far from the origin") << QRectF(1e18, 1e18, 1000, 1000);
        // The width, 1e308 minus -1e308, overflows to infinity although both corners are finite.
        QTest::newRow("plus and minus 1e308") << QRectF(QPointF(-1e308, -1e308), QPointF(1e308, 1e308));
        // Here the right edge, -inf plus inf, is not a number.
        QTest::newRow("infinite") << QRectF(-inf, -inf, inf, inf);
        QTest::newRow("not a number") << QRectF(nan, 0, 100, 100);
    }

    // A recording of a few thousand lines stays well below a megabyte; the 20-unit grid of these
    // areas would take millions of lines, or never end.
    void hugeOrNonFiniteAreasStayBounded()
    {
        QFETCH(QRectF, source);
        ERScene scene;
        const QPicture picture = recordBackground(scene, source);
        QVERIFY2(picture.size() < 1000000, qPrintable(QString::number(picture.size())));
    }

    void fitOfAFarEntityRepaints_data()
    {
        QTest::addColumn<double>("x");
        QTest::newRow("1e6") << 1e6;
        QTest::newRow("1e9") << 1e9;
        QTest::newRow("1e300") << 1e300;
    }

    void fitOfAFarEntityRepaints()
    {
        QFETCH(double, x);
        ERScene scene;
        auto* near = new EntityItem(QStringLiteral("near"), QSizeF(150, 70));
        auto* far = new EntityItem(QStringLiteral("far"), QSizeF(150, 70));
        far->setPos(x, 0);
        scene.addItem(near);
        scene.addItem(far);
        ERView view(&scene);
        view.resize(400, 300);
        view.fitAll();
        // Grabbing the viewport paints it at once, without showing the window or running an event
        // loop.
        const QImage shot = view.viewport()->grab().toImage();
        QVERIFY(!shot.isNull());
    }
};

TESSVAR_TEST(SceneBackgroundTest)
#include "SceneBackgroundTest.moc"
