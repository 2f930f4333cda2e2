/*
 * Tests how the rows of an entity are paired with the columns of a table and rebuilt from them: by
 * column id first, then by name ignoring case, with each row used once. The lookup is tested on
 * plain lists of AttributeSpec, and the flags and type texts on a table or a column without a
 * window. The applyModelColumns tests put an EntityItem on a MainWindow's scene and refresh it
 * from a table made by makeTable. Such a table belongs to a local QObject and is not added to the
 * window's project, so these tests see the refresh of one entity alone.
 */
#include "ExplorerTestSupport.h"
#include "TestRegistry.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/TableItem.h"
#include "sync/AttributeRowLookup.h"
#include "sync/TableAttributeRows.h"

#include <QSignalSpy>
#include <QtTest>

using namespace explorer_test;

namespace {

// Each entry is "id:name", so "a:alpha" gives the id a and the name alpha. The name is all that
// follows the first colon.
QList<AttributeSpec> specs(const QStringList& idsAndNames)
{
    QList<AttributeSpec> list;
    for (const QString& entry : idsAndNames) {
        AttributeSpec spec;
        spec.columnId = entry.section(':', 0, 0);
        spec.name = entry.section(':', 1);
        list.append(spec);
    }
    return list;
}

// A table "t" with columns named as listed (ids "c_<name>"), typed TEXT; "+pk", "+uk", "+fk" markers.
TableItem* makeTable(QObject* parent, const QStringList& columns, const QString& name = QStringLiteral("t"))
{
    // The parent owns the table; in the tests it is a local QObject, which deletes the table when
    // the test ends.
    auto* table = new TableItem(parent);
    QJsonArray cols;
    QJsonArray pk;
    QJsonArray uk;
    QJsonArray fk;
    // Takes each entry by value because the markers are cut out of it. "id+pk" becomes the column
    // id with the id c_id, which is also put in the primary key's list. Several markers on one
    // entry would put it in several lists.
    for (QString c : columns) {
        const bool isPk = c.contains("+pk");
        const bool isUk = c.contains("+uk");
        const bool isFk = c.contains("+fk");
        c.remove("+pk").remove("+uk").remove("+fk");
        const QString id = QStringLiteral("c_") + c;
        // amount is the one name with a numeric type and sizes, 8 and 2; other columns are TEXT,
        // with -1 for no size.
        cols.append(QJsonObject{{"id", id}, {"name", c}, {"dataType", c == "amount" ? "NUMERIC" : "TEXT"},
                                {"precision", c == "amount" ? 8 : -1}, {"scale", c == "amount" ? 2 : -1}});
        if (isPk)
            pk.append(id);
        if (isUk)
            uk.append(id);
        if (isFk)
            fk.append(id);
    }
    // All four constraints are written in every table, with an empty column list where no entry
    // had the marker. The check constraint names c_name even if the table has no such column.
    QJsonArray constraints;
    constraints.append(QJsonObject{{"id", "k1"}, {"name", "pk"}, {"type", "primaryKey"}, {"columns", pk}});
    constraints.append(QJsonObject{{"id", "k2"}, {"name", "uk"}, {"type", "unique"}, {"columns", uk}});
    constraints.append(QJsonObject{{"id", "k3"}, {"name", "fk"}, {"type", "foreignKey"}, {"columns", fk}});
    constraints.append(QJsonObject{{"id", "k4"}, {"name", "ck"}, {"type", "check"}, {"columns", QJsonArray{"c_name"}}});
    table->fromJson(QJsonObject{{"id", "T"}, {"name", name}, {"columns", cols}, {"constraints", constraints}});
    return table;
}

// "name|type|columnId|flags" per row, flags from P, U, F.
QStringList rows(const EntityItem* e)
{
    QStringList out;
    for (int i = 0; i < e->attributeCount(); ++i) {
        QString flags;
        if (e->isAttributePrimaryKey(i))
            flags += 'P';
        if (e->isAttributeUniqueKey(i))
            flags += 'U';
        // F here means that the row has an edge id. It does not read the foreign-key constraint,
        // so a +fk column alone would not show it.
        if (!e->attributeFkEdgeId(i).isEmpty())
            flags += 'F';
        out.append(QStringLiteral("%1|%2|%3|%4").arg(e->attributeName(i), e->attributeType(i),
                                                       e->attributeColumnId(i), flags));
    }
    return out;
}

} // namespace

class EntityRowsTest : public QObject {
    Q_OBJECT

private slots:
    // used holds the positions already paired with a column; expected is the position found, or
    // -1.
    void findAttributeIndex_data()
    {
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QString>("columnId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("expected");
        const QStringList abc{"a:alpha", "b:beta", "c:Gamma"};
        QTest::newRow("by id") << abc << "b" << "zzz" << QList<int>{} << 1;
        // Position 0 has the name alpha, but the id c is at position 2, and the id decides.
        QTest::newRow("id wins over name") << abc << "c" << "alpha" << QList<int>{} << 2;
        // Ids differ by case, so B is not b, and the empty name gives nothing to fall back on.
        QTest::newRow("id compares exactly") << abc << "B" << "" << QList<int>{} << -1;
        QTest::newRow("unknown id falls back to name") << abc << "x" << "GAMMA" << QList<int>{} << 2;
        QTest::newRow("no id, name ignoring case") << abc << "" << "BETA" << QList<int>{} << 1;
        // The id a is at position 0, which is taken, so the search goes on by name and finds beta
        // at 1.
        QTest::newRow("used id position is skipped, then the name")
            << abc << "a" << "beta" << QList<int>{0} << 1;
        QTest::newRow("used name position gives none") << abc << "" << "beta" << QList<int>{1} << -1;
        // Both names match X when case is ignored. Position 0 is taken, so the answer is 1.
        QTest::newRow("duplicate names take the first free")
            << QStringList{"a:x", "b:x"} << "" << "X" << QList<int>{0} << 1;
        QTest::newRow("neither id nor name") << abc << "" << "" << QList<int>{} << -1;
        QTest::newRow("empty list") << QStringList{} << "a" << "alpha" << QList<int>{} << -1;
    }

    void findAttributeIndex()
    {
        QFETCH(QStringList, specs);
        QFETCH(QString, columnId);
        QFETCH(QString, name);
        QFETCH(QList<int>, used);
        QFETCH(int, expected);
        const QSet<int> usedSet(used.cbegin(), used.cend());
        // The :: is needed because the fetched variable specs hides the function of that name.
        QCOMPARE(findAttributeIndexForColumn(::specs(specs), columnId, name, usedSet), expected);
        // The lookup by hash that the sync uses once per row gives the same position.
        const QList<AttributeSpec> list = ::specs(specs);
        AttributeRowLookup lookup(list);
        // Marks the same positions as taken that the set above holds, before find is called, so
        // both searches start from the same state.
        for (int position : std::as_const(used))
            lookup.take(position);
        QCOMPARE(lookup.find(columnId, name), expected);
    }

    void buildAttributesTakesFlagsFromConstraints()
    {
        QObject owner;
        // One column for each kind of constraint, one with sizes, and name, which only the check
        // constraint covers.
        TableItem* table = makeTable(&owner, {"id+pk", "code+uk", "parent_id+fk", "amount", "name"});
        const QList<AttributeSpec> list = buildAttributesFromTable(table);
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.at(0).isPrimaryKey, true);
        QCOMPARE(list.at(1).isUniqueKey, true);
        QCOMPARE(list.at(2).isForeignKey, true);
        // The text is put together from the type and its sizes: NUMERIC with precision 8 and scale
        // 2.
        QCOMPARE(list.at(3).type, QStringLiteral("NUMERIC(8,2)"));
        // A check constraint marks nothing.
        QCOMPARE(list.at(4).isPrimaryKey || list.at(4).isUniqueKey || list.at(4).isForeignKey, false);
        QCOMPARE(list.at(4).columnId, QStringLiteral("c_name"));
        // No table means no rows, not a failure.
        QVERIFY(buildAttributesFromTable(nullptr).isEmpty());
    }

    // In the expected sizes -1 means not set. The size of a text type goes to length, those of a
    // numeric type to precision and scale.
    void setColumnType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::newRow("sized text") << "VARCHAR(40)" << "VARCHAR" << 40 << -1 << -1;
        // The space after the comma must not spoil the second number.
        QTest::newRow("numeric sizes") << "DECIMAL(10, 3)" << "DECIMAL" << -1 << 10 << 3;
        QTest::newRow("no suffix resets every size") << "TEXT" << "TEXT" << -1 << -1 << -1;
        QTest::newRow("numeric without suffix resets too") << "NUMERIC" << "NUMERIC" << -1 << -1 << -1;
    }

    void setColumnType()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        ColumnItem column;
        // Starts with a sized type and a length of 99, so that anything left over shows up: for
        // TEXT the length has to end at -1, not 99.
        column.setDataType(QStringLiteral("NUMERIC(12,4)"));
        column.setLength(99);
        setColumnTypeFromText(&column, text);
        QCOMPARE(column.dataType(), type);
        QCOMPARE(column.length(), length);
        QCOMPARE(column.precision(), precision);
        QCOMPARE(column.scale(), scale);
        // A null column has to be accepted; the test passes if the call returns.
        setColumnTypeFromText(nullptr, text);
    }

    // columns makes the table, with makeTable's markers; entityRows and hidden are the entity
    // before the refresh. Expected rows have the form that rows() gives.
    void applyModelColumns_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("entityRows");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<QStringList>("expectedRows");
        QTest::addColumn<QStringList>("expectedHidden");
        // Entity rows: "name|columnId".
        QTest::newRow("rows typed on the canvas stay")
            << QStringList{"id+pk", "name"} << QStringList{"id|c_id", "draft|"} << QStringList{} << false
            << QStringList{"id|TEXT|c_id|P", "draft|INT||"} << QStringList{};
        // The row name goes as well as gone: both carry an id, and the table has just the column
        // id.
        QTest::newRow("rows of removed columns go")
            << QStringList{"id+pk"} << QStringList{"id|c_id", "gone|c_gone", "name|c_name"} << QStringList{} << false
            << QStringList{"id|TEXT|c_id|P"} << QStringList{};
        // The row EMAIL has no id but matches the column Email, and takes over its name, type, id
        // and unique flag.
        QTest::newRow("row without id pairs by name and takes the column's name")
            << QStringList{"id+pk", "Email+uk"} << QStringList{"id|c_id", "EMAIL|"} << QStringList{} << false
            << QStringList{"id|TEXT|c_id|P", "Email|TEXT|c_Email|U"} << QStringList{};
        // c_removed is not a column of the table and drops out; the other two keep their order.
        // Neither of them gets a row.
        QTest::newRow("hidden list keeps only table columns")
            << QStringList{"id+pk", "name", "note"} << QStringList{"id|c_id"}
            << QStringList{"c_note", "c_removed", "c_name"} << false << QStringList{"id|TEXT|c_id|P"}
            << QStringList{"c_note", "c_name"};
        QTest::newRow("new columns get no row without reveal")
            << QStringList{"id+pk", "added"} << QStringList{"id|c_id"} << QStringList{} << false
            << QStringList{"id|TEXT|c_id|P"} << QStringList{};
        // Rows already there keep their places, draft included. Then a and b follow in the table's
        // order, b although it was hidden.
        QTest::newRow("reveal appends missing columns in table order and empties hidden")
            << QStringList{"a", "id+pk", "b"} << QStringList{"id|c_id", "draft|"} << QStringList{"c_b"} << true
            << QStringList{"id|TEXT|c_id|P", "draft|INT||", "a|TEXT|c_a|", "b|TEXT|c_b|"} << QStringList{};
        // The first row takes c_id. The second finds that column used and has no column named
        // other, so it goes; draft in the first case stays because it has no id.
        QTest::newRow("two rows with one id: the second pairs by name or goes")
            << QStringList{"id+pk"} << QStringList{"id|c_id", "other|c_id"} << QStringList{} << false
            << QStringList{"id|TEXT|c_id|P"} << QStringList{};
        // c_id is no longer a column, so both its row and its entry in the hidden list go.
        QTest::newRow("table without columns keeps only canvas rows")
            << QStringList{} << QStringList{"id|c_id", "draft|"} << QStringList{"c_id"} << false
            << QStringList{"draft|INT||"} << QStringList{};
        QTest::newRow("types come from the model")
            << QStringList{"amount"} << QStringList{"amount|c_amount"} << QStringList{} << false
            << QStringList{"amount|NUMERIC(8,2)|c_amount|"} << QStringList{};
    }

    void applyModelColumns()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, entityRows);
        QFETCH(QStringList, hidden);
        QFETCH(bool, reveal);
        QFETCH(QStringList, expectedRows);
        QFETCH(QStringList, expectedHidden);
        MainWindow window;
        QObject owner;
        TableItem* table = makeTable(&owner, columns);
        auto* entity = new EntityItem(QStringLiteral("t"), QSizeF(150, 70));
        entity->setId("T");
        window.scene()->addItem(entity);
        for (const QString& row : entityRows) {
            // Every row starts as INT, so another type in the result can only come from the table.
            // Rows without a column keep INT, as draft does.
            entity->addAttribute(row.section('|', 0, 0), QStringLiteral("INT"), false, false, false, false);
            // A row is added without its column id, which is then set on the last row; for
            // "draft|" it is set to empty text.
            entity->setAttributeColumnId(entity->attributeCount() - 1, row.section('|', 1));
        }
        entity->setHiddenColumns(hidden);
        // The spies start after the entity is set up, so its preparation is not counted. A refresh
        // from the model must stay silent, or it would look like an edit made on the canvas.
        QSignalSpy structure(entity, &EntityItem::structureChanged);
        QSignalSpy titles(entity, &EntityItem::titleChanged);
        window.sync()->applyModelColumns(entity, table, reveal);
        QCOMPARE(rows(entity), expectedRows);
        QCOMPARE(entity->hiddenColumns(), expectedHidden);
        QCOMPARE(structure.count(), 0);
        QCOMPARE(titles.count(), 0);
    }

    void titleFollowsAndEmptyNameLeavesIt()
    {
        MainWindow window;
        QObject owner;
        TableItem* table = makeTable(&owner, {"id+pk"}, QStringLiteral("renamed"));
        auto* entity = new EntityItem(QStringLiteral("t"), QSizeF(150, 70));
        window.scene()->addItem(entity);
        QSignalSpy titles(entity, &EntityItem::titleChanged);
        window.sync()->applyModelColumns(entity, table, false);
        QCOMPARE(entity->title(), QStringLiteral("renamed"));
        QCOMPARE(titles.count(), 0);
        // The refresh must not leave the explorer marked as updating its tree.
        QVERIFY(!window.explorer()->isUpdatingTree());
        // The second refresh meets an empty name, and the title from the first one has to stay.
        table->setName(QString());
        window.sync()->applyModelColumns(entity, table, false);
        QCOMPARE(entity->title(), QStringLiteral("renamed"));
        // The entity's signals are blocked only during the refresh.
        QVERIFY(!entity->signalsBlocked());
    }

    void viewIsLeftUntouched()
    {
        MainWindow window;
        QObject owner;
        // Everything here would change a table entity: another title, a row whose column is
        // missing, a hidden id the table lacks, and reveal turned on. A view has to come through
        // with its title, row and hidden list as they were.
        TableItem* table = makeTable(&owner, {"id+pk", "x"}, QStringLiteral("other"));
        auto* view = new EntityItem(QStringLiteral("v"), QSizeF(150, 70));
        window.scene()->addItem(view);
        // The kind is set before the refresh, since it is what sets this entity apart from a
        // table's.
        view->setKind(EntityKind::EntityView);
        view->addAttribute(QStringLiteral("gone"), QStringLiteral("INT"), false, false, false, false);
        view->setAttributeColumnId(0, QStringLiteral("c_gone"));
        view->setHiddenColumns({"c_zzz"});
        window.sync()->applyModelColumns(view, table, true);
        QCOMPARE(view->title(), QStringLiteral("v"));
        QCOMPARE(view->attributeCount(), 1);
        QCOMPARE(view->hiddenColumns(), QStringList{"c_zzz"});
    }
};

TESSVAR_TEST(EntityRowsTest)
#include "EntityRowsTest.moc"
