#include "ModelTestSupport.h"
#include "TestRegistry.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DiagramItem.h"
#include "model/IndexItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QtTest>

namespace {

// A project file with every kind of object, written as the writer writes it: every key present,
// id-keyed arrays ordered by id ignoring case, "diagrams" by model name and then diagram name.
const char* const kFullProject = R"j({
  "version": "2.0",
  "type": "vorta-project",
  "data": {
    "id": "p-0001",
    "name": "Warehouse",
    "models": [
      {
        "id": "m-a", "name": "Sales", "dialect": "PostgreSQL", "description": "live system",
        "tables": [
          {
            "id": "t-1", "name": "customers", "schema": "public", "comment": "people who buy",
            "properties": {"fillfactor": "70", "tablespace": "fast", "legacy": 3},
            "columns": [
              {"id": "c-1", "name": "id", "dataType": "BIGINT", "nullable": false, "comment": "",
               "defaultValue": "", "personal": false, "sensible": false, "classification": "",
               "classifications": []},
              {"id": "c-2", "name": "email", "dataType": "VARCHAR", "nullable": true, "comment": "login",
               "defaultValue": "none", "personal": true, "sensible": true, "classification": "PII",
               "length": 320,
               "classifications": [
                 {"id": "k-1", "name": "PII", "regulation": "GDPR", "description": "contact data"},
                 {"id": "k-2", "name": "Contact", "regulation": "", "description": ""}]},
              {"id": "c-3", "name": "credit", "dataType": "NUMERIC", "nullable": true, "comment": "",
               "defaultValue": "0", "personal": false, "sensible": false, "classification": "",
               "precision": 12, "scale": 0, "classifications": []}
            ],
            "constraints": [
              {"id": "k-pk", "name": "customers_pk", "type": "primaryKey", "columns": ["c-1"],
               "referencedTableId": "", "referencedColumns": [], "expression": "", "description": ""},
              {"id": "k-uq", "name": "customers_email", "type": "unique", "columns": ["c-2"],
               "referencedTableId": "", "referencedColumns": [], "expression": "", "description": "one login"},
              {"id": "k-ck", "name": "credit_positive", "type": "check", "columns": ["c-3"],
               "referencedTableId": "", "referencedColumns": [], "expression": "credit >= 0", "description": ""}
            ],
            "indexes": [
              {"id": "i-1", "name": "customers_email_idx", "unique": true, "columns": ["c-2"], "description": ""},
              {"id": "i-2", "name": "customers_mixed", "unique": false, "columns": ["c-3", "c-2"],
               "description": "report"}
            ]
          },
          {
            "id": "T-2", "name": "orders", "schema": "public", "comment": "",
            "properties": {},
            "columns": [
              {"id": "c-10", "name": "id", "dataType": "BIGINT", "nullable": false, "comment": "",
               "defaultValue": "", "personal": false, "sensible": false, "classification": "",
               "classifications": []},
              {"id": "c-11", "name": "customer_id", "dataType": "BIGINT", "nullable": false, "comment": "",
               "defaultValue": "", "personal": false, "sensible": false, "classification": "",
               "classifications": []},
              {"id": "c-12", "name": "placed", "dataType": "TIMESTAMP(6) WITH TIME ZONE", "nullable": true,
               "comment": "", "defaultValue": "now()", "personal": false, "sensible": false,
               "classification": "", "classifications": []}
            ],
            "constraints": [
              {"id": "k-fk", "name": "orders_customer", "type": "foreignKey", "columns": ["c-11"],
               "referencedTableId": "t-1", "referencedColumns": ["c-1"], "expression": "", "description": ""}
            ],
            "indexes": []
          }
        ],
        "views": [
          {"id": "v-1", "name": "big_customers", "schema": "public",
           "definition": "SELECT * FROM customers WHERE credit > 1000", "comment": "for sales"}
        ],
        "relationships": [
          {"id": "r-1", "name": "", "description": "each order has a customer", "constraintId": "k-fk",
           "fromTableId": "t-1", "toTableId": "T-2"}
        ],
        "sequences": [
          {"id": "s-1", "name": "orders_seq", "tableId": "T-2", "columnId": "c-10",
           "startValue": 9007199254740993, "increment": -3, "minValue": "-100", "maxValue": "",
           "cycle": true, "comment": "exact beyond 2^53"}
        ],
        "diagrams": [
          {"id": "d-1", "name": "Overview", "modelId": "m-a"},
          {"id": "d-2", "name": "Billing", "modelId": "m-a"}
        ],
        "mappings": [
          {"id": "x-1", "name": "email copy", "sourceModelId": "m-a", "sourceTableId": "t-1",
           "sourceColumnId": "c-2", "targetModelId": "M-b", "targetTableId": "t-9", "targetColumnId": "c-90",
           "description": "nightly"}
        ],
        "documents": [
          {"id": "doc-1", "fileName": "schema.pdf", "fileType": "pdf", "description": "printed"}
        ]
      },
      {
        "id": "M-b", "name": "Archive", "dialect": "sqlite", "description": "",
        "tables": [
          {"id": "t-9", "name": "old_customers", "schema": "", "comment": "", "properties": {},
           "columns": [
             {"id": "c-90", "name": "email", "dataType": "TEXT", "nullable": true, "comment": "",
              "defaultValue": "", "personal": true, "sensible": false, "classification": "",
              "classifications": []}],
           "constraints": [], "indexes": []}
        ],
        "views": [], "relationships": [], "sequences": [],
        "diagrams": [{"id": "d-3", "name": "Old", "modelId": "M-b"}],
        "mappings": [], "documents": []
      }
    ],
    "mappings": [
      {"id": "x-9", "name": "archive lineage", "sourceModelId": "m-a", "sourceTableId": "t-1",
       "sourceColumnId": "c-2", "targetModelId": "M-b", "targetTableId": "t-9", "targetColumnId": "c-90",
       "description": ""}
    ],
    "documents": [
      {"id": "doc-9", "fileName": "README.md", "fileType": "markdown", "description": "project notes"}
    ]
  },
  "diagrams": [
    {"id": "d-3"},
    {"id": "d-2", "dialect": "PostgreSQL", "entities": [], "edges": []},
    {"id": "d-1", "dialect": "PostgreSQL",
     "entities": [{"id": "t-1", "name": "customers", "x": 10.5, "y": -20}, {"id": "T-2", "name": "orders"}],
     "edges": [{"id": "r-1", "from": "t-1", "to": "T-2"}], "texts": [{"text": "\u00c4rger \u2192 ok"}]}
  ]
})j";

// QJsonObject keeps its keys sorted, so equal documents give equal bytes whatever order the keys
// were inserted in. Array order does show in the text, which is what lets the byte comparisons
// catch a wrong sort.
QByteArray documentText(const ProjectItem& project)
{
    return QJsonDocument(project.toDocument()).toJson(QJsonDocument::Indented);
}

// Both arguments are spliced in as raw JSON, so each must be a complete value, for example
// {"models":[]} and []. A slip in either one makes jsonObject return an empty object, and the
// caller's check on loadDocument then fails.
QJsonObject projectDocument(const QByteArray& data, const QByteArray& diagrams)
{
    return jsonObject(R"j({"version":"2.0","type":"vorta-project","data":)j" + data + R"j(,"diagrams":)j" +
                      diagrams + "}");
}

} // namespace

// Qt Test runs the private slots as test functions, so a helper belongs outside this section or in
// the unnamed namespace above.
class ProjectFileTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture's ids are chosen to expose a wrong sort. "m-a" comes before "M-b" and "t-1"
    // before "T-2" only when case is ignored, since a plain comparison puts "M" (77) ahead of "m"
    // (109). Its "diagrams" run d-3, d-2, d-1 because Archive precedes Sales, and within Sales
    // Billing precedes Overview.
    void fullProjectRoundTripsToSameBytes()
    {
        const QJsonObject fixture = jsonObject(kFullProject);
        // jsonObject hides parse errors behind an empty object, so a typo in the fixture is
        // reported here by name instead of as a puzzling load failure.
        QVERIFY2(!fixture.isEmpty(), "fixture is not valid JSON");

        ProjectItem first;
        QVERIFY(first.loadDocument(fixture));
        const QByteArray written = documentText(first);
        // Nothing lost or added: the file is the fixture itself, in the writer's form.
        QCOMPARE(written, QJsonDocument(fixture).toJson(QJsonDocument::Indented));

        // The second load starts from the written text rather than from the fixture object, so the
        // output also has to survive being parsed again.
        ProjectItem second;
        QVERIFY(second.loadDocument(QJsonDocument::fromJson(written).object()));
        QCOMPARE(documentText(second), written);
        // The value is 2^53 + 1, which a double cannot hold and would round to 9007199254740992.
        // Rounding while parsing would change both sides of the first comparison alike, so the
        // digits are looked for in the text itself.
        QVERIFY(written.contains("9007199254740993"));
    }

    // The byte comparison would also pass if the items merely carried the raw JSON along. Here the
    // same fixture is read through the typed accessors, to show that values reach the right
    // fields.
    void fullProjectReadsIntoObjects()
    {
        ProjectItem project;
        QVERIFY(project.loadDocument(jsonObject(kFullProject)));
        QCOMPARE(project.id(), QStringLiteral("p-0001"));
        QCOMPARE(project.name(), QStringLiteral("Warehouse"));
        const QList<ModelItem*> models = project.models();
        QCOMPARE(models.size(), 2);
        // models() is ordered by name, unlike the file's array, which is ordered by id: Archive
        // comes first here although "m-a" (Sales) is first in the file.
        QCOMPARE(models.first()->name(), QStringLiteral("Archive"));
        ModelItem* sales = project.model(QStringLiteral("m-a"));
        QVERIFY(sales);
        // Diagrams are listed by name too, so Billing (d-2) comes before Overview (d-1).
        QCOMPARE(sales->diagrams().first()->name(), QStringLiteral("Billing"));

        TableItem* customers = sales->table(QStringLiteral("t-1"));
        // Two rules at once: the name lookup ignores case, as the column is stored as "email", and
        // displayType joins the separate dataType VARCHAR and length 320.
        QCOMPARE(customers->columnByName(QStringLiteral("EMAIL"))->displayType(),
                 QStringLiteral("VARCHAR(320)"));
        QCOMPARE(customers->property(QStringLiteral("fillfactor")), QStringLiteral("70"));
        ConstraintItem* fk =
            sales->table(QStringLiteral("T-2"))->constraintByType(ConstraintItem::ForeignKey);
        QCOMPARE(fk->referencedColumns(), QStringList{"c-1"});
        QCOMPARE(sales->relationship(QStringLiteral("r-1"))->constraintId(), fk->id());

        DiagramItem* overview = project.findDiagram(QStringLiteral("d-1"));
        QVERIFY(overview);
        QVERIFY(!overview->sceneData().contains("id"));
        QCOMPARE(overview->sceneData().value("entities").toArray().size(), 2);
        // The entry for d-3 holds nothing but its id, so nothing remains once that is taken out.
        QVERIFY(project.findDiagram(QStringLiteral("d-3"))->sceneData().isEmpty());
        QCOMPARE(project.mappings().first()->targetColumnId(), QStringLiteral("c-90"));
    }

    // Covers items made through the setters, whose ids are generated rather than read. Models and
    // diagrams are added out of name order, so the writer has to sort them.
    void builtProjectRoundTripsToSameBytes()
    {
        ProjectItem project;
        project.setName(QStringLiteral("Built"));
        for (const QString& name : {QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")}) {
            ModelItem* model = project.addModel();
            model->setName(name);
            model->setDialect(QStringLiteral("MySQL"));
            TableItem* table = model->addTable();
            table->setName(name + QStringLiteral("_t"));
            table->setProperty(QStringLiteral("engine"), QStringLiteral("InnoDB"));
            ColumnItem* column = table->addColumn();
            column->setName(QStringLiteral("id"));
            column->setDataType(QStringLiteral("DECIMAL(18,4)"));
            IndexItem* index = table->addIndex();
            // Indexes and constraints refer to columns by id, not by name, so the copy must keep
            // the generated column ids for these lists to match.
            index->setColumns({column->id()});
            ConstraintItem* pk = table->addConstraint();
            pk->setType(ConstraintItem::PrimaryKey);
            pk->setColumns({column->id()});
            model->addView()->setName(QStringLiteral("v"));
            RelationshipItem* relationship = model->addRelationship();
            // Both ends are the same table, so a relationship from a table to itself has to
            // survive the round trip as well.
            relationship->setFromTableId(table->id());
            relationship->setToTableId(table->id());
            model->addMapping()->setName(QStringLiteral("m"));
            // Sorted by name these become one, three, two. Every model uses the same three names,
            // so sorting on the diagram name alone would mix the models and fail the order check
            // below.
            for (const char* diagramName : {"two", "one", "three"}) {
                DiagramItem* diagram = model->addDiagram();
                diagram->setName(QString::fromLatin1(diagramName));
                diagram->setSceneData(jsonObject(R"j({"entities":[{"id":"e"}],"dialect":"MySQL"})j"));
            }
        }
        project.addMapping()->setName(QStringLiteral("cross"));

        const QByteArray written = documentText(project);
        ProjectItem copy;
        QVERIFY(copy.loadDocument(QJsonDocument::fromJson(written).object()));
        QCOMPARE(documentText(copy), written);
        QCOMPARE(documentText(project), written); // writing twice gives the same file

        // "diagrams" follows model names, then diagram names.
        QStringList order;
        // The expected order is taken from the accessors, because the ids are generated and differ
        // on each run.
        for (const ModelItem* model : project.models()) {
            for (const DiagramItem* diagram : model->diagrams())
                order.append(diagram->id());
        }
        QStringList writtenOrder;
        for (const QJsonValue& entry : project.toDocument().value("diagrams").toArray())
            writtenOrder.append(entry.toObject().value("id").toString());
        QCOMPARE(writtenOrder, order);
        // Both id lists come from the same project and could agree on a wrong order. Zeta was
        // added first, so finding Alpha here shows that the shared order really is by name.
        QCOMPARE(project.models().first()->name(), QStringLiteral("Alpha"));
    }

    // The rows fix the rule: "type" must be exactly the string "vorta-project", case included, and
    // the key "data" must be present. The value under "data" plays no part, so null and an array
    // are accepted.
    void isProjectDocument_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("isProject");
        QTest::newRow("type and data") << QByteArray(R"j({"type":"vorta-project","data":{}})j") << true;
        QTest::newRow("data null") << QByteArray(R"j({"type":"vorta-project","data":null})j") << true;
        QTest::newRow("data of another type")
            << QByteArray(R"j({"type":"vorta-project","data":[]})j") << true;
        QTest::newRow("no data") << QByteArray(R"j({"type":"vorta-project","diagrams":[]})j") << false;
        QTest::newRow("type case differs") << QByteArray(R"j({"type":"Vorta-Project","data":{}})j") << false;
        QTest::newRow("type not a string") << QByteArray(R"j({"type":1,"data":{}})j") << false;
        QTest::newRow("bare diagram") << QByteArray(R"j({"entities":[],"edges":[]})j") << false;
    }

    // Each row is checked twice, by the static test and by loadDocument, which must accept and
    // refuse the same documents.
    void isProjectDocument()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, isProject);
        QCOMPARE(ProjectItem::isProjectDocument(jsonObject(json)), isProject);
        ProjectItem project;
        const QString id = project.id();
        ModelItem* model = project.addModel();
        QCOMPARE(project.loadDocument(jsonObject(json)), isProject);
        // An accepted document replaces the contents and may destroy the model, as the null row
        // does, so the pointer may be used only when the load was refused.
        if (!isProject)
            QCOMPARE(project.model(model->id()), model); // nothing changed
        // Holds for accepted rows too, because none of them carries an id to take over.
        QCOMPARE(project.id(), id);
    }

    void dataNullEmptiesButKeepsIdentity()
    {
        ProjectItem project;
        project.setName(QStringLiteral("Old"));
        const QString id = project.id();
        // QPointer turns null when its object is destroyed, so the check after the load can tell
        // destroyed items from items that were only taken out of the lists.
        QPointer<ModelItem> model = project.addModel();
        QPointer<MappingItem> mapping = project.addMapping();
        QVERIFY(project.loadDocument(jsonObject(R"j({"type":"vorta-project","data":null})j")));
        QVERIFY(model.isNull() && mapping.isNull()); // destroyed at once
        QVERIFY(project.models().isEmpty() && project.mappings().isEmpty());
        QCOMPARE(project.id(), id);
        QCOMPARE(project.name(), QStringLiteral("Old"));
    }

    // A name that is not a string, here the number 5, counts as absent and leaves the old one. An
    // empty string is a real value and does clear the name.
    void nameKeptWhenAbsent()
    {
        ProjectItem project;
        project.setName(QStringLiteral("Old"));
        project.fromJson(jsonObject(R"j({"id":"p","name":5})j"));
        QCOMPARE(project.name(), QStringLiteral("Old"));
        QCOMPARE(project.id(), QStringLiteral("p"));
        project.fromJson(jsonObject(R"j({"name":""})j"));
        QVERIFY(project.name().isEmpty());
    }

    // The expected scene data is the entry without its "id"; other keys stay in it, "name"
    // included.
    void diagramEntries_data()
    {
        QTest::addColumn<QByteArray>("models");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("diagramId"); // diagram to look at, empty: none may appear
        QTest::addColumn<QString>("diagramName");
        QTest::addColumn<QByteArray>("sceneData");
        QTest::addColumn<int>("diagramCount");

        const QByteArray oneModel = R"j([{"id":"m","name":"Only","diagrams":[{"id":"d","name":"Known"}]}])j";
        // The name in the model tree wins: the entry's "Other" ends up in the scene data but does
        // not rename the diagram.
        QTest::newRow("known diagram keeps name")
            << oneModel << QByteArray(R"j([{"id":"d","name":"Other","entities":[]}])j") << "d"
            << "Known" << QByteArray(R"j({"name":"Other","entities":[]})j") << 1;
        // Four unusable entries: no id, an empty id, a numeric id, and a value that is not an
        // object. None may create a diagram or touch "d", so the count stays 1.
        QTest::newRow("entry without id ignored")
            << oneModel << QByteArray(R"j([{"entities":[]},{"id":"","x":1},{"id":4},7])j") << "d"
            << "Known" << QByteArray("{}") << 1;
        // Content that no model lists is kept rather than dropped: a new diagram takes its name
        // from the entry, and the count goes from 1 to 2.
        QTest::newRow("unknown id creates named diagram")
            << oneModel << QByteArray(R"j([{"id":"new","name":"Extra","edges":[]}])j") << "new"
            << "Extra" << QByteArray(R"j({"name":"Extra","edges":[]})j") << 2;
        // The number 3 is no usable name, so the diagram gets the default "Diagram", while the 3
        // itself still stays in the scene data.
        QTest::newRow("unknown id without name")
            << oneModel << QByteArray(R"j([{"id":"new","name":3}])j") << "new"
            << "Diagram" << QByteArray(R"j({"name":3})j") << 2;
        // With no model to hold the new diagram the entry is dropped, yet the load still succeeds.
        QTest::newRow("unknown id without models ignored")
            << QByteArray("[]") << QByteArray(R"j([{"id":"new","name":"Extra"}])j") << ""
            << "" << QByteArray("{}") << 0;
        // Entries are applied in array order, so "v" ends as 2.
        QTest::newRow("second entry with same id wins")
            << oneModel << QByteArray(R"j([{"id":"d","v":1},{"id":"d","v":2}])j") << "d"
            << "Known" << QByteArray(R"j({"v":2})j") << 1;
        // A "diagrams" value of the wrong type is treated as having no entries and does not fail
        // the load.
        QTest::newRow("diagrams not an array") << oneModel << QByteArray(R"j({"id":"d","v":1})j") << "d"
                                               << "Known" << QByteArray("{}") << 1;
    }

    void diagramEntries()
    {
        QFETCH(QByteArray, models);
        QFETCH(QByteArray, entries);
        QFETCH(QString, diagramId);
        QFETCH(QByteArray, sceneData);
        ProjectItem project;
        QVERIFY(project.loadDocument(projectDocument(R"j({"models":)j" + models + "}", entries)));
        int count = 0;
        for (const ModelItem* model : project.models())
            count += model->diagrams().size();
        // QTEST compares with the named column of the current row, which is why diagramCount and
        // diagramName are not fetched above.
        QTEST(count, "diagramCount");
        if (diagramId.isEmpty())
            return;
        DiagramItem* diagram = project.findDiagram(diagramId);
        QVERIFY(diagram);
        QTEST(diagram->name(), "diagramName");
        // "m" is the only model in these rows, so this holds for listed diagrams and for newly
        // created ones.
        QCOMPARE(diagram->modelId(), QStringLiteral("m"));
        QCOMPARE(diagram->sceneData(), jsonObject(sceneData));
    }

    // A diagram no model lists goes into the first model by name, never into whichever model
    // the hash happens to yield first; several rounds with fresh ids make a hash-order pick fail.
    void unknownDiagramGoesToFirstModelByName()
    {
        for (int round = 0; round < 5; ++round) {
            ProjectItem source;
            // Names are padded to two digits, and the loop counts down so that "model 00" is added
            // last. Picking the first model added would give "model 19" and fail.
            for (int i = 19; i >= 0; --i)
                source.addModel()->setName(QStringLiteral("model %1").arg(i, 2, 10, QLatin1Char('0')));
            QJsonObject document = source.toDocument();
            // insert replaces the value already stored under the key, leaving the orphan as the
            // only entry.
            document.insert(QStringLiteral("diagrams"), QJsonArray{jsonObject(R"j({"id":"orphan"})j")});

            ProjectItem project;
            QVERIFY(project.loadDocument(document));
            DiagramItem* orphan = project.findDiagram(QStringLiteral("orphan"));
            QVERIFY(orphan);
            ModelItem* first = project.models().first();
            QCOMPARE(first->name(), QStringLiteral("model 00"));
            // Ownership is checked from both sides: the diagram names its model, and the model
            // finds the diagram.
            QCOMPARE(orphan->modelId(), first->id());
            QCOMPARE(first->diagram(QStringLiteral("orphan")), orphan);
        }
    }

    void reloadReplacesContentsOfSameProject()
    {
        ProjectItem project;
        QVERIFY(project.loadDocument(jsonObject(kFullProject)));
        QPointer<TableItem> customers = project.model(QStringLiteral("m-a"))->table(QStringLiteral("t-1"));
        QPointer<DiagramItem> overview = project.findDiagram(QStringLiteral("d-1"));
        QVERIFY(project.loadDocument(jsonObject(kFullProject)));
        // The old items must be gone as soon as loadDocument returns, without waiting for the
        // event loop as removeModel does.
        QVERIFY(customers.isNull() && overview.isNull());
        // The ids are the same in both loads, so a lookup still holding the destroyed diagrams
        // would show up here.
        QCOMPARE(project.findDiagram(QStringLiteral("d-1"))->sceneData().value("entities").toArray().size(),
                 2);
        // Children left over from the first load would make this 8.
        QCOMPARE(project.children().size(), 4); // two models, one mapping, one document
    }

    void lookupsAndRemoval()
    {
        ProjectItem project;
        QCOMPARE(project.name(), QStringLiteral("Untitled Project"));
        QVERIFY(!project.modelByName(QStringLiteral("Sales")));
        ModelItem* sales = project.addModel();
        sales->setName(QStringLiteral("Sales"));
        // Lookup by name ignores case, while lookup by id is exact, as the upper-cased id below
        // shows.
        QCOMPARE(project.modelByName(QStringLiteral("SALES")), sales);
        QCOMPARE(project.model(sales->id()), sales);
        QVERIFY(!project.model(sales->id().toUpper()));

        // An unknown id is ignored without any effect on the other models.
        project.removeModel(QStringLiteral("unknown"));
        QCOMPARE(project.models().size(), 1);
        QPointer<ModelItem> guard(sales);
        project.removeModel(sales->id());
        QVERIFY(project.models().isEmpty() && !project.modelByName(QStringLiteral("Sales")));
        // Removal takes the model out of the lists and lookups at once but defers the delete, so
        // pointers to it stay usable until the event loop runs.
        QVERIFY(!guard.isNull());
        // No event loop runs inside the test, and deferred deletes are delivered by this call only
        // because their event type is named.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());

        MappingItem* mapping = project.addMapping();
        project.removeMapping(mapping->id());
        QVERIFY(project.mappings().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void emptyDiagramIsWrittenAsIdOnly()
    {
        ProjectItem project;
        DiagramItem* diagram = project.addModel()->addDiagram();
        const QJsonObject document = project.toDocument();
        QCOMPARE(document.value("version").toString(), QStringLiteral("2.0"));
        QCOMPARE(document.value("type").toString(), QStringLiteral("vorta-project"));
        const QJsonArray entries = document.value("diagrams").toArray();
        QCOMPARE(entries.size(), 1);
        // The whole object is compared, so writing even an empty "entities" list for an untouched
        // diagram would fail.
        QCOMPARE(entries.at(0).toObject(), QJsonObject({{"id", diagram->id()}}));

        // A stored "id" in the scene data is replaced by the diagram's own.
        diagram->setSceneData(jsonObject(R"j({"id":"stale","entities":[]})j"));
        QCOMPARE(project.toDocument().value("diagrams").toArray().at(0).toObject().value("id").toString(),
                 diagram->id());
    }

    // Two models that list one diagram id (a copied model, a hand merge): every diagram keeps its
    // content through reading, saving and reading again, and no id is written twice.
    void sharedDiagramIdLosesNothing_data()
    {
        QTest::addColumn<QByteArray>("entries");
        // As the old saver wrote such a project: one full entry and one empty one, in either order.
        QTest::newRow("full entry first") << QByteArray(R"j([{"id":"d","entities":[{"id":"e"}]},{"id":"d"}])j");
        // If each entry simply went to the same diagram, the empty one would overwrite the content
        // in one of these two orders, so both are tried.
        QTest::newRow("empty entry first") << QByteArray(R"j([{"id":"d"},{"id":"d","entities":[{"id":"e"}]}])j");
        // One entry has to serve two diagrams: one gets the content and the other stays empty.
        QTest::newRow("one entry") << QByteArray(R"j([{"id":"d","entities":[{"id":"e"}]}])j");
    }

    // Both models list "d", so a load has to give at least one of the diagrams another id. The
    // same check runs after the first load and after saving and reopening.
    void sharedDiagramIdLosesNothing()
    {
        QFETCH(QByteArray, entries);
        const QByteArray models = R"j({"models":[{"id":"m1","name":"A","diagrams":[{"id":"d","name":"One"}]},
            {"id":"m2","name":"B","diagrams":[{"id":"d","name":"Two"}]}]})j";
        ProjectItem project;
        QVERIFY(project.loadDocument(projectDocument(models, entries)));

        // QCOMPARE returns only from the lambda, so after a failure here the test is marked failed
        // but the code after the call still runs.
        auto check = [](const ProjectItem& p) {
            QSet<QString> ids;
            int full = 0;
            for (const ModelItem* model : p.models()) {
                QCOMPARE(model->diagrams().size(), 1);
                const DiagramItem* diagram = model->diagrams().first();
                ids.insert(diagram->id());
                // Distinct ids are not enough: the project-wide lookup must lead from each id back
                // to that very diagram.
                QCOMPARE(p.findDiagram(diagram->id()), diagram);
                if (diagram->sceneData().value("entities").toArray().size() == 1)
                    ++full;
            }
            QCOMPARE(ids.size(), 2);
            // Every row holds one entity list, so exactly one diagram may have it: 0 means it was
            // lost, 2 that it was copied to both.
            QCOMPARE(full, 1);
        };
        check(project);

        const QJsonObject saved = project.toDocument();
        QSet<QString> written;
        for (const QJsonValue& entry : saved.value("diagrams").toArray())
            written.insert(entry.toObject().value("id").toString());
        // A set drops duplicates, so the sizes match only when no id was written twice.
        QCOMPARE(written.size(), saved.value("diagrams").toArray().size());

        ProjectItem reopened;
        QVERIFY(reopened.loadDocument(saved));
        check(reopened);
    }
};

// The class is declared in a .cpp file, so the moc output must be included below it for the
// Q_OBJECT code to be built.
TESSVAR_TEST(ProjectFileTest)
#include "ProjectFileTest.moc"
