/*
 * Feeds ProjectItem damaged project documents and checks that the valid parts are still read.
 * document() puts each row's hostile models, diagram entries and project-level data beside the one
 * model of validModel(), so a single test body can look for the same ids after every load. That
 * body also writes the project and reads it again to show that the written form is stable. A
 * second pair of methods gives roots that are no project at all and checks that they are refused
 * without touching what was loaded before.
 */
#include "ModelTestSupport.h"
#include "TestRegistry.h"

#include "model/ColumnItem.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"

#include <QJsonArray>
#include <QSet>
#include <QtTest>

#include <limits>

namespace {

// One valid model "m" with table "t" (column "c") and diagram "d" whose stored scene holds one entity;
// every case adds its hostile parts to this, and none of it may be lost.
QJsonObject validModel()
{
    const QJsonObject column{{"id", "c"}, {"name", "id"}, {"dataType", "INT"}};
    const QJsonObject table{{"id", "t"}, {"name", "orders"}, {"columns", QJsonArray{column}}};
    return QJsonObject{{"id", "m"},
                       {"name", "Sales"},
                       {"tables", QJsonArray{table}},
                       {"diagrams", QJsonArray{QJsonObject{{"id", "d"}, {"name", "Main"}}}}};
}

// Builds a whole project root. Extra models follow the valid one and extra entries follow the
// entry for "d". The keys of extraData are inserted last, so one that is already there, such as
// "name", would be replaced. An extraEntries that is not an array adds nothing, because toArray()
// then gives an empty array.
QJsonObject document(const QJsonArray& extraModels, const QJsonValue& extraEntries,
                     const QJsonObject& extraData = {})
{
    QJsonArray models{validModel()};
    for (const QJsonValue& model : extraModels)
        models.append(model);
    QJsonObject data{{"id", "p"}, {"name", "Project"}, {"models", models}};
    for (auto it = extraData.begin(); it != extraData.end(); ++it)
        data.insert(it.key(), it.value());
    QJsonArray entries{QJsonObject{{"id", "d"}, {"entities", QJsonArray{QJsonObject{{"id", "t"}}}}}};
    for (const QJsonValue& entry : extraEntries.toArray())
        entries.append(entry);
    return QJsonObject{{"version", "2.0"}, {"type", "vorta-project"}, {"data", data}, {"diagrams", entries}};
}

} // namespace

// Project files as a careless tool or a hostile person might write them: the reader neither crashes
// nor hangs, and keeps everything in them that is valid.
class HostileProjectTest : public QObject {
    Q_OBJECT

private slots:
    void readerKeepsWhatIsValid_data()
    {
        QTest::addColumn<QJsonObject>("root");
        // JSON text has no infinity, so this value can be tested only because the rows are built
        // in memory and not parsed.
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("nothing hostile") << document({}, QJsonArray{});
        QTest::newRow("model elements of every type")
            << document(QJsonArray{1, "model", QJsonValue(), QJsonArray{}}, QJsonArray{});
        QTest::newRow("model fields of the wrong types")
            << document(QJsonArray{QJsonObject{{"id", 5}, {"name", QJsonArray{}}, {"tables", "t"},
                                               {"diagrams", QJsonObject{}}, {"dialect", 3}}},
                        QJsonArray{});
        QTest::newRow("table and column fields of the wrong types")
            << document(QJsonArray{QJsonObject{
                            {"id", "m2"},
                            {"tables", QJsonArray{QJsonObject{{"id", "t2"}, {"columns", QJsonArray{5, "c"}}},
                                                  QJsonObject{{"columns", QJsonArray{QJsonObject{
                                                                  {"length", inf}, {"precision", "x"},
                                                                  {"scale", 1e300}}}}}}}}},
                        QJsonArray{});
        QTest::newRow("diagram entries of every type")
            << document({}, QJsonArray{5, "d", QJsonValue(), QJsonObject{{"id", 7}}, QJsonObject{{"id", ""}}});
        QTest::newRow("diagram entry for an unknown id")
            << document({}, QJsonArray{QJsonObject{{"id", "stray"}, {"name", 5}}});
        // Both models list diagram "d", and the document holds two entries for it. The second
        // entry has no entities, yet the test body still wants the one stored entity, so it must
        // not overwrite the first.
        QTest::newRow("a second model listing the same diagram id")
            << document(QJsonArray{QJsonObject{{"id", "m2"}, {"name", "Copy"},
                                               {"diagrams", QJsonArray{QJsonObject{{"id", "d"}}}}}},
                        QJsonArray{QJsonObject{{"id", "d"}}});
        QTest::newRow("project-level arrays of the wrong types")
            << document({}, QJsonArray{}, QJsonObject{{"mappings", "x"}, {"documents", QJsonArray{1, 2}}});
    }

    void readerKeepsWhatIsValid()
    {
        QFETCH(QJsonObject, root);
        ProjectItem project;
        // Loading must report success even when parts of the document are unusable.
        QVERIFY(project.loadDocument(root));
        QCOMPARE(project.id(), QStringLiteral("p"));
        ModelItem* model = project.model(QStringLiteral("m"));
        QVERIFY(model);
        QCOMPARE(model->name(), QStringLiteral("Sales"));
        TableItem* table = model->table(QStringLiteral("t"));
        QVERIFY(table);
        // The lookup goes by name, which is "id" for this column; its id is "c".
        QVERIFY(table->columnByName(QStringLiteral("id")));
        DiagramItem* diagram = model->diagram(QStringLiteral("d"));
        QVERIFY(diagram);
        QCOMPARE(diagram->name(), QStringLiteral("Main"));
        QCOMPARE(diagram->sceneData().value("entities").toArray().size(), 1);

        // Written again: every diagram id once, and reading that gives the same file.
        const QJsonObject written = project.toDocument();
        QSet<QString> ids;
        // The set swallows repeated ids, so the two sizes agree only if no id is written twice.
        for (const QJsonValue& entry : written.value("diagrams").toArray())
            ids.insert(entry.toObject().value("id").toString());
        QCOMPARE(ids.size(), written.value("diagrams").toArray().size());
        ProjectItem again;
        QVERIFY(again.loadDocument(written));
        // The first writing may tidy up the input, so the comparison is with written and not with
        // root.
        QCOMPARE(again.toDocument(), written);
    }

    void notAProjectChangesNothing_data()
    {
        QTest::addColumn<QJsonObject>("root");
        QTest::newRow("empty") << QJsonObject{};
        QTest::newRow("type of the wrong type") << QJsonObject{{"type", 5}, {"data", QJsonObject{}}};
        QTest::newRow("no data") << QJsonObject{{"type", "vorta-project"}};
    }

    void notAProjectChangesNothing()
    {
        QFETCH(QJsonObject, root);
        ProjectItem project;
        // A valid project is loaded first, so that model "m" can show whether the refused load
        // left the old contents in place.
        QVERIFY(project.loadDocument(document({}, QJsonArray{})));
        QVERIFY(!project.loadDocument(root));
        QVERIFY(project.model(QStringLiteral("m")));
    }
};

TESSVAR_TEST(HostileProjectTest)
#include "HostileProjectTest.moc"
