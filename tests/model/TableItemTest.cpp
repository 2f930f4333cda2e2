/*
 * Exercises TableItem as the keeper of ordered lists of columns, constraints and indexes. The
 * tests mostly load a table from JSON, change it through its methods and compare the lists that
 * result, following columns by id so that order and identity can be told apart from names.
 * Children removed one at a time stay alive until deferred deletes are flushed, while reading new
 * JSON destroys the old ones at once; both are checked. Lookup by name is compared with a plain
 * scan of the columns after each change.
 */
#include "ModelTestSupport.h"
#include "TestRegistry.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/IndexItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

namespace {

// A table whose columns have the ids "A", "B", ... (named "a", "b", ...), read from JSON so
// that tests can name columns by id.
void fillTable(TableItem& table, const QStringList& columnIds, const QByteArray& constraints = "[]",
               const QByteArray& indexes = "[]")
{
    // Ids {"A","B"} give [{"id":"A","name":"a"},{"id":"B","name":"b"}]. The ids are pasted in
    // without JSON escaping, so they must hold no quotes or backslashes.
    QByteArray columns = "[";
    for (const QString& id : columnIds) {
        // The opening bracket alone has size 1, so the comma is left out before the first column
        // only.
        if (columns.size() > 1)
            columns += ',';
        columns += "{\"id\":\"" + id.toUtf8() + "\",\"name\":\"" + id.toLower().toUtf8() + "\"}";
    }
    columns += ']';
    // The table's id is fixed as "T"; a foreign key whose referencedTableId is "T" therefore
    // points back at this same table.
    table.fromJson(jsonObject("{\"id\":\"T\",\"name\":\"t\",\"columns\":" + columns +
                              ",\"constraints\":" + constraints + ",\"indexes\":" + indexes + "}"));
}

QStringList columnIds(const TableItem& table)
{
    QStringList ids;
    for (const ColumnItem* column : table.columns())
        ids.append(column->id());
    return ids;
}

// Removed children are destroyed by a posted deferred delete, and the tests run no event loop of
// their own in between. The null receiver delivers such deletes for all objects, so a QPointer to
// a removed child turns null right after this call.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TableItemTest : public QObject {
    Q_OBJECT
private slots:
    void reorderColumns_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("result");
        // X matches no column and the second C counts for nothing, which leaves C, A; B was not
        // named and follows at the end.
        QTest::newRow("unknown and repeated ids")
            << QStringList{"C", "X", "C", "A"} << QStringList{"C", "A", "B"};
        QTest::newRow("empty keeps order") << QStringList{} << QStringList{"A", "B", "C"};
        QTest::newRow("full order") << QStringList{"B", "C", "A"} << QStringList{"B", "C", "A"};
        // "c" and "b" are names of columns here, not ids, so nothing is matched and the order
        // stays.
        QTest::newRow("ids compare exactly") << QStringList{"c", "b"} << QStringList{"A", "B", "C"};
        QTest::newRow("unnamed keep relative order") << QStringList{"B"} << QStringList{"B", "A", "C"};
    }

    void reorderColumns()
    {
        QFETCH(QStringList, order);
        TableItem table;
        fillTable(table, {"A", "B", "C"});
        const QList<ColumnItem*> before = table.columns();
        table.reorderColumns(order);
        QTEST(columnIds(table), "result");
        // Equal size together with the containment check below shows that no column was lost,
        // added or replaced.
        QCOMPARE(table.columns().size(), before.size());
        for (ColumnItem* column : before)
            QVERIFY(table.columns().contains(column)); // the same objects, none created
    }

    // Every reference to the removed column inside the table, per kind of constraint and index.
    void removeColumnReferences_data()
    {
        // "removed" is the id taken out of the table; "columns" and "referenced" are the two lists
        // the constraint must hold afterwards.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QByteArray>("constraint");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("referenced");

        QTest::newRow("unique keeps the rest")
            << "B" << QByteArray(R"j({"type":"unique","columns":["A","B"]})j") << QStringList{"A"}
            << QStringList{};
        // A constraint that loses its last column is kept with an empty list rather than removed
        // along with it.
        QTest::newRow("primary key left empty stays")
            << "B" << QByteArray(R"j({"type":"primaryKey","columns":["B"]})j") << QStringList{}
            << QStringList{};
        QTest::newRow("repeated id all removed")
            << "B" << QByteArray(R"j({"type":"check","columns":["B","A","B"]})j") << QStringList{"A"}
            << QStringList{};
        // The two lists of a foreign key are paired by position. C stands at position 0, so X goes
        // with it although X belongs to table P, and D stays paired with Y.
        QTest::newRow("foreign key keeps pairs")
            << "C" << QByteArray(R"j({"type":"foreignKey","columns":["C","D"],"referencedTableId":"P",
                              "referencedColumns":["X","Y"]})j")
            << QStringList{"D"} << QStringList{"Y"};
        QTest::newRow("foreign key last pair")
            << "D" << QByteArray(R"j({"type":"foreignKey","columns":["C","D"],"referencedTableId":"P",
                              "referencedColumns":["X","Y"]})j")
            << QStringList{"C"} << QStringList{"X"};
        // The key refers to T, the table itself, so A is looked for on the referenced side too. It
        // stands there at position 0, and the pair C to A goes, leaving D to B.
        QTest::newRow("self foreign key drops pair of referenced column")
            << "A" << QByteArray(R"j({"type":"foreignKey","columns":["C","D"],"referencedTableId":"T",
                              "referencedColumns":["A","B"]})j")
            << QStringList{"D"} << QStringList{"B"};
        // B is the referencing column of pair 0 and the referenced column of pair 1, so both pairs
        // go and both lists end up empty.
        QTest::newRow("self foreign key column on both sides")
            << "B" << QByteArray(R"j({"type":"foreignKey","columns":["B","C"],"referencedTableId":"T",
                              "referencedColumns":["A","B"]})j")
            << QStringList{} << QStringList{};
        // D at position 1 has no partner, since the reference list has one entry. Removing it must
        // not reach past the end of that list or take X, the partner of C.
        QTest::newRow("foreign key with short reference list")
            << "D" << QByteArray(R"j({"type":"foreignKey","columns":["C","D"],"referencedColumns":["X"]})j")
            << QStringList{"C"} << QStringList{"X"};
    }

    void removeColumnReferences()
    {
        QFETCH(QString, removed);
        QFETCH(QByteArray, constraint);
        TableItem table;
        fillTable(table, {"A", "B", "C", "D"}, "[" + constraint + "]");
        QCOMPARE(table.constraints().size(), 1);

        table.removeColumn(removed);

        QVERIFY(!columnIds(table).contains(removed));
        // The constraint survives in each row, even where its lists are now empty, which is why
        // first() can be used below.
        QCOMPARE(table.constraints().size(), 1);
        QTEST(table.constraints().first()->columns(), "columns");
        QTEST(table.constraints().first()->referencedColumns(), "referenced");
    }

    void removeColumnFromIndexes()
    {
        TableItem table;
        fillTable(
            table, {"A", "B", "C"}, "[]",
            R"j([{"id":"i1","columns":["B","C"]},{"id":"i2","columns":["B"]},{"id":"i3","columns":["A"]}])j");
        // B is dropped from i1 and i2 while i3 does not mention it. As with constraints, i2 stays
        // in the table with no columns left.
        table.removeColumn(QStringLiteral("B"));
        QCOMPARE(table.indexes().size(), 3);
        QCOMPARE(table.indexById("i1")->columns(), QStringList{"C"});
        QCOMPARE(table.indexById("i2")->columns(), QStringList{});
        QCOMPARE(table.indexById("i3")->columns(), QStringList{"A"});
    }

    void removeUnknownColumnTouchesNothing()
    {
        TableItem table;
        fillTable(table, {"A"},
                  R"j([{"type":"foreignKey","columns":["Z","A"],"referencedColumns":["Z","Y"]}])j",
                  R"j([{"columns":["Z"]}])j");
        // Z is named by the constraint and the index but is not a column of the table. Removal has
        // to find a column first; references to an id without one are left as they were read, and
        // a null id likewise changes nothing.
        table.removeColumn(QStringLiteral("Z"));
        table.removeColumn(QString());
        QCOMPARE(columnIds(table), QStringList{"A"});
        QCOMPARE(table.constraints().first()->columns(), QStringList({"Z", "A"}));
        QCOMPARE(table.constraints().first()->referencedColumns(), QStringList({"Z", "Y"}));
        QCOMPARE(table.indexes().first()->columns(), QStringList{"Z"});
    }

    void removedColumnLivesUntilEventLoop()
    {
        TableItem table;
        fillTable(table, {"A", "B"});
        // QPointer becomes null when the object is destroyed, so it can tell a column that is
        // merely out of the list from one that is gone.
        QPointer<ColumnItem> column = table.columnById(QStringLiteral("A"));
        table.removeColumn(QStringLiteral("A"));
        QVERIFY(!column.isNull());
        QCOMPARE(column->name(), QStringLiteral("a"));
        // The lookup forgets the column at once, although the object itself can still be read.
        QVERIFY(!table.columnById(QStringLiteral("A")));
        flushDeferredDeletes();
        QVERIFY(column.isNull());
    }

    void duplicateIdsFindAndRemoveTheFirst()
    {
        TableItem table;
        table.fromJson(jsonObject(R"j({"columns":[{"id":"A","name":"first"},{"id":"A","name":"second"}]})j"));
        QCOMPARE(table.columns().size(), 2);
        QCOMPARE(table.columnById("A")->name(), QStringLiteral("first"));
        // Only the first of the two goes; the second, with the same id, is then what the lookup
        // finds.
        table.removeColumn(QStringLiteral("A"));
        QCOMPARE(table.columns().size(), 1);
        QCOMPARE(table.columnById("A")->name(), QStringLiteral("second"));
        flushDeferredDeletes();
    }

    void lookups()
    {
        TableItem table;
        fillTable(
            table, {"A", "B"},
            R"j([{"id":"k1","type":"unique"},{"id":"k2","type":"primaryKey"},{"id":"k3","type":"primaryKey"}])j");
        // The column is named "b", so finding it by "B" shows that names ignore case. The id
        // lookups below compare exactly: "a" and "K1" find nothing.
        QCOMPARE(table.columnByName(QStringLiteral("B"))->id(), QStringLiteral("B"));
        QVERIFY(!table.columnByName(QStringLiteral("c")));
        QVERIFY(!table.columnById(QStringLiteral("a")));
        // Both k2 and k3 are primary keys; the first in list order is returned.
        QCOMPARE(table.constraintByType(ConstraintItem::PrimaryKey)->id(), QStringLiteral("k2"));
        QVERIFY(!table.constraintByType(ConstraintItem::Check));
        QVERIFY(!table.constraintById(QStringLiteral("K1")));
    }

    // Lookup by name after a series of steps, each written "add N1 name", "rename A name", "remove A",
    // "reorder C A B" or "reload" (a new list D, E named d, e). Columns are named by label: A, B, C
    // (named a, b, c) to start with, N1, N2 ... as added; "-" finds none. After every step each column's
    // name, upper- and lower-cased, finds what a scan of the list in order finds.
    void columnByNameFollowsChanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        const auto row = [](const char* tag, const QStringList& steps, const QString& name,
                            const QString& found) { QTest::newRow(tag) << steps << name << found; };
        row("other case", {}, "B", "B");
        row("unknown name", {}, "d", "-");
        row("rename frees the old name", {"rename A x"}, "a", "-");
        row("rename takes the new name", {"rename A x"}, "X", "A");
        row("rename in case only", {"rename B B"}, "b", "B");
        row("added and named", {"add N1 d"}, "D", "N1");
        // A column just added has an empty name, and the empty string finds it like any other
        // name.
        row("added without a name", {"add N1"}, "", "N1");
        row("added duplicate loses to the first", {"add N1 A"}, "a", "A");
        row("removed", {"remove B"}, "b", "-");
        row("removed first of two gives way", {"add N1 A", "remove A"}, "a", "N1");
        row("renamed first of two gives way", {"add N1 A", "rename A z"}, "a", "N1");
        row("renamed later of two keeps the first", {"add N1 A", "rename N1 z"}, "a", "A");
        // C now shares the name of A, but A stands earlier in the list and keeps it.
        row("rename to an earlier column's name", {"rename C A"}, "a", "A");
        // Here the renamed column is the earlier one, so it takes the name over from C, which held
        // it first. Position in the list decides, not the order of the renames.
        row("rename to a later column's name wins", {"rename A C"}, "c", "A");
        // While B holds the name, C is hidden behind it; once B becomes "q", the lookup must come
        // to C without C being touched again.
        row("later takes over a freed name", {"rename C B", "rename B q"}, "b", "C");
        // The removed A is still alive and can be renamed, but it stands first in no list any more
        // and must not displace B.
        row("renamed after removal stays out", {"remove A", "rename A b"}, "b", "B");
        // A and C are both named "a"; moving C to the front changes the answer with no name having
        // changed.
        row("reorder changes the first", {"rename C A", "reorder C A B"}, "a", "C");
        row("new list", {"rename A d", "reload"}, "d", "D");
        row("new list drops the old", {"reload"}, "a", "-");
        row("letters beyond ASCII", {"rename A ÄPFEL"}, "äpfel", "A");
        // Capital sigma has two lower-case forms, and the word looked up ends in the one used at
        // the end of words. Comparing plain lower-cased strings could miss this match.
        row("final sigma", {"rename A ΟΔΟΣ"}, "οδος", "A");
        // U+212A is a character of its own that folds to the ordinary letter k.
        row("Kelvin sign", {"rename A \u212A"}, "k", "A");
        // Full case folding would turn ß into "ss" and match. The comparison here goes character
        // by character, so the two spellings stay different names.
        row("no full folding", {"rename A straße"}, "STRASSE", "-");
    }

    void columnByNameFollowsChanges()
    {
        QFETCH(QStringList, steps);
        TableItem table;
        // Columns made by addColumn get no id from the test, so steps reach columns through these
        // labels. An entry outlives the column's removal, which lets a later step rename a removed
        // column.
        QHash<QString, ColumnItem*> byLabel;
        const auto load = [&](const QStringList& ids) {
            fillTable(table, ids);
            // Reading the new list destroys the old columns, so their pointers have to leave the
            // hash.
            byLabel.clear();
            for (ColumnItem* column : table.columns())
                byLabel.insert(column->id(), column);
        };
        const auto labelOf = [&](const ColumnItem* column) {
            return column ? byLabel.key(const_cast<ColumnItem*>(column)) : QStringLiteral("-");
        };
        // The yardstick for columnByName: the first column in list order whose name is equal
        // without regard to case.
        const auto scan = [&](const QString& name) -> ColumnItem* {
            for (ColumnItem* column : table.columns()) {
                if (column->name().compare(name, Qt::CaseInsensitive) == 0)
                    return column;
            }
            return nullptr;
        };
        load({"A", "B", "C"});
        for (const QString& step : std::as_const(steps)) {
            QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.takeFirst();
            if (verb == QLatin1String("add")) {
                ColumnItem* column = table.addColumn();
                byLabel.insert(words.value(0), column);
                // The name is set after the column has joined the table, so the lookup has to
                // notice the change from empty to the new name.
                if (words.size() > 1)
                    column->setName(words.at(1));
            } else if (verb == QLatin1String("rename")) {
                byLabel.value(words.at(0))->setName(words.at(1));
            } else if (verb == QLatin1String("remove")) {
                table.removeColumn(byLabel.value(words.at(0))->id());
            } else if (verb == QLatin1String("reorder")) {
                QStringList ids;
                for (const QString& label : std::as_const(words))
                    ids.append(byLabel.value(label)->id());
                table.reorderColumns(ids);
            } else {
                load({"D", "E"});
            }
            for (const ColumnItem* column : table.columns()) {
                // Results are compared as labels, so a failure shows which column was found
                // instead of an address.
                for (const QString& name :
                     {column->name(), column->name().toUpper(), column->name().toLower()})
                    QCOMPARE(labelOf(table.columnByName(name)), labelOf(scan(name)));
            }
        }
        QFETCH(QString, name);
        QTEST(labelOf(table.columnByName(name)), "found");
        flushDeferredDeletes();
    }

    void removeConstraintAndIndex()
    {
        TableItem table;
        fillTable(table, {"A"}, R"j([{"id":"k1"},{"id":"k2"}])j", R"j([{"id":"i1"}])j");
        QPointer<ConstraintItem> k1 = table.constraintById(QStringLiteral("k1"));
        table.removeConstraint(QStringLiteral("k1"));
        // An unknown id and a null one remove nothing, so k2 is still there below.
        table.removeConstraint(QStringLiteral("nope"));
        table.removeConstraint(QString());
        table.removeIndex(QStringLiteral("i1"));
        QCOMPARE(table.constraints().size(), 1);
        QCOMPARE(table.constraints().first()->id(), QStringLiteral("k2"));
        QVERIFY(table.indexes().isEmpty());
        QVERIFY(!k1.isNull());
        flushDeferredDeletes();
        QVERIFY(k1.isNull());
    }

    void addedChildrenHaveDefaults()
    {
        TableItem table;
        ConstraintItem* constraint = table.addConstraint();
        QCOMPARE(constraint->type(), int(ConstraintItem::Unique));
        QCOMPARE(constraint->parent(), &table);
        ColumnItem* column = table.addColumn();
        QVERIFY(column->isNullable());
        QCOMPARE(table.columns(), QList<ColumnItem*>{column});
        QVERIFY(!table.addIndex()->isUnique());
    }

    void tableOptions()
    {
        TableItem table;
        table.fromJson(jsonObject(R"j({"properties":{"fillfactor":70,"engine":"InnoDB"}})j"));
        QCOMPARE(table.property(QStringLiteral("engine")), QStringLiteral("InnoDB"));
        // A property that is not a string reads as empty, yet its number is kept for writing.
        QVERIFY(table.property(QStringLiteral("fillfactor")).isEmpty());
        QVERIFY(table.property(QStringLiteral("missing")).isEmpty());
        // A property without a name is not stored, while one with a null value is. That leaves
        // fillfactor, engine and charset, the three counted below.
        table.setProperty(QString(), QStringLiteral("x"));
        table.setProperty(QStringLiteral("charset"), QString());
        const QJsonObject written = table.toJson().value("properties").toObject();
        QCOMPARE(written.value("fillfactor"), QJsonValue(70)); // written back unchanged
        QCOMPARE(written.value("charset"), QJsonValue(QString()));
        QCOMPARE(written.size(), 3);
    }

    void rereadReplacesEverything()
    {
        TableItem table;
        fillTable(table, {"A", "B"}, R"j([{"id":"k1"}])j", R"j([{"id":"i1"}])j");
        table.setProperty(QStringLiteral("engine"), QStringLiteral("InnoDB"));
        QPointer<ColumnItem> oldColumn = table.columns().first();
        // Lists missing from the JSON end up empty, and "properties" given as an array counts as
        // no properties. The id is missing too, but the table keeps its "T".
        table.fromJson(jsonObject(R"j({"name":"other","properties":[]})j"));
        QVERIFY(oldColumn.isNull()); // deleted at once
        QVERIFY(table.columns().isEmpty() && table.constraints().isEmpty() && table.indexes().isEmpty());
        QCOMPARE(table.id(), QStringLiteral("T"));
        QCOMPARE(table.name(), QStringLiteral("other"));
        QVERIFY(table.toJson().value("properties").toObject().isEmpty());
        // No child object may linger in the QObject tree once the lists are empty.
        QVERIFY(table.children().isEmpty());
    }

    void writesChildrenInListOrder()
    {
        TableItem table;
        fillTable(table, {"C", "A", "B"}, R"j([{"id":"k2"},{"id":"k1"}])j");
        const QJsonObject written = table.toJson();
        // QJsonObject returns its keys sorted, so this compares the full set of keys, not the
        // order of writing.
        QCOMPARE(written.keys(), QStringList({"columns", "comment", "constraints", "id", "indexes", "name",
                                              "properties", "schema"}));
        const QJsonArray columns = written.value("columns").toArray();
        QCOMPARE(columns.size(), 3);
        // C, A, B is not in sorted order, so it would show if the writer sorted by id.
        QCOMPARE(columns.at(0).toObject().value("id").toString(), QStringLiteral("C"));
        QCOMPARE(columns.at(2).toObject().value("id").toString(), QStringLiteral("B"));
        QCOMPARE(written.value("constraints").toArray().at(0).toObject().value("id").toString(),
                 QStringLiteral("k2"));
    }
};

TESSVAR_TEST(TableItemTest)
#include "TableItemTest.moc"
