#include "TestRegistry.h"

#include "exchange/MermaidImport.h"
#include "exchange/MermaidReader.h"
#include "exchange/MermaidWriter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QSet>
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
    void indexedChoiceMatchesAScanOfEveryRow();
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

// The foreign-key guess looks only at the rows its indexes name; a scan of every row with the same
// scores (the first best row from 8 on, else the first row marked FK; rows chosen before skipped, and a
// primary key as it will show when an entity is joined to itself) must choose the same rows.
void MermaidScalingTest::indexedChoiceMatchesAScanOfEveryRow()
{
    // Name pieces that make equal stems, prefixes of every length and stems inside stems.
    const QStringList pieces{"customer", "cust", "omer", "order", "orders", "account", "main", "number", "id",
                             "_", "s", "x", "addr", "address", "tomer", "c", "er"};
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    const auto name = [&] {
        QString out;
        for (int k = 1 + next(3); k > 0; --k)
            out += pieces.at(next(pieces.size()));
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        QList<MermaidEntity> entities;
        const int count = 1 + next(4);
        for (int e = 0; e < count; ++e) {
            MermaidEntity entity;
            entity.name = entity.label = name() + QString::number(e);
            for (int r = next(9); r > 0; --r)
                entity.attributes.append({"int", name(), next(5) == 0, next(3) == 0, false});
            entities.append(entity);
        }
        QList<MermaidRelationship> relationships;
        for (int r = next(8); r > 0; --r) {
            MermaidRelationship rel;
            rel.fromIndex = next(count);
            rel.toIndex = next(3) == 0 ? rel.fromIndex : next(count);
            rel.from = entities.at(rel.fromIndex).label;
            rel.to = entities.at(rel.toIndex).label;
            relationships.append(rel);
        }

        QList<QSet<int>> chosen(count);
        QStringList expected;
        for (const MermaidRelationship& rel : relationships) {
            const QList<MermaidAttribute>& rows = entities.at(rel.toIndex).attributes;
            bool anyPrimary = false;
            for (const MermaidAttribute& a : rows)
                anyPrimary = anyPrimary || a.isPrimaryKey;
            const QString parent = mermaidNameStem(entities.at(rel.fromIndex).label);
            int best = -1;
            int bestScore = -1;
            int marked = -1;
            for (int i = 0; i < rows.size(); ++i) {
                const bool primary = rows.at(i).isPrimaryKey || (i == 0 && !anyPrimary);
                if (chosen.at(rel.toIndex).contains(i) || (rel.fromIndex == rel.toIndex && primary))
                    continue;
                const int score = mermaidStemScore(mermaidNameStem(rows.at(i).name), parent);
                // On a tie a row marked "FK" wins over an earlier unmarked one.
                if (score > bestScore ||
                    (score == bestScore && rows.at(i).isForeignKey && !rows.at(best).isForeignKey)) {
                    bestScore = score;
                    best = i;
                }
                if (marked < 0 && rows.at(i).isForeignKey)
                    marked = i;
            }
            const int pick = bestScore >= 8 ? best : marked;
            if (pick >= 0)
                chosen[rel.toIndex].insert(pick);
            expected.append(QString::number(pick));
        }

        const QJsonObject diagram = mermaidModelToDiagramJson(entities, relationships);
        const QJsonArray edges = diagram.value("edges").toArray();
        const QJsonArray entityArray = diagram.value("entities").toArray();
        QStringList got;
        for (int r = 0; r < relationships.size(); ++r) {
            const QString id = edges.at(r).toObject().value("id").toString();
            const QJsonArray rows =
                entityArray.at(relationships.at(r).toIndex).toObject().value("attributes").toArray();
            int pick = -1;
            for (int i = 0; i < rows.size(); ++i) {
                if (rows.at(i).toObject().value("fkEdgeId").toString() == id)
                    pick = i;
            }
            got.append(QString::number(pick));
        }
        QVERIFY2(got == expected, qPrintable(QStringLiteral("round %1: %2 != %3").arg(round).arg(got.join(' '), expected.join(' '))));
    }
}

TESSVAR_TEST(MermaidScalingTest)
#include "MermaidScalingTest.moc"
