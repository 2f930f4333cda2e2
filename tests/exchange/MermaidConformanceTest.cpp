/*
 * Renders diagrams to Mermaid text, has a Node script parse them, and compares the parser's answer
 * with what went in. The setup step collects the texts of the hand-made fixtures followed by those
 * of the sample schemas, sends them in one batch as a JSON array and keeps the answers. The two
 * data-driven tests then look up their own text and answer by position, so texts, answers and data
 * rows must stay in the same order. Fixtures are compared in detail, samples by their table and
 * relationship counts.
 */
#include "TestRegistry.h"

#include "ConformanceSupport.h"
#include "MermaidTestFixtures.h"
#include "SampleSchemas.h"
#include "exchange/MermaidWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace mermaid_test;

// The writer's text through the real Mermaid parser (mermaid 11.17.2, pinned in tests/conformance):
// parsing must succeed and hold the same entities, titles, rows, keys and cardinality at each end.
class MermaidConformanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fixtures_data();
    void fixtures();
    void sampleSchemas_data();
    void sampleSchemas();

private:
    // Filled once by initTestCase and only read afterwards. Element i answers m_texts[i]: fixtures
    // come first, then samples.
    QJsonArray m_results;
    QStringList m_texts;
};

// QFETCH and addColumn carry a Fixture inside the test table, which requires it to be a known
// metatype. The macro has to stand at global scope.
Q_DECLARE_METATYPE(mermaid_test::Fixture)

namespace {

// Maps a diagram's cardinality number to the word the parser's answer uses. The numbers 0, 2 and 3
// have their own words; the rest, 1 included, read as "Many".
QString cardinalityName(int card)
{
    switch (card) {
    case 0:
        return QStringLiteral("One");
    case 2:
        return QStringLiteral("ZeroOrOne");
    case 3:
        return QStringLiteral("ZeroOrMany");
    default:
        return QStringLiteral("Many");
    }
}

} // namespace

// QtTest runs this before any data function or test. If it skips or fails, the tests that depend
// on its answers do not run.
void MermaidConformanceTest::initTestCase()
{
    const QString missing = conformance::missingPeer({QStringLiteral("mermaid")});
    if (!missing.isEmpty())
        CONFORMANCE_SKIP_OR_FAIL(qPrintable(missing));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));

    QJsonArray texts;
    // The namespace has to be spelled out: inside this class a plain fixtures() would find the
    // test slot of that name.
    for (const Fixture& f : mermaid_test::fixtures()) {
        m_texts.append(diagramJsonToMermaid(f.diagram()));
        texts.append(m_texts.last());
    }
    // The sample schemas as the window exports them: imported, loaded, written again.
    for (const sample_schemas::Sample& sample : sample_schemas::allSamples()) {
        m_texts.append(sample_schemas::exportedSample(sample.file));
        // An empty export stops the run here with the sample's file name, instead of surfacing
        // later as a puzzling parser error.
        QVERIFY2(!m_texts.last().isEmpty(), qPrintable(sample.file));
        texts.append(m_texts.last());
    }
    QProcess run;
    run.setWorkingDirectory(conformance::conformanceDir());
    run.start(node, {QStringLiteral("mermaid-structure.mjs")});
    QVERIFY(run.waitForStarted(30000));
    run.write(QJsonDocument(texts).toJson(QJsonDocument::Compact));
    // Ends the child's standard input, so a script that reads to the end of its input can go on to
    // parse.
    run.closeWriteChannel();
    QVERIFY2(run.waitForFinished(180000), "the Mermaid parser did not finish");
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(run.readAllStandardOutput(), &parseError);
    // Output that is not JSON, or is JSON but no array, fails here before any answer is looked up.
    QVERIFY2(doc.isArray(), qPrintable(parseError.errorString()));
    m_results = doc.array();
    // With one answer per text, the shared index is valid in both lists.
    QCOMPARE(m_results.size(), texts.size());
}

void MermaidConformanceTest::fixtures_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("index");
    int i = 0;
    // The counter starts at 0 because the fixtures were sent first; it must walk the same list in
    // the same order as initTestCase.
    for (const Fixture& f : mermaid_test::fixtures())
        QTest::newRow(qPrintable(f.name)) << f << i++;
}

void MermaidConformanceTest::fixtures()
{
    QFETCH(Fixture, fixture);
    QFETCH(int, index);
    const QJsonObject result = m_results.at(index).toObject();
    const QString text = m_texts.at(index);
    QVERIFY2(result.value("ok").toBool(), qPrintable(result.value("error").toString() + "\n" + text));

    const QJsonArray entities = result.value("entities").toArray();
    QCOMPARE(entities.size(), fixture.entities.size());
    QStringList names;
    for (int i = 0; i < entities.size(); ++i) {
        const QJsonObject got = entities.at(i).toObject();
        const Entity& want = fixture.entities.at(i);
        names.append(got.value("name").toString());
        const QString alias = got.value("alias").toString();
        // The parser reports a title that differs from the entity's name as an alias; without one,
        // the name is the title.
        const QString title = alias.isEmpty() ? got.value("name").toString() : alias;
        QVERIFY2(title == expectedTitle(want), qPrintable(title + " != " + expectedTitle(want) + "\n" + text));
        const QList<Row> rows = expectedRows(want);
        const QJsonArray attributes = got.value("attributes").toArray();
        QCOMPARE(attributes.size(), rows.size());
        for (int j = 0; j < rows.size(); ++j) {
            const QJsonObject a = attributes.at(j).toObject();
            QCOMPARE(a.value("name").toString(), rows.at(j).name);
            QCOMPARE(a.value("type").toString(), rows.at(j).type);
            QStringList keys;
            // Key markers are put in upper case, so the checks below do not depend on the letter
            // case the parser reports.
            for (const QJsonValue& k : a.value("keys").toArray())
                keys.append(k.toString().toUpper());
            QCOMPARE(keys.contains("PK"), rows.at(j).pk);
            QCOMPARE(keys.contains("FK"), rows.at(j).fk);
            QCOMPARE(keys.contains("UK"), rows.at(j).uk);
        }
    }

    const QJsonArray relationships = result.value("relationships").toArray();
    QCOMPARE(relationships.size(), fixture.edges.size());
    for (int i = 0; i < relationships.size(); ++i) {
        const QJsonObject got = relationships.at(i).toObject();
        const Edge& want = fixture.edges.at(i);
        // Relationship ends are compared by position, since the names in the text may differ from
        // the fixture's titles. An end naming the second entity gives 1, and an unknown name gives
        // -1.
        QCOMPARE(names.indexOf(got.value("entityA").toString()), fixture.entityIndex(want.from));
        QCOMPARE(names.indexOf(got.value("entityB").toString()), fixture.entityIndex(want.to));
        QCOMPARE(got.value("cardAtA").toString(), cardinalityName(want.start));
        QCOMPARE(got.value("cardAtB").toString(), cardinalityName(want.end));
        QCOMPARE(got.value("role").toString(), want.label);
    }
}

void MermaidConformanceTest::sampleSchemas_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("relationships");
    // Samples follow the fixtures in the batch, so with 10 fixtures the first sample would have
    // index 10.
    int i = int(mermaid_test::fixtures().size());
    for (const sample_schemas::Sample& sample : sample_schemas::allSamples())
        QTest::newRow(sample.name) << i++ << sample.tables << sample.relationships;
}

void MermaidConformanceTest::sampleSchemas()
{
    QFETCH(int, index);
    QFETCH(int, tables);
    QFETCH(int, relationships);
    const QJsonObject result = m_results.at(index).toObject();
    const QString text = m_texts.at(index);
    QVERIFY2(result.value("ok").toBool(), qPrintable(result.value("error").toString() + "\n" + text));
    QCOMPARE(result.value("entities").toArray().size(), tables);
    QCOMPARE(result.value("relationships").toArray().size(), relationships);
    // DECIMAL(15,2) reaches the parser as one word, its comma written as an underscore, not merged.
    QVERIFY2(!text.contains(QRegularExpression("(?:DECIMAL|NUMERIC)\\(\\d+\\)")), qPrintable(text));
}

TESSVAR_TEST(MermaidConformanceTest)
#include "MermaidConformanceTest.moc"
