/*
 * Tests ModelItem as the owner of its tables, views, relationships, sequences, diagrams, mappings
 * and documents. Children come in through ensure calls, which return the child with that id or
 * make it, through add calls, which make one with a new id, or through fromJson, which replaces
 * what was there. The tests then look at the lookups, the lists and the arrays of toJson; lists
 * are ordered by name, arrays by id. Removing a child takes it out of the model at once but
 * destroys it later through the event loop, while rereading destroys it immediately.
 */
#include "ModelTestSupport.h"
#include "TestRegistry.h"

#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/RelationshipItem.h"
#include "model/SequenceItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QtTest>

namespace {

// An element without a string id gives an empty string, so the result has as many entries as the
// array and keeps its order.
QStringList idsOf(const QJsonArray& array)
{
    QStringList ids;
    for (const QJsonValue& value : array)
        ids.append(value.toObject().value("id").toString());
    return ids;
}

// Keeps the order of the list, which is what the sorting tests compare.
template <typename T> QStringList namesOf(const QList<T*>& items)
{
    QStringList names;
    for (const T* item : items)
        names.append(item->name());
    return names;
}

} // namespace

class ModelItemTest : public QObject {
    Q_OBJECT
private slots:
    void newModelWritesAllKeys()
    {
        ModelItem model;
        // A UUID without braces has 36 characters: 32 hex digits and 4 hyphens.
        QCOMPARE(model.id().size(), 36);
        const QJsonObject written = model.toJson();
        // The id, three texts and seven arrays below make 11 keys, so a key added to the writer
        // fails here until this test names it too.
        QCOMPARE(written.size(), 11);
        QCOMPARE(written.value("id").toString(), model.id());
        for (const char* key : {"name", "dialect", "description"})
            QCOMPARE(written.value(key), QJsonValue(QString()));
        // A kind without children is written as an empty array, not left out.
        for (const char* key :
             {"tables", "views", "relationships", "sequences", "diagrams", "mappings", "documents"})
            QCOMPARE(written.value(key), QJsonValue(QJsonArray()));
    }

    void ensureTable()
    {
        ModelItem model;
        TableItem* orders = model.ensureTable(QStringLiteral("t1"));
        QCOMPARE(orders->id(), QStringLiteral("t1"));
        QVERIFY(orders->name().isEmpty());
        QCOMPARE(orders->parent(), &model);
        orders->setName(QStringLiteral("orders"));
        // Asking again for the same id gives the same object and leaves the name set in between
        // alone.
        QCOMPARE(model.ensureTable(QStringLiteral("t1")), orders);
        QCOMPARE(orders->name(), QStringLiteral("orders"));
        // Lookup by id heeds case, although the written arrays are sorted without regard to it.
        QVERIFY(!model.table(QStringLiteral("T1")));

        // An empty id is taken as given and not replaced by a fresh one, so the same table is
        // found again.
        TableItem* unnamed = model.ensureTable(QString());
        QVERIFY(unnamed->id().isEmpty());
        QCOMPARE(model.ensureTable(QString()), unnamed);

        // Kinds are independent: the same id may name a view and a table.
        ViewItem* view = model.ensureView(QStringLiteral("x"));
        TableItem* table = model.ensureTable(QStringLiteral("x"));
        QCOMPARE(view->id(), table->id());
        // "t1", the empty id and "x" make three tables; the view "x" is not counted among them.
        QCOMPARE(model.tables().size(), 3);
        QCOMPARE(model.views().size(), 1);
    }

    void addGivesFreshChildren()
    {
        ModelItem model;
        TableItem* a = model.addTable();
        TableItem* b = model.addTable();
        QVERIFY(a != b && a->id() != b->id());
        QCOMPARE(a->id().size(), 36);
        QCOMPARE(model.table(a->id()), a);
        DiagramItem* diagram = model.addDiagram();
        QCOMPARE(diagram->modelId(), model.id());
        // A diagram made by ensureDiagram gets the model's id just like one made by addDiagram.
        QCOMPARE(model.ensureDiagram(QStringLiteral("d1"))->modelId(), model.id());
        RelationshipItem* relationship = model.addRelationship();
        QCOMPARE(model.relationship(relationship->id()), relationship);
        MappingItem* mapping = model.addMapping();
        QCOMPARE(model.mappings(), QList<MappingItem*>{mapping});
        QVERIFY(model.addView() != model.addView());
    }

    void ensureDiagramKeepsExistingModelId()
    {
        ModelItem model;
        // The stored modelId is not this model's id. Since the diagram exists already,
        // ensureDiagram must return it without filling in its own id.
        model.fromJson(jsonObject(R"j({"diagrams":[{"id":"d","modelId":"other"}]})j"));
        QCOMPARE(model.ensureDiagram(QStringLiteral("d"))->modelId(), QStringLiteral("other"));
    }

    void removeIsDeferred()
    {
        ModelItem model;
        TableItem* table = model.addTable();
        // A QPointer turns null when its object is destroyed, which tells a table that has only
        // left the model from one that is gone.
        QPointer<TableItem> guard(table);
        const QString id = table->id();
        // An unknown id is ignored and the other tables stay.
        model.removeTable(QStringLiteral("unknown"));
        QCOMPARE(model.tables().size(), 1);
        model.removeTable(id);
        QVERIFY(!model.table(id));
        QVERIFY(model.tables().isEmpty());
        QVERIFY(model.toJson().value("tables").toArray().isEmpty());
        QVERIFY(!guard.isNull());
        // No event loop runs here, so the deferred deletion has to be delivered by hand. Until
        // then a pointer to the removed table stays valid, as the check above shows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());

        MappingItem* mapping = model.addMapping();
        model.removeMapping(mapping->id());
        QVERIFY(model.mappings().isEmpty());
        DiagramItem* diagram = model.addDiagram();
        model.removeDiagram(diagram->id());
        QVERIFY(model.diagrams().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sortedListsByName()
    {
        ModelItem model;
        // Name order and id order differ in each kind: by id the tables would come out as orders,
        // customers, items. Documents have no name key and are sorted by their file name.
        model.fromJson(jsonObject(R"j({
            "tables":[{"id":"1","name":"orders"},{"id":"2","name":"customers"},{"id":"3","name":"items"}],
            "sequences":[{"id":"s1","name":"z_seq"},{"id":"s2","name":"a_seq"}],
            "documents":[{"id":"a","fileName":"zeta.pdf"},{"id":"b","fileName":"alpha.md"}]})j"));
        QCOMPARE(namesOf(model.tables()), QStringList({"customers", "items", "orders"}));
        QCOMPARE(namesOf(model.sequences()), QStringList({"a_seq", "z_seq"}));
        QCOMPARE(namesOf(model.documents()), QStringList({"alpha.md", "zeta.pdf"}));
    }

    void equalNamesOrderedById()
    {
        ModelItem model;
        // The ids are added out of order, so the result shows that equal names are ordered by id
        // and not by insertion.
        for (const char* id : {"c", "a", "d", "b"})
            model.ensureTable(QString::fromLatin1(id))->setName(QStringLiteral("same"));
        QStringList ids;
        for (const TableItem* table : model.tables())
            ids.append(table->id());
        QCOMPARE(ids, QStringList({"a", "b", "c", "d"}));
    }

    void arraysOrderedByIdIgnoringCase()
    {
        ModelItem model;
        // An order that heeds case would put "B2" before "a1", since capitals have lower codes
        // than small letters.
        for (const char* id : {"B2", "a1", "b1"})
            model.ensureTable(QString::fromLatin1(id));
        // "b" and "B" are equal when case is ignored, so the tie is settled by comparing with
        // case. "B" then comes first although it was added second.
        model.ensureView(QStringLiteral("b"));
        model.ensureView(QStringLiteral("B"));
        model.ensureView(QStringLiteral("a"));
        const QJsonObject written = model.toJson();
        QCOMPARE(idsOf(written.value("tables").toArray()), QStringList({"a1", "b1", "B2"}));
        QCOMPARE(idsOf(written.value("views").toArray()), QStringList({"a", "B", "b"}));
    }

    void readerReplacesEachKind_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A missing key and a key of the wrong type must lead to the same result: the old children
        // of that kind go.
        QTest::newRow("keys absent") << QByteArray("{}");
        QTest::newRow("keys of wrong type") << QByteArray(
            R"j({"tables":3,"views":"v","relationships":{},"sequences":null,"diagrams":true,"mappings":1,
                 "documents":"d"})j");
    }

    void readerReplacesEachKind()
    {
        QFETCH(QByteArray, json);
        ModelItem model;
        model.setName(QStringLiteral("Sales"));
        model.setDialect(QStringLiteral("MySQL"));
        const QString id = model.id();
        QPointer<TableItem> table = model.addTable();
        model.addView();
        model.addRelationship();
        model.addDiagram();
        model.addMapping();
        // Reading replaces and does not merge. Name and dialect turn empty because the input lacks
        // them, while the id stays when none is given.
        model.fromJson(jsonObject(json));
        QVERIFY(table.isNull()); // destroyed at once
        QCOMPARE(model.id(), id);
        QVERIFY(model.name().isEmpty());
        QVERIFY(model.dialect().isEmpty());
        QVERIFY(model.tables().isEmpty() && model.views().isEmpty() && model.relationships().isEmpty());
        QVERIFY(model.diagrams().isEmpty() && model.mappings().isEmpty());
        // This also catches an old child that has left its list but still hangs on the model as a
        // QObject child.
        QVERIFY(model.children().isEmpty());
    }

    void readerLaterDuplicateWins()
    {
        ModelItem model;
        // Three elements make two tables, because the second "t" takes the place of the first.
        model.fromJson(
            jsonObject(R"j({"tables":[{"id":"t","name":"first"},{"id":"t","name":"second"},5]})j"));
        QCOMPARE(model.tables().size(), 2); // the non-object element reads as a fresh table
        QCOMPARE(model.table(QStringLiteral("t"))->name(), QStringLiteral("second"));
        QCOMPARE(model.findChildren<TableItem*>().size(), 2); // the replaced one is gone
    }

    void readerGivesDiagramsItsId()
    {
        ModelItem model;
        // The four modelId values are empty, missing, foreign and of the wrong type. The foreign
        // "m9" is kept; the others become "m1", the id read from this same input and not the one
        // the model had before.
        model.fromJson(jsonObject(R"j({"id":"m1","dialect":"postgres","diagrams":[
            {"id":"d1","modelId":""},{"id":"d2"},{"id":"d3","modelId":"m9"},{"id":"d4","modelId":7}]})j"));
        QCOMPARE(model.id(), QStringLiteral("m1"));
        QCOMPARE(model.dialect(), QStringLiteral("postgres")); // stored as given, not canonicalised
        QCOMPARE(model.diagram("d1")->modelId(), QStringLiteral("m1"));
        QCOMPARE(model.diagram("d2")->modelId(), QStringLiteral("m1"));
        QCOMPARE(model.diagram("d3")->modelId(), QStringLiteral("m9"));
        QCOMPARE(model.diagram("d4")->modelId(), QStringLiteral("m1"));
    }

    void writeReadWriteIsStable()
    {
        const QJsonObject source =
            jsonObject(R"j({"id":"m","name":"Shop","dialect":"SQLite","description":"d",
            "tables":[{"id":"t1","name":"orders","schema":"main","comment":"","properties":{"strict":"1"},
                       "columns":[{"id":"c1","name":"id","dataType":"INTEGER"}],"constraints":[],"indexes":[]}],
            "views":[{"id":"v1","name":"open_orders","definition":"SELECT *"}],
            "relationships":[{"id":"r1","fromTableId":"t1","toTableId":"t1"}],
            "sequences":[{"id":"s1","name":"seq","startValue":100,"increment":5,"cycle":true}],
            "diagrams":[{"id":"d1","name":"Main"}],
            "mappings":[{"id":"p1","name":"lineage","sourceColumnId":"c1"}],
            "documents":[{"id":"doc1","fileName":"readme.md","fileType":"markdown"}]})j");
        ModelItem first;
        first.fromJson(source);
        // The first writing adds defaults that the source leaves out, such as the sequence's
        // minValue, so the second writing is compared with it and not with source.
        const QJsonObject written = first.toJson();
        ModelItem second;
        second.fromJson(written);
        QCOMPARE(second.toJson(), written);
        // Two writings would also agree if both had lost a value, so one is checked against the
        // source.
        QCOMPARE(written.value("sequences").toArray().at(0).toObject().value("startValue").toInteger(), 100);
    }
};

TESSVAR_TEST(ModelItemTest)
#include "ModelItemTest.moc"
