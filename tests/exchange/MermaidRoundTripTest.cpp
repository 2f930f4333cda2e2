/*
 * Writes every shared fixture as Mermaid text with diagramJsonToMermaid, reads that text with
 * readMermaidText and compares the result with the fixture itself, so no expected text is stored
 * here. Entities, rows and edges are matched by index, which means that writer and reader must
 * both keep their order. Two differences are allowed for: readBackType restores the comma in a
 * type, and a relationship may come back with its ends exchanged.
 */
#include "TestRegistry.h"

#include "MermaidTestFixtures.h"
#include "exchange/MermaidReader.h"
#include "exchange/MermaidWriter.h"

#include <QRegularExpression>
#include <QtTest>

using namespace mermaid_test;

namespace {

// Our reader takes an underscore between two digits inside a type's parentheses for the comma the
// writer had to drop: decimal(10_2) reads as decimal(10,2).
QString readBackType(QString written)
{
    // The closing parenthesis must follow the second run of digits directly, so a type such as
    // t_1_2 or x(1_2_3) is left alone.
    static const QRegularExpression digits(QStringLiteral("(\\(\\d+)_(\\d+\\))"));
    return written.replace(digits, QStringLiteral("\\1,\\2"));
}

} // namespace

// A type needs this declaration to serve as a Qt Test column, and it has to stand at global scope
// with the full name.
Q_DECLARE_METATYPE(mermaid_test::Fixture)

// The writer's text, read back by our reader, gives the same titles, the rows in the writer's forms, the
// same keys and the same cardinality at each end of every relationship.
class MermaidRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void repeatedStatementGivesTwoEdges();
};

void MermaidRoundTripTest::roundTrip_data()
{
    QTest::addColumn<Fixture>("fixture");
    for (const Fixture& f : fixtures())
        QTest::newRow(qPrintable(f.name)) << f;
}

void MermaidRoundTripTest::roundTrip()
{
    QFETCH(Fixture, fixture);
    const QString text = diagramJsonToMermaid(fixture.diagram());
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    QString error;
    int skipped = -1;
    QVERIFY2(readMermaidText(text, entities, relationships, &error, &skipped),
             qPrintable(error + "\n" + text));
    // A skipped line would mean that the writer produced something the reader cannot use, even if
    // the lists still matched.
    QVERIFY2(skipped == 0, qPrintable(text));

    // The sizes are compared before the loop because at() must not be called with an index past
    // the end of the fixture's list.
    QCOMPARE(entities.size(), fixture.entities.size());
    for (int i = 0; i < entities.size(); ++i) {
        const MermaidEntity& got = entities.at(i);
        const Entity& want = fixture.entities.at(i);
        QVERIFY2(got.label == expectedTitle(want), qPrintable(got.label + " != " + expectedTitle(want) + "\n" + text));
        const QList<Row> rows = expectedRows(want);
        QCOMPARE(got.attributes.size(), rows.size());
        for (int j = 0; j < rows.size(); ++j) {
            const MermaidAttribute& a = got.attributes.at(j);
            QCOMPARE(a.name, rows.at(j).name);
            QCOMPARE(a.type, readBackType(rows.at(j).type));
            QCOMPARE(a.isPrimaryKey, rows.at(j).pk);
            QCOMPARE(a.isForeignKey, rows.at(j).fk);
            QCOMPARE(a.isUniqueKey, rows.at(j).uk);
        }
    }

    QCOMPARE(relationships.size(), fixture.edges.size());
    for (int i = 0; i < relationships.size(); ++i) {
        const MermaidRelationship& got = relationships.at(i);
        const Edge& want = fixture.edges.at(i);
        const int from = fixture.entityIndex(want.from);
        const int to = fixture.entityIndex(want.to);
        // The reader puts the one side first, so an edge written as 3,0 comes back as 0,3 with its
        // ends exchanged. Either form passes, provided each cardinality stays with its own entity.
        const bool same = got.fromIndex == from && got.toIndex == to && got.startCard == want.start &&
                          got.endCard == want.end;
        const bool swapped = got.fromIndex == to && got.toIndex == from && got.startCard == want.end &&
                             got.endCard == want.start;
        QVERIFY2(same || swapped, qPrintable(QStringLiteral("relationship %1\n").arg(i) + text));
        QCOMPARE(got.label, want.label.trimmed());
        // The end names hold labels, not identifiers, and must agree with the entity that the
        // index points to.
        QCOMPARE(got.from, entities.at(got.fromIndex).label);
        QCOMPARE(got.to, entities.at(got.toIndex).label);
    }
}

// Two edges between one pair, whatever their texts and directions, come back as two.
void MermaidRoundTripTest::repeatedStatementGivesTwoEdges()
{
    // The second edge is the first one seen from the other side, with a text that differs in case
    // alone. Once the reader has exchanged its ends, both run from A to B with 0,3, so any merging
    // of repeats would show up here.
    Fixture f{"repeat", {plain("a", "A"), plain("b", "B")}, {{"a", "b", 0, 3, "r"}, {"b", "a", 3, 0, "R"}}};
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    QVERIFY(readMermaidText(diagramJsonToMermaid(f.diagram()), entities, relationships, nullptr));
    QCOMPARE(relationships.size(), 2);
    QCOMPARE(relationships.at(0).label, QStringLiteral("r"));
    QCOMPARE(relationships.at(1).label, QStringLiteral("R"));
}

TESSVAR_TEST(MermaidRoundTripTest)
#include "MermaidRoundTripTest.moc"
