/*
 * Checks how recognitionToDiagramJson turns recognised boxes into a diagram document, using boxes
 * made up in memory, so no picture is read. Each test fills a RecognitionResult, converts it and
 * looks at the JSON that comes back. Position and key tests take their cases from the matching
 * _data slot, while the shape tests use one fixed input. The tests share no state and can run in
 * any order.
 */
#include "TestRegistry.h"

#include "imageimport/RecognitionResult.h"

#include <QJsonArray>
#include <QUuid>
#include <QtTest>

namespace {

// Title and attributes stay at their defaults; tests that look at them fill them in afterwards.
RecognizedBox boxAt(double x, double y, double width, double height)
{
    RecognizedBox box;
    box.box = QRectF(x, y, width, height);
    return box;
}

} // namespace

class RecognitionJsonTest : public QObject {
    Q_OBJECT
private slots:
    // The expected scale is 180 divided by the median box width, with limits on the width and on
    // the result. In each row the first box is both the leftmost and the topmost, so it is
    // expected at (40, 40) and the others keep their scaled distance from it.
    void scaleAndOrigin_data()
    {
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<QList<QPointF>>("positions");
        const auto row = [](const char* name, QList<QRectF> boxes, QList<QPointF> positions) {
            QTest::newRow(name) << boxes << positions;
        };
        // One box 30 wide: the median is raised to 40 and 4.5 lowered to 2.8.
        row("narrow box, scale 2.8", {QRectF(100, 200, 30, 40), QRectF(110, 250, 30, 40)},
            {QPointF(40, 40), QPointF(40 + 10 * 2.8, 40 + 50 * 2.8)});
        // 100 and 300: the larger middle value 300 gives 0.6.
        row("even count takes the larger middle", {QRectF(0, 0, 100, 50), QRectF(500, 300, 300, 50)},
            {QPointF(40, 40), QPointF(40 + 500 * 0.6, 40 + 300 * 0.6)});
        // 600 wide: 0.3 raised to 0.35.
        row("wide boxes, scale 0.35", {QRectF(-100, -50, 600, 200), QRectF(900, 50, 600, 200)},
            {QPointF(40, 40), QPointF(40 + 1000 * 0.35, 40 + 100 * 0.35)});
        // 180 / 180 gives 1, and a lone box moves to (40, 40) wherever it stood, here from (20,
        // 30).
        row("typical width, scale 1", {QRectF(20, 30, 180, 90)}, {QPointF(40, 40)});
    }
    void scaleAndOrigin()
    {
        QFETCH(QList<QRectF>, boxes);
        QFETCH(QList<QPointF>, positions);
        RecognitionResult result;
        for (const QRectF& r : boxes)
            result.boxes.append(boxAt(r.x(), r.y(), r.width(), r.height()));
        const QJsonArray entities = recognitionToDiagramJson(result).value(QStringLiteral("entities")).toArray();
        // A failed QCOMPARE leaves the slot, so the loop below indexes both lists within their
        // bounds.
        QCOMPARE(entities.size(), positions.size());
        for (int i = 0; i < positions.size(); ++i) {
            const QJsonObject entity = entities.at(i).toObject();
            // qFuzzyCompare is relative and unsuited to values at zero; the expected coordinates
            // here start at 40.
            QVERIFY(qFuzzyCompare(entity.value(QStringLiteral("x")).toDouble(), positions.at(i).x()));
            QVERIFY(qFuzzyCompare(entity.value(QStringLiteral("y")).toDouble(), positions.at(i).y()));
        }
    }

    void primaryKeys_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("keys");
        QTest::newRow("first column always") << QStringList {QStringLiteral("name"), QStringLiteral("note")}
                                             << QList<bool> {true, false};
        // "paid" ends in the letters "id" without being "id" or ending in "_id", so it must not
        // become a key.
        QTest::newRow("later id-like columns too")
            << QStringList {QStringLiteral("name"), QStringLiteral("customer_id"), QStringLiteral("id"), QStringLiteral("paid")}
            << QList<bool> {true, true, true, false};
    }
    void primaryKeys()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, keys);
        RecognitionResult result;
        RecognizedBox box = boxAt(0, 0, 180, 100);
        box.title = QStringLiteral("orders");
        for (const QString& name : names)
            box.attributes.append({name, QStringLiteral("text")});
        result.boxes.append(box);
        const QJsonObject entity =
            recognitionToDiagramJson(result).value(QStringLiteral("entities")).toArray().at(0).toObject();
        const QJsonArray rows = entity.value(QStringLiteral("attributes")).toArray();
        QCOMPARE(rows.size(), names.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            QCOMPARE(row.value(QStringLiteral("name")).toString(), names.at(i));
            QCOMPARE(row.value(QStringLiteral("type")).toString(), QStringLiteral("text"));
            QCOMPARE(row.value(QStringLiteral("isPrimaryKey")).toBool(), keys.at(i));
            // The default of true makes a missing field fail, so the converter has to write false
            // explicitly.
            QCOMPARE(row.value(QStringLiteral("isUniqueKey")).toBool(true), false);
            QCOMPARE(row.value(QStringLiteral("isForeignKey")).toBool(true), false);
        }
    }

    void documentShape()
    {
        RecognitionResult result;
        RecognizedBox box = boxAt(5, 5, 180, 100);
        box.title = QStringLiteral("customer");
        result.boxes.append(box);
        // The same box goes in twice, so the ids compared at the end can differ only because each
        // entity gets its own.
        result.boxes.append(box);
        const QJsonObject document = recognitionToDiagramJson(result);
        QCOMPARE(document.value(QStringLiteral("version")).toString(), QStringLiteral("1.0"));
        QCOMPARE(document.value(QStringLiteral("type")).toString(), QStringLiteral("er-diagram"));
        QVERIFY(document.value(QStringLiteral("edges")).toArray().isEmpty());
        QVERIFY(!document.contains(QStringLiteral("dialect")));
        QVERIFY(!document.contains(QStringLiteral("annotations")));
        const QJsonArray entities = document.value(QStringLiteral("entities")).toArray();
        const QJsonObject first = entities.at(0).toObject();
        // QJsonObject returns its keys sorted, hence the alphabetical list; comparing the whole
        // list also rejects additional keys.
        QCOMPARE(first.keys(), (QStringList {QStringLiteral("attributes"), QStringLiteral("id"), QStringLiteral("title"),
                                             QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("customer"));
        const QString id = first.value(QStringLiteral("id")).toString();
        // 36 characters is a UUID with its four hyphens but without the braces that
        // QUuid::toString adds by default.
        QCOMPARE(id.size(), 36);
        QVERIFY(!QUuid::fromString(id).isNull());
        QVERIFY(id != entities.at(1).toObject().value(QStringLiteral("id")).toString());
    }

    void noBoxes()
    {
        const QJsonObject document = recognitionToDiagramJson(RecognitionResult());
        QVERIFY(document.value(QStringLiteral("entities")).toArray().isEmpty());
        // toArray() on a missing value also gives an empty array, so isArray() is what proves that
        // the field is written.
        QVERIFY(document.value(QStringLiteral("edges")).isArray());
    }
};

TESSVAR_TEST(RecognitionJsonTest)
#include "RecognitionJsonTest.moc"
