/*
 * Measures Mermaid import and export on generated diagrams. initTestCase writes one diagram of
 * 1,000 entities as text and as a file, and the reader, writer and file tests share these and must
 * leave them unchanged. The growth tests build their own inputs at two sizes and log the ratio of
 * the median times: doubling the input gives about 2 for linear work and about 4 for quadratic.
 * The last test compares the reader with the JavaScript parser run in a separate process.
 */
#include "exchange/MermaidImport.h"
#include "exchange/MermaidReader.h"
#include "exchange/MermaidWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// `count` entities with 12 rows each on average (8 to 16), 1.5 relationships per entity with labels,
// a few titles that need an alias; about 430 KB of Mermaid text for 1,000 entities.
QJsonObject generatedDiagram(int count)
{
    QJsonArray entities;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        // 7 and 9 share no factor, so any nine entities in a row get each count from 8 to 16 once:
        // i = 0 gives 8, i = 1 gives 15, i = 2 gives 13. The id row is included in the count.
        const int rowCount = 8 + (i * 7) % 9;
        rows.append(QJsonObject{{"name", "id"}, {"type", "bigint"}, {"isPrimaryKey", true}});
        for (int r = 1; r < rowCount; ++r)
            rows.append(QJsonObject{{"name", QStringLiteral("column_%1").arg(r)},
                                    {"type", r % 3 ? QStringLiteral("varchar(255)") : QStringLiteral("integer")},
                                    {"isForeignKey", r == 1},
                                    {"isUniqueKey", r == 2}});
        // Every tenth title contains spaces, which is what makes it need an alias.
        const QString title = i % 10 == 0 ? QStringLiteral("Table number %1").arg(i)
                                          : QStringLiteral("table_number_%1").arg(i);
        entities.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)}, {"title", title}, {"attributes", rows}});
    }
    QJsonArray edges;
    for (int e = 0; e < count * 3 / 2; ++e) {
        const int from = e % count;
        // The target lies 1 to 97 places after the source, wrapping at the end: e = 10 gives 130 %
        // 97 = 33, so e10 points to e44. With more than 97 entities no edge can join an entity to
        // itself.
        const int to = (from + 1 + (e * 13) % 97) % count;
        // The start value changes with each edge and the end value with every fourth, so 16 edges
        // in a row cover all pairs of the two: e = 6 gives 2 and 1.
        edges.append(QJsonObject{{"from", QStringLiteral("e%1").arg(from)},
                                 {"to", QStringLiteral("e%1").arg(to)},
                                 {"startCard", e % 4},
                                 {"endCard", (e / 4) % 4},
                                 {"label", QStringLiteral("relates %1").arg(e)}});
    }
    return QJsonObject{{"entities", entities}, {"edges", edges}};
}

// Median time of `runs` calls, in milliseconds.
template <typename F>
double medianMs(int runs, F&& f)
{
    // Needs at least one run, since an empty list has no middle element. Nine runs take the fifth
    // smallest time; an even number takes the upper of the two middle ones.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

class MermaidBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readFile();
    void readerAlone();
    void writer();
    void scaling();
    void equalTitles();
    void wideChild();
    void realParser();

private:
    QTemporaryDir m_dir;
    QJsonObject m_diagram;
    // Input of the reader tests and also the expected output of the writer test.
    QString m_text;
    QString m_path;
};

void MermaidBench::initTestCase()
{
    m_diagram = generatedDiagram(1000);
    m_text = diagramJsonToMermaid(m_diagram);
    m_path = m_dir.filePath("bench.mmd");
    // The file is closed when this function returns, which puts any buffered text on disk before
    // readFile opens it by path.
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(m_text.toUtf8());
    qInfo("file: %lld bytes", qint64(f.size()));
}

void MermaidBench::readFile()
{
    QJsonObject d;
    QBENCHMARK {
        d = mermaidFileToDiagramJson(m_path, nullptr);
    }
    // 1,000 entities with 1,000 * 3 / 2 = 1,500 relationships; a dropped or doubled one fails
    // here.
    QCOMPARE(d.value("entities").toArray().size(), 1000);
    QCOMPARE(d.value("edges").toArray().size(), 1500);
}

void MermaidBench::readerAlone()
{
    // Both lists are reused when the timed body repeats, so the count below holds only if the
    // reader does not add to what an earlier pass left.
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    QBENCHMARK {
        readMermaidText(m_text, entities, relationships, nullptr);
    }
    QCOMPARE(entities.size(), 1000);
}

void MermaidBench::writer()
{
    QString text;
    QBENCHMARK {
        text = diagramJsonToMermaid(m_diagram);
    }
    // Writing the same diagram again must give identical text, so the output may not vary between
    // calls.
    QCOMPARE(text, m_text);
}

void MermaidBench::scaling()
{
    // The inputs are built before the timing, so that generating them does not count.
    const QString small = diagramJsonToMermaid(generatedDiagram(1000));
    const QString large = diagramJsonToMermaid(generatedDiagram(2000));
    const double a = medianMs(9, [&] { mermaidTextToDiagramJson(small, nullptr); });
    const double b = medianMs(9, [&] { mermaidTextToDiagramJson(large, nullptr); });
    qInfo("import: 1,000 entities %.1f ms, 2,000 entities %.1f ms, ratio %.2f", a, b, b / a);
    const QJsonObject ds = generatedDiagram(1000);
    const QJsonObject dl = generatedDiagram(2000);
    const double c = medianMs(9, [&] { diagramJsonToMermaid(ds); });
    const double d = medianMs(9, [&] { diagramJsonToMermaid(dl); });
    qInfo("writer: 1,000 entities %.1f ms, 2,000 entities %.1f ms, ratio %.2f", c, d, d / c);
}

// 20,000 entities of one title: each takes the next free suffix (Order_Item_2, _3, ...), which once
// meant counting from 2 for each.
void MermaidBench::equalTitles()
{
    const auto diagram = [](int count) {
        QJsonArray entities;
        for (int i = 0; i < count; ++i)
            entities.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                                        {"title", "Order Item"},
                                        {"attributes", QJsonArray{QJsonObject{{"name", "id"}, {"type", "int"}}}}});
        return QJsonObject{{"entities", entities}};
    };
    const QJsonObject half = diagram(10000);
    const QJsonObject full = diagram(20000);
    QString text;
    const double a = medianMs(5, [&] { text = diagramJsonToMermaid(half); });
    const double b = medianMs(5, [&] { text = diagramJsonToMermaid(full); });
    // The larger diagram was written last, so its text is the one checked. The first entity takes
    // the plain name, which leaves suffix 20000 for the last.
    QVERIFY(text.contains("Order_Item_20000[\"Order Item\"]"));
    qInfo("equal titles exported: 10,000 %.1f ms, 20,000 %.1f ms, ratio %.2f", a, b, b / a);
}

// One child with a key row per parent among four other rows each, its relationships unlabelled so that
// the stems choose the rows: once every row was compared with every parent.
void MermaidBench::wideChild()
{
    // Numbers are padded to five digits so that no supplier name is the beginning of another, as
    // supplier1 would be of supplier10. Each parent adds one key row and four notes, hence 25,000
    // rows for 5,000 parents. The parents have no block of their own and appear only in the
    // relationship lines.
    const auto text = [](int parents) {
        QString out = QStringLiteral("erDiagram\n Wide {\n");
        for (int i = 0; i < parents; ++i) {
            out += QStringLiteral("  int supplier%1_id\n").arg(i, 5, 10, QLatin1Char('0'));
            for (int r = 1; r < 5; ++r)
                out += QStringLiteral("  text note%1_%2\n").arg(i).arg(r);
        }
        out += QStringLiteral(" }\n");
        for (int i = 0; i < parents; ++i)
            out += QStringLiteral(" Supplier%1 ||--o{ Wide : \"\"\n").arg(i, 5, 10, QLatin1Char('0'));
        return out;
    };
    const QString half = text(5000);
    const QString full = text(10000);
    QJsonObject diagram;
    const double a = medianMs(5, [&] { diagram = mermaidTextToDiagramJson(half, nullptr); });
    const double b = medianMs(5, [&] { diagram = mermaidTextToDiagramJson(full, nullptr); });
    // One relationship per parent must survive in the larger import, which ran last.
    QCOMPARE(diagram.value("edges").toArray().size(), 10000);
    qInfo("wide child imported: 25,000 rows and 5,000 parents %.1f ms, 50,000 rows and 10,000 parents %.1f ms, "
          "ratio %.2f",
          a, b, b / a);
}

// The real parser on the same file, when Node and the pinned package are there (tests/conformance).
void MermaidBench::realParser()
{
    const QString node = QStandardPaths::findExecutable("node");
    const QString dir = QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tests/conformance")).absolutePath();
    if (node.isEmpty() || !QFileInfo::exists(dir + "/node_modules/mermaid/package.json"))
        QSKIP("nodejs and the mermaid package (npm ci in tests/conformance) are needed");
    QProcess run;
    // Must be set before the start: the script is named by a relative path, and Node looks for it
    // in this directory.
    run.setWorkingDirectory(dir);
    run.start(node, {"time-parser.mjs", m_path});
    QVERIFY(run.waitForFinished(300000));
    // The script's whole output must be one number. Anything else converts to 0, and the check
    // below then fails with the script's error output as its message.
    const double theirs = run.readAllStandardOutput().trimmed().toDouble();
    QVERIFY2(theirs > 0, run.readAllStandardError().constData());
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    // Reads the text from memory, so no file access counts on this side.
    const double ours = medianMs(9, [&] { readMermaidText(m_text, entities, relationships, nullptr); });
    qInfo("reader %.1f ms, mermaidAPI.getDiagramFromText %.1f ms: %.0f times faster", ours, theirs, theirs / ours);
}

// A GUI application: the import measures its boxes in the entities' fonts.
QTEST_MAIN(MermaidBench)
#include "MermaidBench.moc"
