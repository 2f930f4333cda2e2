#include "TestRegistry.h"

#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QtTest>

#include <functional>

// Work that once grew with the square of its input (equal titles named one after another, a wide child
// whose foreign keys were sought by comparing every row with every parent) against a generous budget:
// ten times a run of the same size whose work was always linear. The old code took hundreds of times
// as long; a slow or busy machine still passes.
class MermaidScalingTest : public QObject {
    Q_OBJECT
private slots:
    void rememberedSuffixesGiveTheSameNames_data();
    void rememberedSuffixesGiveTheSameNames();
    void equalTitlesExportLikeDistinctOnes();
    void wideChildImportsLikeNarrowOnes();
};

namespace {

// The shortest of three runs, in milliseconds.
double bestMs(const std::function<void()>& work)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = i == 0 ? ms : qMin(best, ms);
    }
    return best;
}

QJsonObject titledEntities(int count, const std::function<QString(int)>& title)
{
    QJsonArray entities;
    for (int i = 0; i < count; ++i)
        entities.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                                    {"title", title(i)},
                                    {"attributes", QJsonArray{QJsonObject{{"name", "id"}, {"type", "int"}}}}});
    return QJsonObject{{"entities", entities}};
}

} // namespace

void MermaidScalingTest::rememberedSuffixesGiveTheSameNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one name again and again") << QStringList{"a", "a", "a", "a", "a"};
    QTest::newRow("letter case shares the counter") << QStringList{"Customer", "CUSTOMER", "customer", "Customer"};
    QTest::newRow("a suffixed form taken first") << QStringList{"a_3", "a", "a", "a", "a", "a_2", "a"};
    QTest::newRow("suffixed names of their own") << QStringList{"a", "a", "a_2", "a_2", "a_2_2", "a"};
    QTest::newRow("gaps filled later are not reused") << QStringList{"x", "x_5", "x", "x", "x", "x", "x"};
}

// The remembered counter only skips suffixes that are taken: the names are those of counting from 2.
void MermaidScalingTest::rememberedSuffixesGiveTheSameNames()
{
    QFETCH(QStringList, names);
    QSet<QString> plainUsed;
    QSet<QString> fastUsed;
    QHash<QString, int> nextSuffix;
    for (const QString& name : names)
        QCOMPARE(uniqueMermaidName(name, fastUsed, nextSuffix), uniqueMermaidName(name, plainUsed));
}

void MermaidScalingTest::equalTitlesExportLikeDistinctOnes()
{
    constexpr int Count = 5000;
    const QJsonObject equal = titledEntities(Count, [](int) { return QStringLiteral("Order Item"); });
    const QJsonObject distinct = titledEntities(Count, [](int i) { return QStringLiteral("Order Item %1").arg(i); });
    QString text;
    const double linear = bestMs([&] { text = diagramJsonToMermaid(distinct); });
    const double measured = bestMs([&] { text = diagramJsonToMermaid(equal); });
    QVERIFY(text.contains(QStringLiteral("\n    Order_Item_5000[\"Order Item\"] {\n")));
    QVERIFY2(measured < 10 * linear + 100, qPrintable(QStringLiteral("%1 equal titles: %2 ms, distinct: %3 ms")
                                                          .arg(Count)
                                                          .arg(measured)
                                                          .arg(linear)));
}

void MermaidScalingTest::wideChildImportsLikeNarrowOnes()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    constexpr int Parents = 4000;
    constexpr int RowsPerParent = 5;
    // One child of 20,000 rows with a key row per parent (4,000 parents), its relationships unlabelled (the stems find
    // the rows); the linear run reads the same entities and rows without the relationships.
    QString entities = QStringLiteral("erDiagram\n Wide {\n");
    for (int i = 0; i < Parents; ++i) {
        entities += QStringLiteral("  int supplier%1_id\n").arg(i, 4, 10, QLatin1Char('0'));
        for (int r = 1; r < RowsPerParent; ++r)
            entities += QStringLiteral("  text note%1_%2\n").arg(i).arg(r);
    }
    entities += QStringLiteral(" }\n");
    QString parents;
    QString relationships;
    for (int i = 0; i < Parents; ++i) {
        const QString parent = QStringLiteral("Supplier%1").arg(i, 4, 10, QLatin1Char('0'));
        parents += QStringLiteral(" %1\n").arg(parent);
        relationships += QStringLiteral(" %1 ||--o{ Wide : \"\"\n").arg(parent);
    }
    QJsonObject diagram;
    const double linear = bestMs([&] { diagram = mermaidTextToDiagramJson(entities + parents, nullptr); });
    QCOMPARE(diagram.value("entities").toArray().size(), Parents + 1);
    const double measured = bestMs([&] { diagram = mermaidTextToDiagramJson(entities + relationships, nullptr); });
    QCOMPARE(diagram.value("entities").toArray().size(), Parents + 1);
    QCOMPARE(diagram.value("edges").toArray().size(), Parents);

    // Every relationship found its own row.
    const QJsonArray rows = diagram.value("entities").toArray().at(0).toObject().value("attributes").toArray();
    const QJsonArray edges = diagram.value("edges").toArray();
    for (int i = 0; i < Parents; ++i)
        QCOMPARE(rows.at(i * RowsPerParent).toObject().value("fkEdgeId").toString(),
                 edges.at(i).toObject().value("id").toString());
    QVERIFY2(measured < 10 * linear + 100,
             qPrintable(QStringLiteral("a child of %1 rows with %2 parents: %3 ms, without relationships: %4 ms")
                            .arg(Parents * RowsPerParent)
                            .arg(Parents)
                            .arg(measured)
                            .arg(linear)));
}

TESSVAR_TEST(MermaidScalingTest)
#include "MermaidScalingTest.moc"
