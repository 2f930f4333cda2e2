#include "TestRegistry.h"

#include "ConformanceSupport.h"
#include "DrawioTestSupport.h"
#include "MermaidTestFixtures.h"
#include "SampleSchemas.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Our draw.io exports through mxGraph's own codec (mxgraph 4.2.2, pinned in tests/conformance), as
// draw.io decodes a page: every written cell must come back, each table a vertex with its title, each row
// a vertex inside its table, each relationship an edge between cells of its two tables.
class DrawioConformanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exports_data();
    void exports();
    void faultsAreSeen();

private:
    struct Item {
        QString name;
        QJsonObject diagram; // what was exported
        int tables = -1;     // from the sample's list; -1 for a fixture
        int relationships = -1;
    };
    QList<Item> m_items;
    QJsonArray m_results;
    QJsonArray m_faultResults;
    QTemporaryDir m_dir;
};

namespace {

// Cases the Mermaid fixtures do not hold: HTML's own characters, a view and a line to it, lines that
// cannot be drawn (an end that is no table, a view's own line), entities without an id or rows.
QList<QPair<QString, QJsonObject>> drawioFixtures()
{
    const char* html = R"json({"entities": [
        {"id": "a", "title": "R&D <core> \"q\" &amp; &#60;", "attributes": [
            {"name": "tags", "type": "array<int>", "isUniqueKey": true}, {"name": "m", "type": "map<string,int>"},
            {"name": "x&y", "type": ""}, {"name": "<b>bold</b>", "type": "<i>", "isPrimaryKey": true}]},
        {"id": "b", "title": "<script>alert(1)</script>"}],
        "edges": [{"id": "e", "from": "a", "to": "b", "label": "a < b & c > \"d\" <br>"}]})json";
    const char* views = R"json({"entities": [
        {"id": "t", "title": "Orders", "attributes": [{"name": "id", "type": "int", "isPrimaryKey": true}]},
        {"id": "v", "kind": "entity-view", "title": "Open orders", "attributes": [{"name": "id", "type": "int"}]},
        {"id": "", "title": "no id"},
        {"id": "1", "title": "id of the layer", "attributes": [{"name": "  ", "type": "int"}]},
        {"id": "0", "title": "id of the root"}],
        "edges": [{"id": "ve", "kind": "entity-view-edge", "from": "t", "to": "v"},
                  {"id": "1", "from": "t", "to": "1", "startCard": 2, "endCard": 3},
                  {"id": "lost", "from": "t", "to": "missing"}, {"from": "0", "to": "t"}]})json";
    return {{QStringLiteral("HTML characters"), QJsonDocument::fromJson(html).object()},
            {QStringLiteral("views, ids the page uses, lines that cannot be drawn"),
             QJsonDocument::fromJson(views).object()}};
}

// Text as draw.io shows it: characters XML 1.0 cannot hold are not written, and HTML reads a carriage
// return as a line feed.
QString asShown(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) ||
               c.unicode() == 0xfffe || c.unicode() == 0xffff;
    });
    return text;
}

// Pages the codec must not take as sound: the check above has to see each fault.
const char* const kFaultyPages[] = {
    // A line to a cell that does not exist.
    R"(<mxfile><diagram id="p"><mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>
       <mxCell id="t" value="T" vertex="1" parent="1"><mxGeometry width="9" height="9" as="geometry"/></mxCell>
       <mxCell id="e" edge="1" parent="1" source="t" target="gone"><mxGeometry relative="1" as="geometry"/></mxCell>
       </root></mxGraphModel></diagram></mxfile>)",
    // Two cells with one id.
    R"(<mxfile><diagram id="p"><mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>
       <mxCell id="1" value="again" vertex="1" parent="1"/></root></mxGraphModel></diagram></mxfile>)",
    // Not well-formed.
    R"(<mxfile><diagram id="p"><mxGraphModel><root><mxCell id="0"/></root></diagram></mxfile>)",
};

// What the export must hold, read from the diagram it was made from.
struct Expected {
    QStringList titles;
    QList<QStringList> rows;      // per table, the name cell's text of each row
    QList<QPair<int, int>> edges; // table indices of each drawn line
    QStringList labels;
};

Expected expectedOf(const QJsonObject& diagram)
{
    Expected out;
    QHash<QString, int> indexById;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = v.toObject();
        const QString id = entity.value(QLatin1String("id")).toString();
        if (id.isEmpty())
            continue;
        const QString title = entity.value(QLatin1String("title")).toString().trimmed();
        indexById.insert(id, int(out.titles.size()));
        out.titles.append(asShown(title.isEmpty() ? id : title));
        QStringList rows;
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QString name = r.toObject().value(QLatin1String("name")).toString().trimmed();
            const QString type = r.toObject().value(QLatin1String("type")).toString().trimmed();
            if (!name.isEmpty())
                rows.append(asShown(type.isEmpty() ? name : name + QLatin1String(" : ") + type));
        }
        // A table without rows still shows one empty row.
        out.rows.append(rows.isEmpty() ? QStringList{QString()} : rows);
    }
    for (const QJsonValue& v : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject edge = v.toObject();
        const int from = indexById.value(edge.value(QLatin1String("from")).toString(), -1);
        const int to = indexById.value(edge.value(QLatin1String("to")).toString(), -1);
        if (from < 0 || to < 0 ||
            edge.value(QLatin1String("kind")).toString() == QLatin1String("entity-view-edge"))
            continue;
        out.edges.append({from, to});
        out.labels.append(asShown(edge.value(QLatin1String("label")).toString()));
    }
    return out;
}

} // namespace

void DrawioConformanceTest::initTestCase()
{
    const QString missing = conformance::missingPeer({QStringLiteral("mxgraph"), QStringLiteral("jsdom")});
    if (!missing.isEmpty())
        CONFORMANCE_SKIP_OR_FAIL(qPrintable(missing));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY(m_dir.isValid());

    for (const mermaid_test::Fixture& f : mermaid_test::fixtures())
        m_items.append({f.name, f.diagram()});
    for (const auto& [name, diagram] : drawioFixtures())
        m_items.append({name, diagram});
    // The sample schemas as the window exports them: imported, loaded into a scene, written.
    for (const sample_schemas::Sample& sample : sample_schemas::allSamples()) {
        QString error;
        const QJsonObject imported =
            mermaidFileToDiagramJson(sample_schemas::samplePath(sample.file), &error);
        QVERIFY2(!imported.isEmpty(), qPrintable(sample.file + ": " + error));
        m_items.append({QString::fromLatin1(sample.name), sample_schemas::throughScene(imported),
                        sample.tables, sample.relationships});
    }
    QStringList files;
    for (int i = 0; i < m_items.size(); ++i) {
        const QString xml = diagramJsonToDrawio(m_items.at(i).diagram);
        QVERIFY2(!xml.isEmpty(), qPrintable(m_items.at(i).name));
        files.append(m_dir.filePath(QStringLiteral("%1.drawio").arg(i)));
        QVERIFY(drawio_test::writeBytes(files.last(), xml.toUtf8()));
    }

    const int exportCount = int(files.size());
    for (const char* page : kFaultyPages) {
        files.append(m_dir.filePath(QStringLiteral("fault%1.drawio").arg(files.size() - exportCount)));
        QVERIFY(drawio_test::writeBytes(files.last(), QByteArray(page)));
    }

    // One process for every file: loading the library costs more than decoding.
    QProcess run;
    run.setWorkingDirectory(conformance::conformanceDir());
    run.start(node, QStringList{QStringLiteral("drawio-structure.mjs")} + files);
    QVERIFY(run.waitForStarted(30000));
    QVERIFY2(run.waitForFinished(180000), "mxGraph's codec did not finish");
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(run.readAllStandardOutput(), &parseError);
    QVERIFY2(doc.isArray(), qPrintable(parseError.errorString()));
    m_results = doc.array();
    QCOMPARE(m_results.size(), files.size());
    while (m_results.size() > exportCount) {
        m_faultResults.prepend(m_results.last());
        m_results.removeLast();
    }
}

void DrawioConformanceTest::exports_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_items.size(); ++i)
        QTest::newRow(qPrintable(m_items.at(i).name)) << i;
}

void DrawioConformanceTest::exports()
{
    QFETCH(int, index);
    const Item& item = m_items.at(index);
    const QJsonObject result = m_results.at(index).toObject();
    const QString file = result.value("file").toString();
    QVERIFY2(!result.contains("error"), qPrintable(result.value("error").toString() + " in " + file));
    const QJsonArray pages = result.value("pages").toArray();
    QCOMPARE(pages.size(), 1);
    const QJsonObject page = pages.at(0).toObject();
    QVERIFY2(!page.contains("error"), qPrintable(page.value("error").toString() + " in " + file));

    const QJsonArray vertices = page.value("vertices").toArray();
    const QJsonArray edges = page.value("edges").toArray();
    // Every cell written is in the decoded model: the root and the layer beside the vertices and edges.
    QCOMPARE(vertices.size() + edges.size() + 2, page.value("cells").toInt());

    QHash<QString, QJsonObject> byId;
    QStringList tableIds;
    QHash<QString, QStringList> childrenOf;
    for (const QJsonValue& v : vertices) {
        const QJsonObject vertex = v.toObject();
        QVERIFY2(!byId.contains(vertex.value("id").toString()), qPrintable(vertex.value("id").toString()));
        byId.insert(vertex.value("id").toString(), vertex);
        childrenOf[vertex.value("parent").toString()].append(vertex.value("id").toString());
    }
    tableIds = childrenOf.value(QStringLiteral("1"));
    const auto tableOf = [&](QString id) {
        while (byId.contains(id) && byId.value(id).value("parent").toString() != QLatin1String("1"))
            id = byId.value(id).value("parent").toString();
        return byId.contains(id) ? int(tableIds.indexOf(id)) : -1;
    };

    const Expected want = expectedOf(item.diagram);
    if (item.tables >= 0) {
        QCOMPARE(int(want.titles.size()), item.tables);
        QCOMPARE(int(want.edges.size()), item.relationships);
    }
    QStringList titles;
    for (const QString& id : std::as_const(tableIds)) {
        QVERIFY2(byId.value(id).value("style").toString().contains("shape=table;"), qPrintable(id));
        titles.append(byId.value(id).value("text").toString());
    }
    QCOMPARE(titles, want.titles);
    for (int t = 0; t < tableIds.size(); ++t) {
        const QStringList rowIds = childrenOf.value(tableIds.at(t));
        QStringList rows;
        for (const QString& rowId : rowIds) {
            QVERIFY2(byId.value(rowId).value("style").toString().startsWith("shape=tableRow;"),
                     qPrintable(rowId));
            // Each row holds its key cell, then its name cell.
            const QStringList cells = childrenOf.value(rowId);
            QCOMPARE(cells.size(), 2);
            rows.append(byId.value(cells.at(1)).value("text").toString());
        }
        QCOMPARE(rows, want.rows.at(t));
    }

    QCOMPARE(edges.size(), want.edges.size());
    for (int i = 0; i < edges.size(); ++i) {
        const QJsonObject edge = edges.at(i).toObject();
        const QString what = edge.value("id").toString() + " in " + file;
        QVERIFY2(!edge.value("source").isNull() && !edge.value("target").isNull(), qPrintable(what));
        QCOMPARE(edge.value("parent").toString(), QStringLiteral("1"));
        QVERIFY2(tableOf(edge.value("source").toString()) == want.edges.at(i).first, qPrintable(what));
        QVERIFY2(tableOf(edge.value("target").toString()) == want.edges.at(i).second, qPrintable(what));
        QCOMPARE(edge.value("text").toString(), want.labels.at(i));
    }
}

void DrawioConformanceTest::faultsAreSeen()
{
    QCOMPARE(m_faultResults.size(), qsizetype(std::size(kFaultyPages)));
    const QJsonObject dangling = m_faultResults.at(0).toObject().value("pages").toArray().at(0).toObject();
    QVERIFY(!dangling.contains("error"));
    QCOMPARE(dangling.value("edges").toArray().size(), 1);
    QVERIFY(dangling.value("edges").toArray().at(0).toObject().value("target").isNull());
    const QJsonObject duplicate = m_faultResults.at(1).toObject().value("pages").toArray().at(0).toObject();
    QVERIFY2(duplicate.contains("error"), qPrintable(QJsonDocument(duplicate).toJson()));
    QVERIFY(m_faultResults.at(2).toObject().contains("error"));
}

TESSVAR_TEST(DrawioConformanceTest)
#include "DrawioConformanceTest.moc"
