#include "TestRegistry.h"

#include "AutoLayoutTestScenes.h"

#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/LayoutScene.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace autolayouttest;

namespace {

// The recorded results live beside this test. Setting TESSVAR_RECORD_LAYOUT_IDENTITY=1 rewrites them;
// that is only right on code whose results are known to be the wanted ones.
QString fixturePath()
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/scene/LayoutIdentity300.json");
}

QJsonArray pointJson(QPointF p)
{
    return QJsonArray{p.x(), p.y()};
}

QJsonArray routeJson(const QList<QPointF>& route)
{
    QJsonArray points;
    for (const QPointF& p : route)
        points.append(pointJson(p));
    return points;
}

// Sizes and cell positions of every entity: what row measuring decides.
QJsonObject entityGeometry(QGraphicsScene& scene)
{
    QJsonObject all;
    for (EntityItem* entity : entitiesOf(scene)) {
        QJsonArray cells;
        cells.append(pointJson(entity->titleCell().pos()));
        for (int i = 0; i < entity->attributeCount(); ++i) {
            cells.append(pointJson(entity->nameCell(i).pos()));
            cells.append(pointJson(entity->typeCell(i).pos()));
        }
        const QRectF r = entity->rect();
        all.insert(entity->id(),
                   QJsonObject{{QStringLiteral("rect"), QJsonArray{r.x(), r.y(), r.width(), r.height()}},
                               {QStringLiteral("cells"), cells}});
    }
    return all;
}

// Every entity position, every slot (side, position, edge) and every route point.
QJsonObject layoutResult(QGraphicsScene& scene)
{
    QJsonObject positions;
    QJsonObject slotsOf;
    for (EntityItem* entity : entitiesOf(scene)) {
        positions.insert(entity->id(), pointJson(entity->pos()));
        QJsonArray pool;
        for (const SlotItem* slot : entity->slotPool()) {
            pool.append(QJsonObject{{QStringLiteral("side"), int(slot->side)},
                                    {QStringLiteral("pos"), pointJson(slot->pos())},
                                    {QStringLiteral("edge"), slot->edge ? slot->edge->id() : QString()}});
        }
        slotsOf.insert(entity->id(), pool);
    }
    QJsonObject routes;
    for (EdgeItem* edge : edgesOf(scene))
        routes.insert(edge->id(), routeJson(edge->route()));
    return QJsonObject{{QStringLiteral("positions"), positions},
                       {QStringLiteral("slots"), slotsOf},
                       {QStringLiteral("routes"), routes}};
}

QJsonObject currentResults()
{
    // The scene's items log every step at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    ERScene scene;
    loadQuietly(scene, generatedDiagram(300));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QJsonObject results{{QStringLiteral("loaded"), scene.toJson()},
                        {QStringLiteral("geometry"), entityGeometry(scene)}};
    autoLayoutScene(&scene);
    results.insert(QStringLiteral("layout"), layoutResult(scene));
    QLoggingCategory::setFilterRules(QString());
    return results;
}

// The path of the first difference, empty when the two are equal (doubles compared exactly).
QString firstDifference(const QJsonValue& expected, const QJsonValue& actual, const QString& path)
{
    if (expected.type() != actual.type())
        return path + QStringLiteral(": type differs");
    if (expected.isObject()) {
        const QJsonObject e = expected.toObject();
        const QJsonObject a = actual.toObject();
        if (e.keys() != a.keys())
            return path + QStringLiteral(": keys differ");
        for (auto it = e.begin(); it != e.end(); ++it) {
            const QString d =
                firstDifference(it.value(), a.value(it.key()), path + QLatin1Char('/') + it.key());
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    if (expected.isArray()) {
        const QJsonArray e = expected.toArray();
        const QJsonArray a = actual.toArray();
        if (e.size() != a.size())
            return path + QStringLiteral(": %1 elements expected, %2 found").arg(e.size()).arg(a.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QString d = firstDifference(e.at(i), a.at(i), path + QStringLiteral("/%1").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    if (expected != actual) {
        return path +
               QStringLiteral(": expected %1, found %2")
                   .arg(QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact)),
                        QString::fromUtf8(QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact)));
    }
    return QString();
}

} // namespace

// Loading and laying out the 300-entity generated diagram gives exactly the recorded results: the
// diagram JSON after the load, every entity's size and cell positions, and after the automatic layout
// every entity position, slot and route point.
class LayoutIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void sameResultsAsRecorded()
    {
        const QJsonObject actual = currentResults();
        if (qEnvironmentVariableIntValue("TESSVAR_RECORD_LAYOUT_IDENTITY") == 1) {
            QFile out(fixturePath());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray bytes = QJsonDocument(actual).toJson(QJsonDocument::Compact);
            QCOMPARE(out.write(bytes), qint64(bytes.size()));
            QSKIP("Recorded the results");
        }
        QFile in(fixturePath());
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(fixturePath()));
        QJsonParseError error;
        const QJsonDocument recorded = QJsonDocument::fromJson(in.readAll(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // The recorded diagram must be a real one, not an empty result recorded by mistake.
        QCOMPARE(recorded.object()
                     .value(QStringLiteral("loaded"))
                     .toObject()
                     .value(QStringLiteral("entities"))
                     .toArray()
                     .size(),
                 300);
        const QString difference = firstDifference(recorded.object(), actual, QString());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

TESSVAR_TEST(LayoutIdentityTest)
#include "LayoutIdentityTest.moc"
