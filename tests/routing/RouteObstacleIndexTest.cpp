#include "TestRegistry.h"

#include "diagram/routing/RouteObstacleIndex.h"

#include <QtTest>

#include <algorithm>

namespace {

// Boxes side by side and on top of each other, a wide and a tall one, and boxes the index must never
// give: without width, without height, not finite. A negative width or height is a box all the same.
QList<QRectF> fieldOfBoxes()
{
    return {QRectF(0, 0, 150, 70),       QRectF(150, 0, 100, 70),    QRectF(0, 70, 150, 40),
            QRectF(-400, 200, 1200, 30), QRectF(600, -500, 20, 900), QRectF(300, 300, 0, 50),
            QRectF(320, 300, 50, 0),     QRectF(qInf(), 0, 10, 10),  QRectF(0, qQNaN(), 10, 10),
            QRectF(500, 500, -80, -40),  QRectF(2000, 2000, 60, 60)};
}

} // namespace

// The index answers which boxes meet a region as QRectF::intersects does, whatever the region's size,
// and leaves out the two entries it is told to skip.
class RouteObstacleIndexTest : public QObject {
    Q_OBJECT

private slots:
    void meetsWhatIntersectsMeets_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<int>("skipA");
        QTest::addColumn<int>("skipB");
        auto row = [](const char* name, QRectF region, int skipA = -1, int skipB = -1) {
            QTest::newRow(name) << region << skipA << skipB;
        };
        row("everything", QRectF(-1e6, -1e6, 2e6, 2e6));
        row("everything but two", QRectF(-1e6, -1e6, 2e6, 2e6), 0, 3);
        row("a region touching a box's right edge only", QRectF(250, 0, 50, 50));
        row("a region touching a box's bottom edge only", QRectF(0, 110, 50, 50));
        row("a region reaching one unit into a box", QRectF(249, 10, 50, 10));
        row("a region inside the wide box only", QRectF(700, 205, 10, 10));
        row("a region far right of the widest box's left edge", QRectF(790, 190, 5, 50));
        row("a region given with negative sizes", QRectF(300, 100, -200, -80));
        row("a region without width", QRectF(100, -100, 0, 500));
        row("a region without height", QRectF(-100, 50, 500, 0));
        row("a region not finite", QRectF(0, 0, qInf(), 100));
        row("a region around the box with negative sizes", QRectF(400, 440, 30, 30));
    }

    void meetsWhatIntersectsMeets()
    {
        QFETCH(QRectF, region);
        QFETCH(int, skipA);
        QFETCH(int, skipB);
        const QList<QRectF> boxes = fieldOfBoxes();
        const RouteObstacleIndex index(boxes);
        QList<int> expected;
        for (int i = 0; i < boxes.size(); ++i) {
            const bool finite = std::isfinite(boxes[i].x()) && std::isfinite(boxes[i].y());
            if (finite && i != skipA && i != skipB && region.intersects(boxes[i]))
                expected << i;
        }
        QList<int> met;
        index.forEachMeeting(region, skipA, skipB, [&](int entry) { met << entry; });
        std::sort(met.begin(), met.end());
        QCOMPARE(met, expected);
    }
};

TESSVAR_TEST(RouteObstacleIndexTest)
#include "RouteObstacleIndexTest.moc"
