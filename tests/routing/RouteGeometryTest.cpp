/*
 * Pins the geometry helpers behind the router to literal numbers, without a scene or a routing
 * session. Most checks come in pairs: a slot ending in _data fills a table, and Qt Test runs the
 * slot of the same name once per row, fetching the columns by name. The hit counts and the
 * rectangle grid are checked differently, by comparing a limited or grid-backed answer with a
 * plain count or a direct scan over the same seeded random boxes. The slots share no state, so
 * they can run alone or in any order. Coordinates follow Qt, with y growing downwards.
 */
#include "TestRegistry.h"

#include "diagram/routing/LayoutSides.h"
#include "diagram/routing/RectGrid.h"
#include "diagram/routing/RouteGeometry.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <limits>

using Route = QList<QPointF>;
using S = SlotSide;

// Lets a SlotSide travel in a QVariant, which is how addColumn, the row data and QFETCH pass it.
// Without it the tables with a side column do not compile.
Q_DECLARE_METATYPE(SlotSide)

namespace {

// A side that is none of the four. Rows using it pin the fallbacks: sideDirection gives (1, 0),
// portPoint gives the centre of the box and hasProperEnds says no.
const SlotSide kNoSide = static_cast<SlotSide>(7);

} // namespace

// Many slots carry the name of the free function they check. Inside the class the plain name finds
// the slot, so those calls need the leading :: to reach the function under test.
class RouteGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void sideDirection_data()
    {
        QTest::addColumn<SlotSide>("side");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("left") << S::Left << QPointF(-1, 0);
        QTest::newRow("right") << S::Right << QPointF(1, 0);
        QTest::newRow("top") << S::Top << QPointF(0, -1);
        QTest::newRow("bottom") << S::Bottom << QPointF(0, 1);
        QTest::newRow("no side") << kNoSide << QPointF(1, 0);
    }
    void sideDirection()
    {
        QFETCH(SlotSide, side);
        QFETCH(QPointF, expected);
        QCOMPARE(::sideDirection(side), expected);
    }

    // The inset takes 2 off each side, so 100 by 50 at (10, 20) becomes 96 by 46 at (12, 22). A
    // box whose width or height is 4 or less would have nothing left, so it comes back whole: 4 by
    // 50 keeps both measures, even the long one.
    void insetRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("large") << QRectF(10, 20, 100, 50) << QRectF(12, 22, 96, 46);
        QTest::newRow("just above 4") << QRectF(0, 0, 4.5, 4.5) << QRectF(2, 2, 0.5, 0.5);
        QTest::newRow("width 4") << QRectF(0, 0, 4, 50) << QRectF(0, 0, 4, 50);
        QTest::newRow("height 3") << QRectF(0, 0, 50, 3) << QRectF(0, 0, 50, 3);
    }
    void insetRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, expected);
        QCOMPARE(::insetRect(rect), expected);
    }

    void axisParallel_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("expected");
        // With fewer than two points there is no segment to be slanted, so the answer is yes.
        QTest::newRow("empty") << Route{} << true;
        QTest::newRow("one point") << Route{{3, 4}} << true;
        QTest::newRow("diagonal") << Route{{0, 0}, {10, 10}} << false;
        QTest::newRow("right angles") << Route{{0, 0}, {10, 0}, {10, 30}, {50, 30}} << true;
        // A segment counts as straight while x or y changes by no more than 0.5. Here x drifts by
        // 0.5 on the first and y by 0.5 on the second, both just allowed.
        QTest::newRow("wobble within 0.5") << Route{{0, 0}, {0.5, 40}, {60, 40.5}} << true;
        // From (10, 0) to (10.6, 0.6) both coordinates change by 0.6, over the 0.5 allowed, and
        // one such step fails the whole route.
        QTest::newRow("one slanted step") << Route{{0, 0}, {10, 0}, {10.6, 0.6}} << false;
    }
    void axisParallel()
    {
        QFETCH(Route, route);
        QFETCH(bool, expected);
        QCOMPARE(isAxisParallelRoute(route), expected);
    }

    // A bend is a change between horizontal and vertical from one segment to the next, so points
    // along one line add none and a Z has two.
    void bendCount_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("expected");
        QTest::newRow("two points") << Route{{0, 0}, {0, 50}} << 0;
        QTest::newRow("Z") << Route{{0, 0}, {10, 0}, {10, 10}, {20, 10}} << 2;
        QTest::newRow("collinear") << Route{{0, 0}, {10, 0}, {20, 0}} << 0;
        QTest::newRow("L") << Route{{0, 0}, {0, 10}, {30, 10}} << 1;
        QTest::newRow("y step below 0.5 is horizontal") << Route{{0, 0}, {10, 0.4}, {20, 0.4}} << 0;
        // The second segment has no length, so its y step of 0 makes it horizontal. After the
        // vertical one before it, that counts as a bend although the line does not visibly turn;
        // duplicates have to be removed first where that matters.
        QTest::newRow("zero-length segment is horizontal") << Route{{0, 0}, {0, 10}, {0, 10}} << 1;
    }
    void bendCount()
    {
        QFETCH(Route, route);
        QFETCH(int, expected);
        QCOMPARE(::bendCount(route), expected);
    }

    // The length is the sum of the straight distances between neighbouring points: 30 + 40 + 30 =
    // 100, and 5 for the slanted 3 by 4 step. With no segment it is 0.
    void routeLength()
    {
        QCOMPARE(::routeLength(Route{}), 0.0);
        QCOMPARE(::routeLength(Route{{5, 5}}), 0.0);
        QCOMPARE(::routeLength(Route{{0, 0}, {30, 0}, {30, 40}, {0, 40}}), 100.0);
        QCOMPARE(::routeLength(Route{{0, 0}, {3, 4}}), 5.0);
    }

    // Between sides that face each other the stub is 0.35 of the gap: 40 gives 14, 30 gives 10.5
    // and 50 gives 17.5. In the other cases here it is the full 26.
    void stubLength_data()
    {
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<QRectF>("fromRect");
        QTest::addColumn<QRectF>("toRect");
        QTest::addColumn<double>("expected");
        const QRectF a(0, 0, 100, 60);
        QTest::newRow("right-left gap 40") << S::Right << S::Left << a << QRectF(140, 0, 100, 60) << 14.0;
        // 0.35 of 20 would be 7, and the stub is held at 8 at least.
        QTest::newRow("right-left gap 20") << S::Right << S::Left << a << QRectF(120, 0, 100, 60) << 8.0;
        // A wide gap gets the full stub: at 56 the result is 26 and not 0.35 of the gap, which
        // would be 19.6.
        QTest::newRow("right-left gap 56") << S::Right << S::Left << a << QRectF(156, 0, 100, 60) << 26.0;
        // Touching, overlapping or wrongly ordered boxes have no gap to share, so the stub falls
        // back to 26 instead of shrinking to 0 or going negative.
        QTest::newRow("right-left gap 0") << S::Right << S::Left << a << QRectF(100, 0, 100, 60) << 26.0;
        QTest::newRow("right-left overlapping") << S::Right << S::Left << a << QRectF(50, 0, 100, 60) << 26.0;
        QTest::newRow("right-left wrong order")
            << S::Right << S::Left << QRectF(140, 0, 100, 60) << a << 26.0;
        QTest::newRow("right-right") << S::Right << S::Right << a << QRectF(140, 0, 100, 60) << 26.0;
        QTest::newRow("left-right gap 30") << S::Left << S::Right << QRectF(130, 0, 50, 50) << a << 10.5;
        QTest::newRow("top-bottom gap 40") << S::Top << S::Bottom << QRectF(0, 100, 50, 50) << a << 14.0;
        QTest::newRow("bottom-top gap 50") << S::Bottom << S::Top << a << QRectF(0, 110, 50, 50) << 17.5;
    }
    void stubLength()
    {
        QFETCH(SlotSide, fromSide);
        QFETCH(SlotSide, toSide);
        QFETCH(QRectF, fromRect);
        QFETCH(QRectF, toRect);
        QFETCH(double, expected);
        QCOMPARE(::stubLength(fromSide, toSide, fromRect, toRect), expected);
    }

    // The port sits on the given side at the height or breadth of the target point, held away from
    // the corners by an inset. The inset is 0.18 of the side's length, 9 for a side of 50, but no
    // more than 16: a side of 100 would give 18 and gets 16.
    void portPoint_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<SlotSide>("side");
        QTest::addColumn<QPointF>("toward");
        QTest::addColumn<QPointF>("expected");
        const QRectF tall(0, 0, 200, 100);
        QTest::newRow("left, above") << tall << S::Left << QPointF(-300, -50) << QPointF(0, 16);
        QTest::newRow("left, inside span") << tall << S::Left << QPointF(-300, 40) << QPointF(0, 40);
        QTest::newRow("right, below") << tall << S::Right << QPointF(500, 500) << QPointF(200, 84);
        // On a side of 10, 0.18 would leave only 1.8, and the inset is 4 instead. The span is then
        // 4 to 6, so a target at 8 is pulled back to 6.
        QTest::newRow("short side") << QRectF(0, 0, 200, 10) << S::Left << QPointF(-50, 8) << QPointF(0, 6);
        QTest::newRow("top, left of box") << tall << S::Top << QPointF(-100, -100) << QPointF(16, 0);
        QTest::newRow("bottom, inset 0.18")
            << QRectF(0, 0, 50, 100) << S::Bottom << QPointF(100, 300) << QPointF(41, 100);
        QTest::newRow("no side") << tall << kNoSide << QPointF(0, 0) << QPointF(100, 50);
    }
    void portPoint()
    {
        QFETCH(QRectF, rect);
        QFETCH(SlotSide, side);
        QFETCH(QPointF, toward);
        QFETCH(QPointF, expected);
        const QPointF p = ::portPoint(rect, side, toward);
        // Compared with a tolerance because the inset is a product with 0.18, which has no exact
        // binary value. The message prints the point that came out, as the bare condition would
        // not show it.
        QVERIFY2(qAbs(p.x() - expected.x()) < 1e-9 && qAbs(p.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }

    void segmentTouchesRect_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("q");
        QTest::addColumn<bool>("expected");
        QTest::newRow("end inside") << QPointF(50, 50) << QPointF(200, 50) << true;
        QTest::newRow("crossing") << QPointF(-50, 50) << QPointF(200, 50) << true;
        QTest::newRow("end on border") << QPointF(-50, 0) << QPointF(0, 0) << true;
        QTest::newRow("passing by") << QPointF(-50, -1) << QPointF(200, -1) << false;
        QTest::newRow("stopping short") << QPointF(-50, 50) << QPointF(-1, 50) << false;
    }
    void segmentTouchesRect()
    {
        QFETCH(QPointF, p);
        QFETCH(QPointF, q);
        QFETCH(bool, expected);
        QCOMPARE(::segmentTouchesRect(p, q, QRectF(0, 0, 100, 100)), expected);
    }

    // An entity as the router sees it: its scene bounding rectangle (the box with a margin of 3) inset by
    // 2, the box grown by half its border stroke. A route whose centre line comes within half its own
    // stroke of that is drawn on the border: from 1 inside the bounding rectangle on, it counts.
    void entityHitDepth_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("hits");
        QTest::newRow("on the bounding rectangle") << 0.0 << 0;
        QTest::newRow("0.9 inside") << 0.9 << 0;
        // The inset rectangle runs from 2 to 98 and half a stroke is 1, so hits start at 2 - 1 = 1
        // and end at 98 + 1 = 99. The rows at 0.9 and 99.1 lie 0.1 outside those limits.
        QTest::newRow("1 inside, strokes touch") << 1.0 << 1;
        QTest::newRow("2.9 inside, on the border stroke") << 2.9 << 1;
        QTest::newRow("on the box's edge") << 3.0 << 1;
        QTest::newRow("deep inside") << 50.0 << 1;
        QTest::newRow("on the box's edge from below") << 97.0 << 1;
        QTest::newRow("2.9 inside from below, on the border stroke") << 97.1 << 1;
        QTest::newRow("1 inside from below, strokes touch") << 99.0 << 1;
        QTest::newRow("0.9 inside from below") << 99.1 << 0;
    }
    void entityHitDepth()
    {
        QFETCH(double, y);
        QFETCH(int, hits);
        // The route crosses the full width of the box, so only y decides whether it hits.
        const QList<QRectF> rects{::insetRect(QRectF(0, 0, 100, 100))};
        QCOMPARE(::countRectHits(Route{{-50, y}, {150, y}}, rects), hits);
    }

    void countRectHits()
    {
        const QList<QRectF> rects{QRectF(0, 0, 100, 100), QRectF(200, 0, 100, 100), QRectF(150, 48, 2, 2)};
        // Each segment is tested against each rectangle; tiny rectangles are not shrunk.
        const Route route{{-50, 50}, {350, 50}, {350, 200}};
        // The first segment gives all three hits: it crosses both large boxes and runs along the
        // bottom edge, y 50, of the small one. The second, at x 350, is 50 clear of the nearest
        // box and adds none.
        QCOMPARE(::countRectHits(route, rects), 3);
        QCOMPARE(::countRectHits(Route{{-50, 50}}, rects), 0);
        // Every rectangle counts within half a route's stroke of it, a small one too.
        QCOMPARE(::countRectHits(Route{{150, 48}, {150, 40}}, rects), 1);
        // The small box starts at x 150. At 149 the line is exactly half a stroke, 1, away and
        // counts; at 148.9 it is 1.1 away and does not.
        QCOMPARE(::countRectHits(Route{{149, 48}, {149, 40}}, rects), 1);
        QCOMPARE(::countRectHits(Route{{148.9, 48}, {148.9, 40}}, rects), 0);
    }

    // A grid over the obstacle list changes no count: boxes the route only touches at an edge or a
    // corner, boxes of no size, boxes spanning the whole area, non-finite boxes and routes, and many
    // random ones; a list equal in content but not the very list the grid was built over gets no grid.
    // A count told to stop past a limit gives the full count up to it and limit + 1 beyond, with the
    // grid and without (the router then takes a route as clean, or as beaten, exactly when the full
    // count would say so).
    void hitCountsWithGrid_data()
    {
        // The seed is part of the row so that the same boxes and routes come out on each run, and
        // a failure can be repeated.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("boxes");
        QTest::newRow("many boxes") << quint32(2) << 200;
        QTest::newRow("crowded") << quint32(3) << 600;
    }

    void hitCountsWithGrid()
    {
        QFETCH(quint32, seed);
        QFETCH(int, boxes);
        QRandomGenerator random(seed);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The awkward boxes come first so that their indices are fixed: no size, larger than the
        // whole area, a NaN corner, infinite width, then one box written twice, the second time
        // with negative width and height. Entries 4 and 5 are used again below as a route's own
        // boxes, so new ones belong after them.
        QList<QRectF> rects{QRectF(100, 100, 0, 0),   QRectF(-5000, -5000, 10000, 10000),
                            QRectF(nan, 0, 10, 10),   QRectF(0, 0, inf, 10),
                            QRectF(200, 200, 40, 30), QRectF(240, 230, -40, -30)};
        for (int i = 0; i < boxes; ++i)
            rects.append(QRectF(random.bounded(2000) - 1000, random.bounded(2000) - 1000,
                                20 + random.bounded(150), 20 + random.bounded(100)));
        // Order matters here too: the route at index 2 is checked by number at the end.
        QList<Route> routes{
            {QPointF(150, 201), QPointF(300, 201)}, // along a box's top edge, inside the inset
            {QPointF(150, 199), QPointF(200, 199)}, // ends where a box's corner is
            {QPointF(100, 100), QPointF(100, 400)}, // through the box of no size
            {QPointF(0, 0), QPointF(nan, 0), QPointF(nan, 50)},
            {QPointF(-inf, 10), QPointF(inf, 10)}};
        // Each random route has 1 to 4 legs, horizontal and vertical in turn, hence 2 to 5 points.
        // Only those with 4 or more have a segment between the first and the last, which the
        // interior count needs.
        for (int i = 0; i < 300; ++i) {
            Route route{QPointF(random.bounded(2400) - 1200, random.bounded(2400) - 1200)};
            const int corners = 1 + int(random.bounded(4));
            for (int c = 0; c < corners; ++c) {
                const QPointF last = route.last();
                const double step = random.bounded(1600) - 800.0;
                route.append(c % 2 == 0 ? QPointF(last.x() + step, last.y())
                                        : QPointF(last.x(), last.y() + step));
            }
            routes.append(route);
        }

        const QList<QRectF> ends{rects[4], rects[5]};
        QList<int> plain;
        QList<int> plainInterior;
        // The reference counts, taken with neither a limit nor a grid. The comparisons below are
        // measured against these.
        for (const Route& route : std::as_const(routes)) {
            plain.append(::countRectHits(route, rects));
            plainInterior.append(::countInteriorRectHits(route, rects));
        }
        int beyondALimit = 0;
        auto compareLimited = [&](int i, const RectGrid* grid) {
            const Route& route = routes[i];
            // routeHitCount adds two things: hits of the whole route on the other boxes, and hits
            // of the inner segments on its own two. Three points make only a first and a last
            // segment, so the second part starts at four points.
            const int whole = plain[i] + (route.size() >= 4 ? ::countInteriorRectHits(route, ends) : 0);
            // INT_MAX stands for no limit, so the full count has to come back.
            QCOMPARE(routeHitCount(route, rects, ends, INT_MAX, grid), whole);
            for (int limit : {0, 1, 3}) {
                // With a limit of 3, a plain count of 5 comes back as 4 and a plain count of 2
                // stays 2.
                QCOMPARE(::countRectHits(route, rects, limit, grid), std::min(plain[i], limit + 1));
                QCOMPARE(::countInteriorRectHits(route, rects, limit), std::min(plainInterior[i], limit + 1));
                const int limited = routeHitCount(route, rects, ends, limit, grid);
                // The combined count is held to less than the single ones: past the limit it only
                // has to be above it, and up to the limit it has to be exact. With a limit of 1
                // and a true count of 5, any result over 1 passes.
                QCOMPARE(limited > limit, whole > limit);
                if (whole <= limit)
                    QCOMPARE(limited, whole);
                // Counts the comparisons in which the limit was really exceeded. With three limits
                // and two passes a route can add 6 at most, and the last check wants more than 1
                // per route on average, so boxes too sparse to test the early stop fail the slot.
                beyondALimit += whole > limit ? 1 : 0;
            }
        };
        // First pass without a grid, so a mistake in the limit itself shows up before the grid is
        // involved.
        for (int i = 0; i < routes.size(); ++i)
            compareLimited(i, nullptr);
        const RectGrid grid(rects, true);
        QVERIFY(grid.servesHitCountsOf(rects));
        // A copied QList shares its storage with the original until one of them is changed. The
        // explicit detach gives the copy storage of its own, so it is equal in content and yet a
        // different list.
        QList<QRectF> copy = rects;
        copy.detach();
        QVERIFY(!grid.servesHitCountsOf(copy));
        for (int i = 0; i < routes.size(); ++i) {
            QCOMPARE(::countRectHits(routes[i], rects, INT_MAX, &grid), plain[i]);
            // Passing the grid along with a list it does not serve must still give the right
            // count.
            QCOMPARE(::countRectHits(routes[i], copy, INT_MAX, &grid), plain[i]);
            QCOMPARE(::countInteriorRectHits(routes[i], rects), plainInterior[i]);
            compareLimited(i, &grid);
        }
        // Guards against a comparison of zeros: the route through the box of no size must have
        // hits in the plain count.
        QVERIFY(plain[2] > 0);
        // Routes crossing several boxes, so that the limits were passed.
        QVERIFY(beyondALimit > routes.size());
    }

    // The grid's answer in any order names the same rectangles as the ascending one, each once: a box
    // filed in several cells that a region covers is not counted twice.
    // With a box far off, the boxes span too many cells for one flat array and the grid keeps its cells
    // by key instead; the answers must not differ.
    void gridCandidatesInAnyOrder_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<bool>("farBox");
        // Each region is asked for with and without the far box, so both ways of storing the cells
        // answer the same questions.
        for (bool far : {false, true}) {
            const char* spread = far ? ", one box far off" : "";
            QTest::addRow("one cell%s", spread) << QRectF(10, 10, 5, 5) << far;
            QTest::addRow("across many cells%s", spread) << QRectF(-900, -40, 1800, 80) << far;
            QTest::addRow("a line of no width%s", spread) << QRectF(0, -900, 0, 1800) << far;
            QTest::addRow("far from every box%s", spread) << QRectF(50000, 50000, 10, 10) << far;
            QTest::addRow("beyond the boxes' cells on one side%s", spread)
                << QRectF(1500, -300, 400, 600) << far;
            // Without the far box this region holds no small box; with it, the region overlaps the
            // box at (900000, 900000), which must then be found by its key.
            QTest::addRow("over the far box%s", spread) << QRectF(899990, 899990, 40, 40) << far;
        }
    }

    void gridCandidatesInAnyOrder()
    {
        QFETCH(QRectF, region);
        QFETCH(bool, farBox);
        QRandomGenerator random(11);
        // Stays at index 0, which the last check of this slot relies on.
        QList<QRectF> rects{QRectF(-200000, -200000, 400000, 400000)}; // too large to file
        for (int i = 0; i < 400; ++i)
            rects.append(QRectF(random.bounded(2000) - 1000, random.bounded(2000) - 1000,
                                20 + random.bounded(600), 20 + random.bounded(300)));
        if (farBox)
            rects.append(QRectF(900000, 900000, 50, 50));
        const RectGrid grid(rects);
        QList<int> ascending;
        QList<int> anyOrder;
        QVERIFY(grid.candidates(region, ascending));
        QVERIFY(grid.candidates(region, anyOrder, false));
        QVERIFY(std::is_sorted(ascending.cbegin(), ascending.cend()));
        // In a sorted list equal entries stand side by side, so finding no equal neighbours proves
        // that no index is named twice.
        QVERIFY(std::adjacent_find(ascending.cbegin(), ascending.cend()) == ascending.cend());
        // Sorting only evens out the order. A duplicate or a missing index would still make the
        // two lists differ.
        std::sort(anyOrder.begin(), anyOrder.end());
        QCOMPARE(anyOrder, ascending);
        // A direct scan over all boxes is the measure. It checks one direction only: a box that
        // touches the region must be among the candidates, while candidates that do not touch it
        // are allowed, as a grid answers by cell.
        for (int i = 0; i < rects.size(); ++i) {
            // Closed rectangles: touching counts, as in the hit test.
            const QRectF r = rects[i].normalized();
            // Written out because QRectF::intersects says no to rectangles that only share an edge
            // and to the region of no width.
            if (r.left() <= region.right() && region.left() <= r.right() && r.top() <= region.bottom() &&
                region.top() <= r.bottom())
                QVERIFY2(ascending.contains(i), qPrintable(QString::number(i)));
        }
        // The box too large to file is named for any region, even the one at 899990, far outside
        // its own edge at 200000. Callers therefore have to test the candidates themselves.
        QVERIFY(ascending.contains(0));
    }

    void countInteriorRectHits()
    {
        const QList<QRectF> rects{QRectF(0, 0, 100, 100)};
        // First and last segments never count.
        QCOMPARE(::countInteriorRectHits(Route{{50, 50}, {50, 200}, {300, 200}}, rects), 0);
        // The first segment starts inside the box but is left out, and the inner one runs at x
        // 150, clear of it. The full count for the same route, two lines down, is 1.
        QCOMPARE(::countInteriorRectHits(Route{{50, 50}, {150, 50}, {150, 200}, {300, 200}}, rects), 0);
        // Here the inner segment runs from x 150 to -50 at y 50, straight through the box, and is
        // the one that counts.
        QCOMPARE(::countInteriorRectHits(Route{{150, 150}, {150, 50}, {-50, 50}, {-50, 150}}, rects), 1);
        QCOMPARE(::countRectHits(Route{{50, 50}, {150, 50}, {150, 200}, {300, 200}}, rects), 1);
    }

    // The line runs 36 outside the box unless an obstacle faces that side; then it takes the
    // middle of the gap, between 12 and 36 out. A gap of 40 puts the right line at 200 + 20 = 220,
    // a gap of 20 at 212 instead of 210, and a gap of 100 leaves it at 236.
    void detourChannels_data()
    {
        QTest::addColumn<QList<QRectF>>("obstacles");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        // Box (100, 100, 100, 100).
        QTest::newRow("nothing near") << QList<QRectF>{} << 236.0 << 64.0 << 236.0 << 64.0;
        QTest::newRow("right gap 40")
            << QList<QRectF>{QRectF(240, 150, 50, 50)} << 220.0 << 64.0 << 236.0 << 64.0;
        QTest::newRow("right gap 20 keeps 12")
            << QList<QRectF>{QRectF(220, 100, 50, 50)} << 212.0 << 64.0 << 236.0 << 64.0;
        // A gap this narrow has no room for a line, so the obstacle is passed over and the usual
        // 36 applies.
        QTest::newRow("right gap 16 is ignored")
            << QList<QRectF>{QRectF(216, 100, 50, 50)} << 236.0 << 64.0 << 236.0 << 64.0;
        QTest::newRow("right gap 100 stays 36")
            << QList<QRectF>{QRectF(300, 100, 50, 50)} << 236.0 << 64.0 << 236.0 << 64.0;
        QTest::newRow("right, outside the band")
            << QList<QRectF>{QRectF(240, 0, 50, 91)} << 236.0 << 64.0 << 236.0 << 64.0;
        // An obstacle faces the side if it reaches the box's span widened by 8. The box starts at
        // y 100, so one ending at 92 counts and one ending at 91 does not.
        QTest::newRow("right, touching the band")
            << QList<QRectF>{QRectF(240, 0, 50, 92)} << 220.0 << 64.0 << 236.0 << 64.0;
        QTest::newRow("left gap 30") << QList<QRectF>{QRectF(0, 120, 70, 20)} << 236.0 << 85.0 << 236.0
                                     << 64.0;
        QTest::newRow("below gap 50")
            << QList<QRectF>{QRectF(150, 250, 20, 20)} << 236.0 << 64.0 << 225.0 << 64.0;
        QTest::newRow("above gap 24")
            << QList<QRectF>{QRectF(150, 0, 20, 76)} << 236.0 << 64.0 << 236.0 << 88.0;
        // The nearer obstacle leaves a gap of 30, half of which is 15, hence 215. It stands second
        // in the list, so the result cannot depend on the order.
        QTest::newRow("nearest of two wins")
            << QList<QRectF>{QRectF(260, 100, 10, 10), QRectF(230, 100, 10, 10)} << 215.0 << 64.0 << 236.0
            << 64.0;
    }
    void detourChannels()
    {
        QFETCH(QList<QRectF>, obstacles);
        QFETCH(double, right);
        QFETCH(double, left);
        QFETCH(double, bottom);
        QFETCH(double, top);
        // All four sides are asked in each row, so an obstacle on one side is also shown to leave
        // the other three at their usual 36.
        const QRectF box(100, 100, 100, 100);
        QCOMPARE(detourLine(box, SlotSide::Right, obstacles), right);
        QCOMPARE(detourLine(box, SlotSide::Left, obstacles), left);
        QCOMPARE(detourLine(box, SlotSide::Bottom, obstacles), bottom);
        QCOMPARE(detourLine(box, SlotSide::Top, obstacles), top);
    }

    void hasProperEnds_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<QPointF>("fromStub");
        QTest::addColumn<QPointF>("toStub");
        QTest::addColumn<bool>("expected");
        // The route leaves to the right as far as the stub end at 26, and its last segment from 26
        // to 60 passes the other stub end at 34, coming from outside the box. Both ends have to
        // hold for a yes.
        QTest::newRow("Z right to left") << Route{{0, 0}, {26, 0}, {26, 50}, {60, 50}} << S::Right << S::Left
                                         << QPointF(26, 0) << QPointF(34, 50) << true;
        QTest::newRow("leaves the wrong way") << Route{{0, 0}, {-10, 0}, {-10, 50}, {60, 50}} << S::Right
                                              << S::Left << QPointF(26, 0) << QPointF(34, 50) << false;
        QTest::newRow("diagonal") << Route{{0, 0}, {60, 50}} << S::Right << S::Left << QPointF(26, 0)
                                  << QPointF(34, 50) << false;
        // 25.6 is 0.4 short of the stub end at 26, within the tolerance; the row with 20 is 6
        // short and fails.
        QTest::newRow("turns within 0.5 of the stub end")
            << Route{{0, 0}, {25.6, 0}, {25.6, 50}, {60, 50}} << S::Right << S::Left << QPointF(26, 0)
            << QPointF(34, 50) << true;
        // Reaching the stub end is not enough: the route then turns back over its own stub to x
        // 10.
        QTest::newRow("runs back along the stub")
            << Route{{0, 0}, {26, 0}, {10, 0}, {10, 50}, {60, 50}} << S::Right << S::Left << QPointF(26, 0)
            << QPointF(34, 50) << false;
        QTest::newRow("first distinct point short of the stub on its line")
            << Route{{0, 0}, {20, 0}, {20, 50}, {60, 50}} << S::Right << S::Left << QPointF(26, 0)
            << QPointF(34, 50) << false;
        QTest::newRow("arrives from inside")
            << Route{{0, 0}, {26, 0}, {26, 50}, {80, 50}, {60, 50}} << S::Right << S::Left << QPointF(26, 0)
            << QPointF(34, 50) << false;
        QTest::newRow("top to bottom") << Route{{50, 100}, {50, 80}, {120, 80}, {120, 50}} << S::Top
                                       << S::Bottom << QPointF(50, 80) << QPointF(120, 70) << true;
        // Upwards means smaller y: the route turns at 80, 6 before the stub end at 74.
        QTest::newRow("top, turning short of the stub")
            << Route{{50, 100}, {50, 80}, {120, 80}, {120, 50}} << S::Top << S::Bottom << QPointF(50, 74)
            << QPointF(120, 70) << false;
        QTest::newRow("one point") << Route{{0, 0}} << S::Right << S::Left << QPointF(26, 0)
                                   << QPointF(34, 50) << false;
        QTest::newRow("no side") << Route{{0, 0}, {26, 0}, {26, 50}, {60, 50}} << kNoSide << S::Left
                                 << QPointF(26, 0) << QPointF(34, 50) << false;
    }
    void hasProperEnds()
    {
        QFETCH(Route, route);
        QFETCH(SlotSide, fromSide);
        QFETCH(SlotSide, toSide);
        QFETCH(QPointF, fromStub);
        QFETCH(QPointF, toStub);
        QFETCH(bool, expected);
        QCOMPARE(::hasProperEnds(route, fromSide, toSide, fromStub, toStub), expected);
    }

    void throughOwnEntity_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("arrives");
        // From entity (0, 0, 100, 60), Right side, stub (126, 30); to entity (200, 0, 100, 60), Left side,
        // stub (174, 30).
        QTest::newRow("clean straight")
            << Route{{100, 30}, {126, 30}, {174, 30}, {200, 30}} << false << false;
        // At y 50 the route is still level with the box, 0 to 60, when it runs back from 126 to
        // 80, so it passes through the box. In the next row it first drops to 80, below the box,
        // and may then go back freely.
        QTest::newRow("turns back beside the from box")
            << Route{{100, 30}, {126, 30}, {126, 50}, {80, 50}, {80, 100}, {200, 100}} << true << false;
        QTest::newRow("leaves the band first")
            << Route{{100, 30}, {126, 30}, {126, 80}, {60, 80}, {60, 100}, {200, 100}} << false << false;
        QTest::newRow("no point at the stub: walk from point 2")
            << Route{{100, 30}, {140, 30}, {140, 40}, {90, 40}} << true << false;
        // Arrival is judged the same way from the other end. Level with the box, at y 20, the
        // route passes the stub end at 174 and goes on to 180 before it turns back. That is
        // enough, although the box itself starts at 200.
        QTest::newRow("comes from behind the to box")
            << Route{{100, 30}, {126, 30}, {126, 20}, {180, 20}, {180, 30}, {174, 30}, {200, 30}} << false
            << true;
        QTest::newRow("enters the band from far away")
            << Route{{100, 30}, {126, 30}, {126, 80}, {174, 80}, {174, 30}, {200, 30}} << false << false;
        QTest::newRow("two points") << Route{{100, 30}, {200, 30}} << false << false;
    }
    void throughOwnEntity()
    {
        QFETCH(Route, route);
        QFETCH(bool, leaves);
        QFETCH(bool, arrives);
        QCOMPARE(routeLeavesThroughEntity(S::Right, QPointF(126, 30), route, QRectF(0, 0, 100, 60)), leaves);
        QCOMPARE(routeArrivesThroughEntity(S::Left, QPointF(174, 30), route, QRectF(200, 0, 100, 60)),
                 arrives);
    }

    // A route between two equal sides costs 1600 extra when it goes round the end of the boxes far
    // from its ports. With ports at y 20, above the middle at 30, going round the bottom is the
    // long way; with ports at 40 the same way round is free.
    void sameSideDetourPenalty_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<SlotSide>("fromSide");
        QTest::addColumn<SlotSide>("toSide");
        QTest::addColumn<QRectF>("fromRect");
        QTest::addColumn<QRectF>("toRect");
        QTest::addColumn<double>("expected");
        const QRectF a(0, 0, 100, 60);
        const QRectF beside(200, 0, 100, 60);
        const QRectF belowRight(50, 100, 100, 60);
        // Left-side ports in the upper half, route around the bottom: the far side.
        QTest::newRow("left pair, around the bottom, ports high")
            << Route{{0, 20}, {-26, 20}, {-26, 100}, {174, 100}, {174, 20}, {200, 20}} << S::Left << S::Left
            << a << beside << 1600.0;
        QTest::newRow("left pair, around the bottom, ports low")
            << Route{{0, 40}, {-26, 40}, {-26, 100}, {174, 100}, {174, 40}, {200, 40}} << S::Left << S::Left
            << a << beside << 0.0;
        QTest::newRow("left pair, around the top, ports high")
            << Route{{0, 20}, {-26, 20}, {-26, -40}, {174, -40}, {174, 20}, {200, 20}} << S::Left << S::Left
            << a << beside << 0.0;
        QTest::newRow("top pair side by side is never penalised")
            << Route{{20, 0}, {20, -26}, {400, -26}, {400, 80}, {220, 80}, {220, 0}} << S::Top << S::Top << a
            << beside << 0.0;
        // For top sides the same test runs along x: the ports at 20 and 70 lie left of their
        // boxes' middles at 50 and 100, and the route goes round the right at 200.
        QTest::newRow("top pair, around the right, ports left")
            << Route{{20, 0}, {20, -26}, {200, -26}, {200, 80}, {70, 80}, {70, 100}} << S::Top << S::Top << a
            << belowRight << 1600.0;
        QTest::newRow("different sides") << Route{{0, 20}, {-26, 20}, {-26, 100}, {200, 100}} << S::Left
                                         << S::Bottom << a << beside << 0.0;
    }
    void sameSideDetourPenalty()
    {
        QFETCH(Route, route);
        QFETCH(SlotSide, fromSide);
        QFETCH(SlotSide, toSide);
        QFETCH(QRectF, fromRect);
        QFETCH(QRectF, toRect);
        QFETCH(double, expected);
        QCOMPARE(
            ::sameSideDetourPenalty(route, fromSide, toSide, route.first(), route.last(), fromRect, toRect),
            expected);
    }

    // A point is dropped when it and both its neighbours share an x or a y. The first and last
    // points stay, so two equal points remain two.
    void simplifyRoute_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Route>("expected");
        QTest::newRow("collinear run")
            << Route{{0, 0}, {5, 0}, {10, 0}, {10, 5}} << Route{{0, 0}, {10, 0}, {10, 5}};
        QTest::newRow("two points stay") << Route{{0, 0}, {0, 0}} << Route{{0, 0}, {0, 0}};
        QTest::newRow("all on one line") << Route{{0, 0}, {0, 5}, {0, 9}, {0, 20}} << Route{{0, 0}, {0, 20}};
        QTest::newRow("corners kept")
            << Route{{0, 0}, {10, 0}, {10, 10}, {20, 10}} << Route{{0, 0}, {10, 0}, {10, 10}, {20, 10}};
        QTest::newRow("duplicate before a continuation")
            << Route{{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 5}} << Route{{0, 0}, {20, 0}, {20, 5}};
        QTest::newRow("duplicate at a corner")
            << Route{{0, 0}, {10, 0}, {10, 0}, {10, 10}} << Route{{0, 0}, {10, 0}, {10, 10}};
        // The coordinates are compared by relative difference, under which 0 equals nothing but 0.
        // Even 1e-13 is therefore a different x, and the point stays.
        QTest::newRow("zero equals only zero")
            << Route{{0, 0}, {1e-13, 5}, {0, 10}} << Route{{0, 0}, {1e-13, 5}, {0, 10}};
        QTest::newRow("near but not fuzzy-equal")
            << Route{{0, 0}, {5, 0.001}, {10, 0}} << Route{{0, 0}, {5, 0.001}, {10, 0}};
    }
    void simplifyRoute()
    {
        QFETCH(Route, route);
        QFETCH(Route, expected);
        QCOMPARE(::simplifyRoute(route), expected);
    }

    // Port, stub end, middle points, stub end and port are joined and then simplified. In the Z
    // row the stub ends at x 14 and 26 lie on straight runs and vanish, which leaves only the two
    // corners between the ports.
    void assembleRoute_data()
    {
        QTest::addColumn<QPointF>("fromPort");
        QTest::addColumn<QPointF>("fromStub");
        QTest::addColumn<Route>("middle");
        QTest::addColumn<QPointF>("toStub");
        QTest::addColumn<QPointF>("toPort");
        QTest::addColumn<Route>("expected");
        QTest::newRow("Z") << QPointF(0, 0) << QPointF(14, 0) << Route{{20, 0}, {20, 40}} << QPointF(26, 40)
                           << QPointF(40, 40) << Route{{0, 0}, {20, 0}, {20, 40}, {40, 40}};
        QTest::newRow("stub on the port")
            << QPointF(0, 0) << QPointF(0, 0) << Route{{0, 30}} << QPointF(50, 30) << QPointF(60, 30)
            << Route{{0, 0}, {0, 30}, {60, 30}};
        // A middle point 0.005 from the stub end counts as the same point and the stub end is the
        // one kept, so the corner stays at exactly y 0 and no tiny step appears.
        QTest::newRow("middle point on the stub")
            << QPointF(0, 0) << QPointF(26, 0) << Route{{26, 0.005}} << QPointF(26, 50) << QPointF(26, 76)
            << Route{{0, 0}, {26, 0}, {26, 76}};
        QTest::newRow("to stub on the last middle point")
            << QPointF(0, 0) << QPointF(26, 0) << Route{{26, -26}, {100, -26}} << QPointF(100, -26)
            << QPointF(100, 0) << Route{{0, 0}, {26, 0}, {26, -26}, {100, -26}, {100, 0}};
    }
    void assembleRoute()
    {
        QFETCH(QPointF, fromPort);
        QFETCH(QPointF, fromStub);
        QFETCH(Route, middle);
        QFETCH(QPointF, toStub);
        QFETCH(QPointF, toPort);
        QFETCH(Route, expected);
        QCOMPARE(::assembleRoute(fromPort, fromStub, middle, toStub, toPort), expected);
    }
};

// The moc file has to be included after the class: a Q_OBJECT class declared in a .cpp gets its
// meta-object code that way, and Qt Test finds the slots through it.
TESSVAR_TEST(RouteGeometryTest)
#include "RouteGeometryTest.moc"
