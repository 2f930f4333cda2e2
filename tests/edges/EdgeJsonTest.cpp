/*
 * Checks how an edge is saved to JSON and loaded again, and above all how loading copes with
 * values that are missing, malformed or out of range. The tests build TwoTables, change its edge
 * through setters, slots or fromJson, and compare the resulting JSON or edge state. A route loaded
 * from stored points has to begin and end at the current slot anchors, so the route tests derive
 * their expected values from fromAnchor and toAnchor instead of fixed coordinates. Slots ending in
 * _data supply the rows for the test whose name they extend.
 */
#include "EdgeJsonTestSupport.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// Builds the same array of x/y objects that toJson stores under "points", so it serves both as
// expected output and as input for fromJson. An empty list gives an empty array.
QJsonArray pointsJson(const QList<QPointF>& points)
{
    QJsonArray array;
    for (const QPointF& p : points)
        array.append(QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
    return array;
}

bool isUuidText(const QString& text)
{
    // A UUID without braces has 32 hex digits and 4 hyphens, so 36 characters. QUuid also parses
    // the 38-character form with braces, which the length check rejects; text that cannot be
    // parsed gives a null UUID.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

// Each test builds its own TwoTables, so changed ids, sides and routes do not carry over. A failed
// QCOMPARE or QVERIFY returns from the slot at once, which lets an early check protect the lines
// after it.
class EdgeJsonTest : public QObject {
    Q_OBJECT

private slots:
    void writesEveryKey()
    {
        TwoTables t;
        // Two different values, so that swapped start and end keys would show.
        t.edge->setStartCard(2);
        t.edge->setEndCard(3);
        const QJsonObject json = t.edge->toJson();
        QCOMPARE(json.value("from").toString(), QStringLiteral("entity-a"));
        QCOMPARE(json.value("to").toString(), QStringLiteral("entity-b"));
        // The default of -1 makes a missing or non-integer value fail. Plain toInt() would give 0,
        // which is itself a valid cardinality.
        QCOMPARE(json.value("startCard").toInt(-1), 2);
        QCOMPARE(json.value("endCard").toInt(-1), 3);
        QCOMPARE(json.value("id").toString(), t.edge->id());
        const QJsonObject fromSlot = json.value("fromSlot").toObject();
        QCOMPARE(fromSlot.value("side").toInt(-1), static_cast<int>(t.edge->fromSlot()->side));
        QCOMPARE(fromSlot.value("x").toDouble(), t.edge->fromSlot()->pos().x());
        QCOMPARE(fromSlot.value("y").toDouble(), t.edge->fromSlot()->pos().y());
        QVERIFY(json.contains("toSlot"));
        QCOMPARE(json.value("points").toArray(), pointsJson(t.edge->route()));
        QVERIFY(!json.contains("kind"));
    }

    // The key is left out altogether instead of holding a short array. This matches loading, where
    // fewer than two points change nothing.
    void routeOfOnePointIsNotWritten()
    {
        TwoTables t;
        t.edge->setRoutePoints({QPointF(1, 1)});
        QVERIFY(!t.edge->toJson().contains("points"));
    }

    void roundTripKeepsIdCardinalitiesSlotsAndRoute()
    {
        TwoTables original;
        original.edge->setStartCard(0);
        original.edge->setEndCard(2);
        // Both slots on other sides than the ones chosen at creation, at off-centre positions.
        SlotItem* fs = original.edge->fromSlot();
        fs->side = SlotSide::Bottom;
        fs->setPos(40, 500);
        // Snapping puts the handle on the border named by side, so side has to be set first. The
        // far-off y of 500 is replaced, while x stays as the off-centre part that the round trip
        // must keep.
        fs->snapToSide();
        SlotItem* ts = original.edge->toSlot();
        ts->side = SlotSide::Top;
        ts->setPos(90, -30);
        ts->snapToSide();
        const QPointF f = original.fromAnchor();
        const QPointF t = original.toAnchor();
        // Leaves the Bottom slot downwards for 40 units, runs across, and meets the Top slot from
        // above. The ends are already the anchors and no three points are in line, so loading has
        // nothing to adjust and the route can be compared exactly.
        const QList<QPointF> route{f, QPointF(f.x(), f.y() + 40), QPointF(t.x(), f.y() + 40), t};
        original.edge->setRoutePoints(route);
        const QJsonObject json = original.edge->toJson();

        TwoTables copy;
        copy.edge->fromJson(json, {});
        QCOMPARE(copy.edge->id(), original.edge->id());
        QCOMPARE(copy.edge->startCard(), 0);
        QCOMPARE(copy.edge->endCard(), 2);
        QCOMPARE(copy.edge->fromSlot()->side, SlotSide::Bottom);
        QCOMPARE(copy.edge->toSlot()->side, SlotSide::Top);
        QCOMPARE(copy.edge->fromSlot()->pos(), fs->pos());
        QCOMPARE(copy.edge->toSlot()->pos(), ts->pos());
        QCOMPARE(copy.edge->route(), route);
        // Comparing the whole object also covers "from" and "to", which match because both
        // fixtures give their entities the same ids.
        QCOMPARE(copy.edge->toJson(), json);
    }

    void idIsReadOrRenewed_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected"); // empty: a fresh UUID

        // An id need not be a UUID; non-empty text is kept as it stands.
        QTest::newRow("string") << QJsonValue(QStringLiteral("rel-7")) << true << QStringLiteral("rel-7");
        // The value in this row is never inserted, because present is false. The "null" row
        // differs: there the key exists and holds null.
        QTest::newRow("absent") << QJsonValue() << false << QString();
        QTest::newRow("empty") << QJsonValue(QString()) << true << QString();
        QTest::newRow("number") << QJsonValue(7) << true << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << QString();
    }

    void idIsReadOrRenewed()
    {
        QFETCH(QJsonValue, id);
        QFETCH(bool, present);
        QFETCH(QString, expected);

        TwoTables t;
        QJsonObject json;
        if (present)
            json.insert("id", id);
        t.edge->fromJson(json, {});
        if (!expected.isEmpty())
            QCOMPARE(t.edge->id(), expected);
        else
            QVERIFY2(isUuidText(t.edge->id()), qPrintable(t.edge->id()));
    }

    void edgesWithoutUsableIdsDoNotShareOne()
    {
        TwoTables t;
        // A second edge between the same two tables, so the ids are what tells them apart.
        EdgeItem* second = t.scene.createEdge(t.a, t.b, false);
        t.edge->fromJson(QJsonObject{{"id", QString()}}, {});
        second->fromJson(QJsonObject{{"id", QString()}}, {});
        QVERIFY(!t.edge->id().isEmpty());
        QVERIFY(t.edge->id() != second->id());
    }

    void cardinalityIsReadOrReplaced_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");

        QTest::newRow("one") << QJsonValue(0) << 0;
        QTest::newRow("many") << QJsonValue(1) << 1;
        QTest::newRow("zero or one") << QJsonValue(2) << 2;
        QTest::newRow("zero or many") << QJsonValue(3) << 3;
        QTest::newRow("whole 3.0") << QJsonValue(3.0) << 3;
        // Whole numbers without a symbol become Many, so that no end is drawn bare.
        QTest::newRow("above range") << QJsonValue(9) << 1;
        QTest::newRow("negative") << QJsonValue(-1) << 1;
        // Anything that is not a whole number reads as 0 (One).
        QTest::newRow("fraction") << QJsonValue(2.5) << 0;
        QTest::newRow("text") << QJsonValue(QStringLiteral("2")) << 0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("beyond int") << QJsonValue(1e300) << 0;
    }

    void cardinalityIsReadOrReplaced()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);

        TwoTables t;
        // A value no row expects, so that every row shows the key was read.
        t.edge->setStartCard(7);
        t.edge->setEndCard(7);
        t.edge->fromJson(QJsonObject{{"startCard", value}, {"endCard", value}}, {});
        QCOMPARE(t.edge->startCard(), expected);
        QCOMPARE(t.edge->endCard(), expected);
    }

    // A missing key leaves the current value alone, unlike a key with an unusable value, which is
    // replaced by 0 or 1. Here startCard stays 3 while endCard alone is read.
    void absentCardinalitiesKeepTheirValues()
    {
        TwoTables t;
        t.edge->setStartCard(3);
        t.edge->fromJson(QJsonObject{{"endCard", 0}}, {});
        QCOMPARE(t.edge->startCard(), 3);
        QCOMPARE(t.edge->endCard(), 0);
    }

    void slotWithTopSideMovesOntoTopBorder()
    {
        TwoTables t;
        t.edge->fromJson(QJsonObject{{"toSlot", QJsonObject{{"side", 2}, {"x", 60.0}, {"y", 30.0}}}}, {});
        SlotItem* slot = t.edge->toSlot();
        QCOMPARE(slot->side, SlotSide::Top);
        // Entity b stands at y 200 in the scene, yet the expected y is 0: slot positions are
        // relative to their entity. Snapping to Top keeps x at 60 and moves y from 30 to 0.
        QCOMPARE(slot->pos(), QPointF(60, 0));
    }

    // A position counts only when both coordinates are there. The lone x of 5 is ignored, but the
    // side is still applied, so the old x is kept and y becomes 0 on the top border.
    void slotWithoutYKeepsItsPositionAndSnaps()
    {
        TwoTables t;
        SlotItem* slot = t.edge->fromSlot();
        const QPointF before = slot->pos();
        t.edge->fromJson(QJsonObject{{"fromSlot", QJsonObject{{"side", 2}, {"x", 5.0}}}}, {});
        QCOMPARE(slot->side, SlotSide::Top);
        QCOMPARE(slot->pos(), QPointF(before.x(), 0));
    }

    void slotWithUnknownSideStaysOnItsEntity_data()
    {
        QTest::addColumn<QJsonValue>("side");
        QTest::newRow("seven") << QJsonValue(7);
        QTest::newRow("negative") << QJsonValue(-2);
        QTest::newRow("text") << QJsonValue(QStringLiteral("left"));
    }

    void slotWithUnknownSideStaysOnItsEntity()
    {
        QFETCH(QJsonValue, side);

        TwoTables t;
        SlotItem* slot = t.edge->toSlot();
        const SlotSide before = slot->side;
        t.edge->fromJson(QJsonObject{{"toSlot", QJsonObject{{"side", side}, {"x", 5000.0}, {"y", -4000.0}}}},
                         {});
        // A known side; the handle sits on the entity's border, not thousands of units away.
        QVERIFY(static_cast<int>(slot->side) >= 0 && static_cast<int>(slot->side) <= 3);
        // A number outside 0 to 3 must leave the side as it was. For text, the test asks only for
        // some known side.
        if (side.isDouble())
            QCOMPARE(slot->side, before);
        const QRectF box = t.b->rect();
        // The rectangle and the slot position are both in the entity's coordinates. The margin of
        // 0.01 absorbs rounding for a handle lying exactly on the border.
        QVERIFY2(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(slot->pos()),
                 qPrintable(QStringLiteral("%1,%2").arg(slot->pos().x()).arg(slot->pos().y())));
    }

    void tooFewPointsAdoptNothing_data()
    {
        QTest::addColumn<QJsonValue>("points");
        QTest::newRow("one point") << QJsonValue(pointsJson({QPointF(3, 4)}));
        QTest::newRow("empty") << QJsonValue(QJsonArray());
        QTest::newRow("not an array") << QJsonValue(QStringLiteral("0,0 1,1"));
    }

    void tooFewPointsAdoptNothing()
    {
        QFETCH(QJsonValue, points);
        TwoTables t;
        // Taken after TwoTables has called updatePath, so this is the computed route that has to
        // survive the load.
        const QList<QPointF> before = t.edge->route();
        t.edge->fromJson(QJsonObject{{"points", points}}, {});
        QCOMPARE(t.edge->route(), before);
    }

    // With two stored points there is no inner shape to keep, so both positions are dropped in
    // favour of the anchors.
    void twoStoredPointsBecomeTheLineBetweenTheSlots()
    {
        TwoTables t;
        t.edge->fromJson(QJsonObject{{"points", pointsJson({QPointF(-50, -50), QPointF(900, 700)})}}, {});
        QCOMPARE(t.edge->route(), (QList<QPointF>{t.fromAnchor(), t.toAnchor()}));
    }

    void threePointsTurnOnceAsTheyLeft_data()
    {
        QTest::addColumn<QPointF>("corner"); // the stored middle point; the first is (10, 10)
        QTest::addColumn<bool>("leftVertically");
        QTest::newRow("vertical first segment") << QPointF(10, 300) << true;
        QTest::newRow("horizontal first segment") << QPointF(300, 10) << false;
        // From (10, 10) to (40, 40) both distances are 30. Only a larger vertical distance counts
        // as leaving vertically, so a tie goes to horizontal.
        QTest::newRow("diagonal counts as horizontal") << QPointF(40, 40) << false;
    }

    void threePointsTurnOnceAsTheyLeft()
    {
        QFETCH(QPointF, corner);
        QFETCH(bool, leftVertically);
        TwoTables t;
        const QPointF f = t.fromAnchor();
        const QPointF to = t.toAnchor();
        t.edge->fromJson(QJsonObject{{"points", pointsJson({QPointF(10, 10), corner, QPointF(500, 300)})}},
                         {});
        // Only the direction of the first segment survives from the stored points. Leaving
        // vertically keeps the x of the from anchor until the y of the to anchor is reached;
        // leaving horizontally does the reverse.
        const QPointF turn = leftVertically ? QPointF(f.x(), to.y()) : QPointF(to.x(), f.y());
        QCOMPARE(t.edge->route(), (QList<QPointF>{f, turn, to}));
    }

    // The inner points lie on the line between their neighbours and drop out. That leaves two of
    // the four, which are then treated like a stored pair.
    void collinearStoredPointsCollapseToTheSlotLine()
    {
        TwoTables t;
        t.edge->fromJson(QJsonObject{{"points", pointsJson({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0),
                                                            QPointF(30, 0)})}},
                         {});
        QCOMPARE(t.edge->route(), (QList<QPointF>{t.fromAnchor(), t.toAnchor()}));
    }

    void longRouteEndsArePinnedToTheSlots()
    {
        TwoTables t;
        const QPointF f = t.fromAnchor();
        const QPointF to = t.toAnchor();
        QCOMPARE(t.edge->fromSlot()->side, SlotSide::Right);
        // Stored a few units off both slots: the ends move onto them, the inner shape stays.
        const double midX = (f.x() + to.x()) / 2;
        const QList<QPointF> stored{QPointF(f.x() + 3, f.y() + 2), QPointF(midX, f.y() + 2),
                                    QPointF(midX, to.y() - 1), QPointF(to.x() - 2, to.y() - 1)};
        t.edge->fromJson(QJsonObject{{"points", pointsJson(stored)}}, {});
        // Each inner point next to an end takes over the y of that end, so the outer segments stay
        // horizontal: f.y + 2 becomes f.y and to.y - 1 becomes to.y. The vertical run at midX does
        // not move.
        QCOMPARE(t.edge->route(), (QList<QPointF>{f, QPointF(midX, f.y()), QPointF(midX, to.y()), to}));
    }

    void stubInsideTheFromEntityIsPushedOut()
    {
        TwoTables t;
        const QPointF f = t.fromAnchor();
        QCOMPARE(t.edge->fromSlot()->side, SlotSide::Right);
        // Five points, no three on a line, leaving the Right-side slot leftwards.
        const QList<QPointF> stored{f, QPointF(f.x() - 30, f.y() + 5), QPointF(f.x() + 60, f.y() + 40),
                                    QPointF(f.x() + 120, f.y() + 90), t.toAnchor()};
        t.edge->fromJson(QJsonObject{{"points", pointsJson(stored)}}, {});
        const QList<QPointF> route = t.edge->route();
        // Guards the at(0) and at(1) calls below. The exact size is left open, since only the stub
        // and the two ends are fixed here.
        QVERIFY(route.size() >= 3);
        QCOMPARE(route.at(0), f);
        // The stored second point lay 30 units left of the slot, inside the entity. It must now be
        // 12 units out on the Right side, level with the anchor.
        QCOMPARE(route.at(1), QPointF(f.x() + 12, f.y()));
        QCOMPARE(route.last(), t.toAnchor());
    }

    void adoptingARouteClearsTheManualFlag()
    {
        TwoTables t;
        const QPointF f = t.fromAnchor();
        const QPointF to = t.toAnchor();
        // The points already start and end on the anchors and turn 50 units out, beyond the
        // 12-unit stub, so all four are expected to remain.
        t.edge->adoptLoadedRoute({f, QPointF(f.x() + 50, f.y()), QPointF(f.x() + 50, to.y()), to});
        QVERIFY(!t.edge->isManualRoute());
        QVERIFY(!t.edge->isSlotDragPreview());
        QCOMPARE(t.edge->route().size(), 4);
    }
};

TESSVAR_TEST(EdgeJsonTest)
#include "EdgeJsonTest.moc"
