#include "TestRegistry.h"

#include "../scene/AutoLayoutTestScenes.h"
#include "../scene/EntityDragSupport.h"
#include "SampleSchemas.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/scene/LayoutScene.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

// Every route point and slot of the samples after the load, after Auto layout and after two drags, written
// exactly: the same diagram gives the same text each time. With TESSVAR_ROUTE_FINGERPRINT naming a file,
// the text of every sample and of the 300 generated tables goes there, so that two builds can be compared
// point for point.
namespace {

QString exact(double v)
{
    return QString::number(v, 'g', 17);
}

QString slotText(const SlotItem* slot)
{
    if (!slot)
        return QStringLiteral("-");
    return QStringLiteral("%1@%2,%3")
        .arg(int(slot->side))
        .arg(exact(slot->pos().x()), exact(slot->pos().y()));
}

// The lines in the order the diagram lists them: an import gives them new ids every time.
QString stateOf(ERScene& scene, const QHash<QString, int>& place)
{
    QList<EdgeItem*> edges = autolayouttest::edgesOf(scene);
    std::stable_sort(edges.begin(), edges.end(), [&place](const EdgeItem* a, const EdgeItem* b) {
        return place.value(a->id(), -1) < place.value(b->id(), -1);
    });
    QStringList lines;
    for (const EdgeItem* edge : std::as_const(edges)) {
        QStringList points;
        for (const QPointF& p : edge->route())
            points.append(exact(p.x()) + QLatin1Char(',') + exact(p.y()));
        lines.append(
            QStringLiteral("%1 %2 %3 %4")
                .arg(place.value(edge->id(), -1))
                .arg(slotText(edge->fromSlot()), slotText(edge->toSlot()), points.join(QLatin1Char(' '))));
    }
    return lines.join(QLatin1Char('\n'));
}

// The entity with the most lines, the first in title order among equals.
EntityItem* busiest(ERScene& scene)
{
    QList<EntityItem*> entities = autolayouttest::entitiesOf(scene);
    std::stable_sort(entities.begin(), entities.end(),
                     [](const EntityItem* a, const EntityItem* b) { return a->title() < b->title(); });
    EntityItem* best = nullptr;
    for (EntityItem* entity : std::as_const(entities)) {
        if (!best || entity->edges().size() > best->edges().size())
            best = entity;
    }
    return best;
}

QString fingerprint(const QString& name, const QJsonObject& diagram)
{
    QHash<QString, int> place;
    const QJsonArray edges = diagram.value(QStringLiteral("edges")).toArray();
    for (int i = 0; i < edges.size(); ++i)
        place.insert(edges[i].toObject().value(QStringLiteral("id")).toString(), i);
    ERScene scene;
    autolayouttest::loadQuietly(scene, diagram);
    QString text = QStringLiteral("== %1 load\n").arg(name) + stateOf(scene, place);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    autoLayoutScene(&scene);
    QLoggingCategory::setFilterRules(QString());
    text += QStringLiteral("\n== %1 layout\n").arg(name) + stateOf(scene, place);
    if (EntityItem* entity = busiest(scene)) {
        entitydrag::dragBy(scene, entity, QPointF(60, 45));
        text += QStringLiteral("\n== %1 drag\n").arg(name) + stateOf(scene, place);
        // Back across its neighbours: the lines it lands on are mended.
        entitydrag::dragBy(scene, entity, QPointF(-260, -20));
        text += QStringLiteral("\n== %1 drag back\n").arg(name) + stateOf(scene, place);
    }
    return text + QLatin1Char('\n');
}

} // namespace

class RouteFingerprintTest : public QObject {
    Q_OBJECT

private slots:
    void sameDiagramSameRoutes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("two loops, two keys to one parent") << QStringLiteral("qa-site-dump.mmd");
        QTest::newRow("many lines to one table") << QStringLiteral("hr-schema.mmd");
    }
    void sameDiagramSameRoutes()
    {
        QFETCH(QString, file);
        const QJsonObject diagram = mermaidFileToDiagramJson(sample_schemas::samplePath(file), nullptr);
        QVERIFY(!diagram.isEmpty());
        QCOMPARE(fingerprint(file, diagram), fingerprint(file, diagram));
    }

    void writeFingerprint()
    {
        const QString path = qEnvironmentVariable("TESSVAR_ROUTE_FINGERPRINT");
        if (path.isEmpty())
            QSKIP("TESSVAR_ROUTE_FINGERPRINT names no file");
        QString text;
        for (const sample_schemas::Sample& sample : sample_schemas::allSamples()) {
            const QJsonObject diagram =
                mermaidFileToDiagramJson(sample_schemas::samplePath(sample.file), nullptr);
            QVERIFY(!diagram.isEmpty());
            text += fingerprint(sample.file, diagram);
        }
        text += fingerprint(QStringLiteral("300 generated"), autolayouttest::generatedDiagram(300));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
};

TESSVAR_TEST(RouteFingerprintTest)
#include "RouteFingerprintTest.moc"
