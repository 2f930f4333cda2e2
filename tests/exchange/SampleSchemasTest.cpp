#include "TestRegistry.h"

#include "SampleSchemas.h"

#include "dbimport/SchemaToDiagramJson.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"
#include "model/EntityBoxGeometry.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

// Public sample schemas, transcribed as a schema generator writes them (every relationship labelled with
// the child's foreign-key columns), through the Mermaid import, the Mermaid and draw.io round trips and
// the database import: the right rows linked, nothing lost, no box on another.
class SampleSchemasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void labelsLinkTheirColumns_data();
    void labelsLinkTheirColumns();
    void selfRelationshipNeverTakesThePrimaryKey_data();
    void selfRelationshipNeverTakesThePrimaryKey();
    void everyLineIsARelationship_data();
    void everyLineIsARelationship();
    void mermaidRoundTripKeepsEverything_data();
    void mermaidRoundTripKeepsEverything();
    void drawioRoundTripKeepsTablesAndLines_data();
    void drawioRoundTripKeepsTablesAndLines();
    void importedBoxesDoNotOverlap_data();
    void importedBoxesDoNotOverlap();
    void computedBoxIsTheDrawnBox_data();
    void computedBoxIsTheDrawnBox();
};

using namespace sample_schemas;

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The relationship lines of a sample, counted from its text alone.
int relationshipLines(const QString& text)
{
    static const QRegularExpression line(QStringLiteral("^\\s*\\w+\\s+\\S\\S(?:--|\\.\\.)\\S\\S\\s+\\w+\\s*:"),
                                         QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = line.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

void addSamples()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("relationships");
    for (const Sample& sample : allSamples())
        QTest::newRow(sample.name) << sample.file << sample.tables << sample.relationships;
}

// Each relationship as its pair of tables, sorted: the count per pair whatever the direction.
QStringList tablePairs(const QJsonObject& diagram)
{
    const QHash<QString, QJsonObject> byId = entitiesById(diagram);
    QStringList pairs;
    for (const QJsonValue& v : diagram.value("edges").toArray()) {
        QStringList ends{byId.value(v.toObject().value("from").toString()).value("title").toString(),
                         byId.value(v.toObject().value("to").toString()).value("title").toString()};
        ends.sort();
        pairs.append(ends.join(" - "));
    }
    pairs.sort();
    return pairs;
}

// Each table as its title and its rows (name, type, keys), in order; sorted by title.
QStringList tables(const QJsonObject& diagram, bool withForeignKeys = true)
{
    QStringList out;
    for (const QJsonValue& v : diagram.value("entities").toArray()) {
        const QJsonObject entity = v.toObject();
        QString text = entity.value("title").toString() + ":";
        for (const QJsonValue& r : entity.value("attributes").toArray()) {
            const QJsonObject row = r.toObject();
            text += " " + row.value("name").toString() + " " + row.value("type").toString();
            if (row.value("isPrimaryKey").toBool())
                text += " PK";
            if (withForeignKeys && row.value("isForeignKey").toBool())
                text += " FK";
            if (row.value("isUniqueKey").toBool())
                text += " UK";
            text += ";";
        }
        out.append(text);
    }
    out.sort();
    return out;
}

// Whether a table of `tables` has a row named PK, FK or UK in any case.
bool hasRowNamedLikeKeyMark(const QStringList& tables)
{
    static const QRegularExpression mark(QStringLiteral("[:;] (?:pk|fk|uk) "),
                                         QRegularExpression::CaseInsensitiveOption);
    return tables.join(QLatin1Char('\n')).contains(mark);
}

// `links` with each linked row's name as a Mermaid export writes it (an underscore before "fk" or "2B"):
// the rows a line links come back, under those names.
QStringList asMermaidNamesThem(QStringList links)
{
    for (QString& link : links) {
        const qsizetype open = link.lastIndexOf(QLatin1String(" ["));
        if (open < 0 || !link.endsWith(QLatin1Char(']')))
            continue;
        QStringList names =
            link.mid(open + 2, link.size() - open - 3).split(QLatin1String(", "), Qt::SkipEmptyParts);
        for (QString& name : names)
            name = mermaidAttributeName(name);
        link = link.left(open + 2) + names.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    links.sort();
    return links;
}

// A schema JSON as the inspection script writes it, made from an imported diagram: its tables, columns,
// primary keys and one named foreign key per relationship.
QJsonObject schemaOf(const QJsonObject& diagram)
{
    const QHash<QString, QJsonObject> byId = entitiesById(diagram);
    QJsonArray tableArray;
    QJsonArray constraints;
    for (const QJsonValue& v : diagram.value("entities").toArray()) {
        const QJsonObject entity = v.toObject();
        const QString name = entity.value("title").toString();
        QJsonArray columns;
        QJsonArray primary;
        for (const QJsonValue& r : entity.value("attributes").toArray()) {
            const QJsonObject row = r.toObject();
            columns.append(QJsonObject{{"name", row.value("name")}, {"type", row.value("type")}});
            if (row.value("isPrimaryKey").toBool())
                primary.append(row.value("name"));
        }
        tableArray.append(QJsonObject{{"name", name}, {"columns", columns}});
        constraints.append(QJsonObject{{"type", "PRIMARY KEY"}, {"table", name}, {"columns", primary}});
    }
    int n = 0;
    for (const QJsonValue& v : diagram.value("edges").toArray()) {
        const QJsonObject edge = v.toObject();
        const QJsonObject to = byId.value(edge.value("to").toString());
        constraints.append(QJsonObject{{"type", "FOREIGN KEY"},
                                       {"name", QStringLiteral("fk_%1").arg(++n)},
                                       {"table", to.value("title")},
                                       {"ref_table", byId.value(edge.value("from").toString()).value("title")},
                                       {"columns", QJsonArray::fromStringList(linkedRows(to, edge.value("id").toString()))}});
    }
    return QJsonObject{{"meta", QJsonObject{{"dialect", "postgresql"}}}, {"tables", tableArray}, {"constraints", constraints}};
}

// Pairs of entity boxes that overlap in the scene, by title.
QStringList overlaps(ERScene& scene)
{
    QList<EntityItem*> items;
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            items.append(static_cast<EntityItem*>(item));
    }
    QStringList out;
    for (int i = 0; i < items.size(); ++i) {
        const QRectF a = items.at(i)->mapRectToScene(items.at(i)->rect());
        for (int j = i + 1; j < items.size(); ++j) {
            if (a.intersects(items.at(j)->mapRectToScene(items.at(j)->rect())))
                out.append(items.at(i)->title() + " / " + items.at(j)->title());
        }
    }
    return out;
}

} // namespace

void SampleSchemasTest::initTestCase()
{
    // Quiet the scene's per-item log lines: these diagrams are large.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void SampleSchemasTest::labelsLinkTheirColumns_data()
{
    addSamples();
}

void SampleSchemasTest::labelsLinkTheirColumns()
{
    QFETCH(QString, file);
    QFETCH(int, tables);
    QFETCH(int, relationships);
    QString error;
    const QJsonObject diagram = mermaidFileToDiagramJson(samplePath(file), &error);
    QVERIFY2(!diagram.isEmpty(), qPrintable(error));
    QCOMPARE(diagram.value("entities").toArray().size(), tables);
    QCOMPARE(relationshipLines(readText(samplePath(file))), relationships);
    QCOMPARE(diagram.value("edges").toArray().size(), relationships);

    const QHash<QString, QJsonObject> byId = entitiesById(diagram);
    QSet<QString> edgeIds;
    for (const QJsonValue& v : diagram.value("edges").toArray()) {
        const QJsonObject edge = v.toObject();
        edgeIds.insert(edge.value("id").toString());
        const QJsonObject child = byId.value(edge.value("to").toString());
        QStringList named = edge.value("label").toString().split(',');
        for (QString& name : named)
            name = name.trimmed();
        const QStringList linked = linkedRows(child, edge.value("id").toString());
        // A verb names no column: the import guesses the rows then, and takes at least one.
        QStringList rows;
        for (const QJsonValue& r : child.value("attributes").toArray())
            rows << r.toObject().value("name").toString();
        if (std::none_of(named.cbegin(), named.cend(),
                         [&](const QString& name) { return rows.contains(name); })) {
            QVERIFY2(!linked.isEmpty(),
                     qPrintable(child.value("title").toString() + ": no row for the label " +
                                edge.value("label").toString()));
            continue;
        }
        QVERIFY2(linked == named, qPrintable(child.value("title").toString() + ": [" + linked.join(", ") +
                                              "] for the label " + edge.value("label").toString()));
    }
    // No row points at an edge that does not exist, and every linked row is a foreign key.
    for (const QJsonObject& entity : byId) {
        for (const QJsonValue& r : entity.value("attributes").toArray()) {
            const QString id = r.toObject().value("fkEdgeId").toString();
            if (id.isEmpty())
                continue;
            QVERIFY(edgeIds.contains(id));
            QVERIFY(r.toObject().value("isForeignKey").toBool());
        }
    }
}

void SampleSchemasTest::selfRelationshipNeverTakesThePrimaryKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("linked");
    const QString employee = QStringLiteral(
        "erDiagram\n Employee {\n  INTEGER EmployeeId PK\n  NVARCHAR(20) LastName\n  INTEGER ReportsTo FK\n }\n");
    QTest::newRow("labelled with the column") << employee + " Employee |o..o{ Employee : \"ReportsTo\"\n"
                                              << "ReportsTo";
    QTest::newRow("label names no column") << employee + " Employee |o..o{ Employee : \"reports to\"\n"
                                           << "ReportsTo";
    QTest::newRow("no label") << employee + " Employee |o..o{ Employee : \"\"\n" << "ReportsTo";
    QTest::newRow("only the key would match")
        << "erDiagram\n Employee {\n  INTEGER EmployeeId PK\n  NVARCHAR(20) LastName\n }\n Employee ||--o{ Employee : x\n"
        << "";
    QTest::newRow("first row is the key by default")
        << "erDiagram\n Employee {\n  INTEGER EmployeeId\n  INTEGER Boss FK\n }\n Employee ||--o{ Employee : x\n"
        << "Boss";
    // Between two tables the stem still finds the parent's key name.
    QTest::newRow("other parent still matched by stem")
        << "erDiagram\n Employee {\n  INTEGER EmployeeId PK\n }\n Customer {\n  INTEGER CustomerId PK\n"
           "  INTEGER EmployeeId\n }\n Employee ||--o{ Customer : \"\"\n"
        << "EmployeeId";
}

void SampleSchemasTest::selfRelationshipNeverTakesThePrimaryKey()
{
    QFETCH(QString, text);
    QFETCH(QString, linked);
    QString error;
    const QJsonObject diagram = mermaidTextToDiagramJson(text, &error);
    QVERIFY2(!diagram.isEmpty(), qPrintable(error));
    const QJsonObject edge = diagram.value("edges").toArray().at(0).toObject();
    const QJsonObject child = entitiesById(diagram).value(edge.value("to").toString());
    QCOMPARE(linkedRows(child, edge.value("id").toString()).join(", "), linked);
    if (edge.value("from") == edge.value("to")) {
        for (const QJsonValue& r : child.value("attributes").toArray())
            QVERIFY(!(r.toObject().value("isPrimaryKey").toBool() && r.toObject().value("isForeignKey").toBool()));
    }

    // The sample's own self-relationship, its labels taken away: the stem of Employee must not take
    // EmployeeId.
    const QJsonObject music = mermaidTextToDiagramJson(relabelledSample("music-store.mmd", "\"\""), &error);
    for (const QJsonValue& v : music.value("edges").toArray()) {
        const QJsonObject e = v.toObject();
        if (e.value("from") != e.value("to"))
            continue;
        const QJsonObject self = entitiesById(music).value(e.value("to").toString());
        QCOMPARE(linkedRows(self, e.value("id").toString()), QStringList{"ReportsTo"});
    }
}

void SampleSchemasTest::everyLineIsARelationship_data()
{
    addRelabelledRows(allSamples());
}

// Real files label their lines with a verb or with nothing, and Mermaid draws every line: two keys between
// one pair of tables are two relationships, and each takes a foreign-key row of its own.
void SampleSchemasTest::everyLineIsARelationship()
{
    QFETCH(QString, file);
    QFETCH(int, relationships);
    QFETCH(QString, label);
    QString error;
    const QJsonObject diagram = mermaidTextToDiagramJson(relabelledSample(file, label), &error);
    QVERIFY2(!diagram.isEmpty(), qPrintable(error));
    QCOMPARE(diagram.value("edges").toArray().size(), relationships);
    QCOMPARE(tablePairs(diagram), tablePairs(mermaidFileToDiagramJson(samplePath(file), nullptr)));

    QCOMPARE(parallelLinesSharingRows(diagram), QStringList());
}

void SampleSchemasTest::mermaidRoundTripKeepsEverything_data()
{
    addSamples();
}

void SampleSchemasTest::mermaidRoundTripKeepsEverything()
{
    QFETCH(QString, file);
    QString error;
    // Neither the sample nor our export of it has a line that the reader skips.
    QString notice;
    const QJsonObject first = mermaidFileToDiagramJson(samplePath(file), &error, &notice);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    QCOMPARE(notice, QString());
    const QJsonObject scene = throughScene(first);
    QVERIFY(!scene.isEmpty());
    const QString text = diagramJsonToMermaid(scene);
    const QJsonObject second = mermaidTextToDiagramJson(text, &error, &notice);
    QVERIFY2(!second.isEmpty(), qPrintable(error));
    QCOMPARE(notice, QString());

    // The export writes a row name that begins with a digit (2B) with an underscore in front, since
    // Mermaid's grammar takes no such name; the import reads it back so, and the name is lost.
    const QStringList written = tables(first);
    if (written.join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral(R"([:;] \d)"))))
        QEXPECT_FAIL("", "a row name that begins with a digit comes back with an underscore", Continue);
    // So does a row named like a key mark (a bookmark's fk); its line links it under that name.
    if (hasRowNamedLikeKeyMark(written))
        QEXPECT_FAIL("", "a row named like a key mark comes back with an underscore", Continue);
    QCOMPARE(tables(second), written);
    QCOMPARE(tablePairs(second), tablePairs(first));
    QCOMPARE(relationshipLinks(second), asMermaidNamesThem(relationshipLinks(first)));
    // Types such as DECIMAL(15,2) come back exactly.
    QVERIFY(!text.contains("DECIMAL(152)") && !text.contains("NUMERIC(102)") && !text.contains("DECIMAL(42)"));
}

void SampleSchemasTest::drawioRoundTripKeepsTablesAndLines_data()
{
    addSamples();
}

void SampleSchemasTest::drawioRoundTripKeepsTablesAndLines()
{
    QFETCH(QString, file);
    QString error;
    const QJsonObject first = mermaidFileToDiagramJson(samplePath(file), &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    const QString xml = diagramJsonToDrawio(throughScene(first));
    QVERIFY(!xml.isEmpty());
    const QJsonObject second = drawioBytesToDiagramJson(xml.toUtf8(), &error);
    QVERIFY2(!second.isEmpty(), qPrintable(error));

    // draw.io keeps titles, rows with their types and keys, each line between its two tables, and the
    // foreign-key rows of each line: the export draws a line onto the child's row.
    QCOMPARE(tables(second), tables(first));
    QCOMPARE(tablePairs(second), tablePairs(first));
    QCOMPARE(linkedRowCount(second), linkedRowCount(first));
    QCOMPARE(relationshipLinks(second), relationshipLinks(first));

    // A Mermaid export of the result labels each line with those rows, and its import keeps every line.
    const QJsonObject third = mermaidTextToDiagramJson(diagramJsonToMermaid(throughScene(second)), &error);
    QVERIFY2(!third.isEmpty(), qPrintable(error));
    QCOMPARE(relationshipLinks(third), asMermaidNamesThem(relationshipLinks(first)));
}

void SampleSchemasTest::importedBoxesDoNotOverlap_data()
{
    addSamples();
}

void SampleSchemasTest::importedBoxesDoNotOverlap()
{
    QFETCH(QString, file);
    QString error;
    const QJsonObject mermaid = mermaidFileToDiagramJson(samplePath(file), &error);
    QVERIFY2(!mermaid.isEmpty(), qPrintable(error));
    {
        ERScene scene;
        QVERIFY(scene.loadFromJson(mermaid));
        QCOMPARE(overlaps(scene), QStringList());
    }
    const QJsonObject schema = schemaToDiagramJson(schemaOf(mermaid));
    QCOMPARE(schema.value("entities").toArray().size(), mermaid.value("entities").toArray().size());
    QCOMPARE(tablePairs(schema), tablePairs(mermaid));
    {
        ERScene scene;
        QVERIFY(scene.loadFromJson(schema));
        QCOMPARE(overlaps(scene), QStringList());
    }
}

void SampleSchemasTest::computedBoxIsTheDrawnBox_data()
{
    addSamples();
}

void SampleSchemasTest::computedBoxIsTheDrawnBox()
{
    QFETCH(QString, file);
    const QJsonObject diagram = mermaidFileToDiagramJson(samplePath(file), nullptr);
    QHash<QString, QSizeF> computed;
    for (const QJsonValue& v : diagram.value("entities").toArray())
        computed.insert(v.toObject().value("id").toString(), entityBoxSizeOfJson(v.toObject()));
    ERScene scene;
    QVERIFY(scene.loadFromJson(diagram));
    int seen = 0;
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() != EntityItem::Type)
            continue;
        auto* entity = static_cast<EntityItem*>(item);
        const QSizeF want = computed.value(entity->id());
        QVERIFY2(qAbs(entity->rect().width() - want.width()) < 0.5 && qAbs(entity->rect().height() - want.height()) < 0.5,
                 qPrintable(QStringLiteral("%1: drawn %2 x %3, computed %4 x %5")
                                .arg(entity->title())
                                .arg(entity->rect().width())
                                .arg(entity->rect().height())
                                .arg(want.width())
                                .arg(want.height())));
        ++seen;
    }
    QCOMPARE(seen, computed.size());
}

TESSVAR_TEST(SampleSchemasTest)
#include "SampleSchemasTest.moc"
