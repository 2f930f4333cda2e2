/*
 * Checks how an entity's rows and title change when an edit ends, when rows are added and when
 * they are removed. Many tests end an edit by calling the handler directly, with flags for Tab and
 * Backtab, so no key events are needed; they then read back the row, the painted cell and the
 * signals counted by a QSignalSpy. The tests with connected entities show that removing a row can
 * delete an edge and with it rows in another entity. Entities in a scene belong to the scene;
 * those without one are held by a unique_ptr.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace entity_test;

Q_DECLARE_METATYPE(QList<entity_test::Row>)

namespace {

// Edits a cell and ends the edit as the one-line editor reports it.
void finishEdit(EntityItem& entity, const CellRef& cell, const QString& text, bool viaTab = false,
                bool viaBacktab = false)
{
    // QVERIFY in a helper returns from the helper only, so the calling test goes on after a
    // failure here.
    SingleLineTextItem* editor = entity.beginEditingCell(cell);
    QVERIFY(editor);
    editor->setPlainText(text);
    entity.onAttributeEditingFinished(editor, viaTab, viaBacktab);
}

// The cell of the entity that is being edited: "name N", "type N", or "none".
QString editingCell(const EntityItem& entity)
{
    // Only rows are searched, so an edit of the title also gives "none".
    QString found = QStringLiteral("none");
    for (int i = 0; i < entity.attributeCount(); ++i) {
        if (isEditing(entity, CellRef::name(i)))
            found = QStringLiteral("name %1").arg(i);
        if (isEditing(entity, CellRef::type(i)))
            found = QStringLiteral("type %1").arg(i);
    }
    return found;
}

} // namespace

// Editing of rows and title: default names, the sole-row key rule, Tab order, adding and removing rows.
class EntityEditingTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the starting table, the text typed into one name cell, and the name, key flag
    // and type expected afterwards. The sole row of a table turns into a key row named after the
    // entity, while the sole row of a view stays a plain one.
    void blankNameGetsDefault_data()
    {
        QTest::addColumn<bool>("view");
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("primaryKey");
        QTest::addColumn<QString>("type");

        const QList<Row> one{{"x", "TEXT"}};
        const QList<Row> three{{"a", "TEXT"}, {"b", "TEXT"}, {"c", "TEXT"}};
        QTest::newRow("sole row, PostgreSQL") << false << "PostgreSQL" << one << 0 << ""
                                              << "Orders_id" << true << "BIGINT";
        QTest::newRow("sole row, conceptual") << false << "Conceptual ER" << one << 0 << "  "
                                              << "Orders_id" << true << "undefined";
        // An empty dialect means that the entity is built without a scene, so no dialect can
        // supply a key type and it becomes "undefined".
        QTest::newRow("sole row, no scene") << false << QString() << one << 0 << ""
                                            << "Orders_id" << true << "undefined";
        QTest::newRow("sole row of a view") << true << "PostgreSQL" << one << 0 << ""
                                            << "column_2" << false << "TEXT";
        // Plain rows are numbered from one past the row count: three rows give column_4, and when
        // that is taken, column_5.
        QTest::newRow("no keys") << false << "PostgreSQL" << three << 1 << ""
                                 << "column_4" << false << "TEXT";
        QTest::newRow("no keys, column_4 taken")
            << false << "PostgreSQL" << QList<Row>{{"a", "TEXT"}, {"b", "TEXT"}, {"column_4", "TEXT"}} << 1
            << ""
            << "column_5" << false << "TEXT";
        // With two key rows the blank one gets a numbered name even though plain Orders_id is
        // free, and it keeps its key flag and its type INT.
        QTest::newRow("composite key")
            << false << "PostgreSQL" << QList<Row>{{"k1", "INT", true}, {"x", "TEXT"}, {"k2", "INT", true}}
            << 2 << ""
            << "Orders_id_3" << true << "INT";
        QTest::newRow("single key") << false << "PostgreSQL" << QList<Row>{{"k", "INT", true}, {"x", "TEXT"}}
                                    << 0 << ""
                                    << "Orders_id" << true << "INT";
        QTest::newRow("single key, name taken")
            << false << "PostgreSQL" << QList<Row>{{"k", "INT", true}, {"Orders_id", "TEXT"}} << 0 << ""
            << "Orders_id_2" << true << "INT";
        // QChar::isSpace() is false for U+200B, so trimming white space alone would take this text
        // for a real name.
        QTest::newRow("zero-width space is blank")
            << false << "PostgreSQL" << three << 1 << QString(QChar(0x200B)) << "column_4" << false << "TEXT";
        QTest::newRow("only trailing blanks cut") << false << "PostgreSQL" << three << 1 << "  amount  "
                                                  << "  amount" << false << "TEXT";
        // Duplicates are avoided only for generated names; a typed name is taken even if another
        // row has it.
        QTest::newRow("another row's name is kept") << false << "PostgreSQL" << three << 1 << "a"
                                                    << "a" << false << "TEXT";
        // Such a character is two surrogate code units in a QString; a test for blanks that looks
        // at each unit alone must not discard them.
        QTest::newRow("non-BMP name is not blank")
            << false << "PostgreSQL" << three << 1 << QString::fromUtf8("\xF0\x9F\x94\x91")
            << QString::fromUtf8("\xF0\x9F\x94\x91") << false << "TEXT";
    }

    void blankNameGetsDefault()
    {
        QFETCH(bool, view);
        QFETCH(QString, dialect);
        QFETCH(QList<Row>, rows);
        QFETCH(int, edited);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, primaryKey);
        QFETCH(QString, type);

        ERScene scene;
        scene.setDialect(dialect);
        EntityItem* entity = makeEntity(QStringLiteral("Orders"), {}, dialect.isEmpty() ? nullptr : &scene);
        std::unique_ptr<EntityItem> owner(dialect.isEmpty() ? entity : nullptr);
        if (view)
            entity->setKind(EntityKind::EntityView);
        addRows(*entity, rows);

        const QString oldName = entity->attributeName(edited);
        const QString oldType = entity->attributeType(edited);
        QSignalSpy edits(entity, &EntityItem::attributeEdited);
        finishEdit(*entity, CellRef::name(edited), typed);

        QCOMPARE(entity->attributeName(edited), name);
        QCOMPARE(entity->nameCell(edited).text(), name);
        QCOMPARE(entity->isAttributePrimaryKey(edited), primaryKey);
        QCOMPARE(entity->attributeType(edited), type);
        QCOMPARE(entity->typeCell(edited).text(), type);
        // The painted cell has to agree with the row: underlined and bold exactly when the row is
        // a primary key.
        QCOMPARE(entity->nameCell(edited).isUnderlined(), primaryKey);
        QCOMPARE(entity->nameCell(edited).font().weight() == QFont::Bold, primaryKey);

        const bool changed = name != oldName || type != oldType;
        // One signal covers name and type together, and an edit that changes neither sends none.
        // For the composite key it carries 2, "k2", "Orders_id_3" and "INT".
        QCOMPARE(edits.count(), changed ? 1 : 0);
        if (changed) {
            const QList<QVariant> args = edits.first();
            QCOMPARE(args.at(0).toInt(), edited);
            QCOMPARE(args.at(1).toString(), oldName);
            QCOMPARE(args.at(2).toString(), name);
            QCOMPARE(args.at(3).toString(), type);
        }
    }

    // The default for a blank type depends on the row: the plain row x gets "undefined", the key
    // row id gets the dialect's key type, BIGINT for PostgreSQL.
    void blankTypeGetsDefault()
    {
        ERScene scene;
        scene.setDialect(QStringLiteral("PostgreSQL"));
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}, &scene);
        finishEdit(*entity, CellRef::type(1), QStringLiteral(" "));
        QCOMPARE(entity->attributeType(1), QStringLiteral("undefined"));
        finishEdit(*entity, CellRef::type(0), QString());
        QCOMPARE(entity->attributeType(0), QStringLiteral("BIGINT"));
        // A typed type is taken unchanged, blanks included.
        finishEdit(*entity, CellRef::type(1), QStringLiteral(" numeric(10, 2) "));
        QCOMPARE(entity->attributeType(1), QStringLiteral(" numeric(10, 2) "));
    }

    // Opens the name cell while the type cell of the same row still holds an uncommitted "DATE".
    // The text must reach the row, and since the name stays x, the one signal counted is for the
    // type.
    void endingANameEditCommitsTheTypeCell()
    {
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}));
        QSignalSpy edits(entity.get(), &EntityItem::attributeEdited);
        entity->beginEditingCell(CellRef::type(1))->setPlainText(QStringLiteral("DATE"));
        finishEdit(*entity, CellRef::name(1), QStringLiteral("x"));
        QCOMPARE(entity->attributeType(1), QStringLiteral("DATE"));
        QCOMPARE(entity->typeCell(1).text(), QStringLiteral("DATE"));
        QCOMPARE(edits.count(), 1);
        // No change, no signal.
        finishEdit(*entity, CellRef::name(1), QStringLiteral("x"));
        QCOMPARE(edits.count(), 1);
    }

    // Tab goes from name to type and then to the name of the next shown row; Backtab goes the
    // other way. Under "name-primary" rows 0 and 2 are shown, so Tab from type 0 lands on name 2.
    // Tab from the last shown type adds a row, which raises the count from 3 to 4, while Backtab
    // from the first name stops.
    void tabMovement_data()
    {
        QTest::addColumn<QString>("perspective");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("viaTab");
        QTest::addColumn<bool>("viaBacktab");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("rowCount");

        // Rows: 0 key, 1 plain, 2 key.
        QTest::newRow("name tab") << "full"
                                  << "name" << 0 << true << false << "type 0" << 3;
        QTest::newRow("type tab") << "full"
                                  << "type" << 0 << true << false << "name 1" << 3;
        QTest::newRow("last type tab") << "full"
                                       << "type" << 2 << true << false << "name 3" << 4;
        QTest::newRow("type backtab") << "full"
                                      << "type" << 1 << false << true << "name 1" << 3;
        QTest::newRow("name backtab") << "full"
                                      << "name" << 1 << false << true << "type 0" << 3;
        QTest::newRow("first name backtab") << "full"
                                            << "name" << 0 << false << true << "none" << 3;
        QTest::newRow("both flags: backtab wins") << "full"
                                                  << "name" << 1 << true << true << "type 0" << 3;
        QTest::newRow("return") << "full"
                                << "name" << 0 << false << false << "none" << 3;
        QTest::newRow("tab skips hidden") << "name-primary"
                                          << "type" << 0 << true << false << "name 2" << 3;
        QTest::newRow("backtab skips hidden") << "name-primary"
                                              << "name" << 2 << false << true << "type 0" << 3;
        // A hidden row has no place in the order, so Tab from it starts no other edit.
        QTest::newRow("tab from hidden name") << "name-primary"
                                              << "name" << 1 << true << false << "none" << 3;
        QTest::newRow("tab past last shown") << "name-primary"
                                             << "type" << 2 << true << false << "name 3" << 4;
    }

    void tabMovement()
    {
        QFETCH(QString, perspective);
        QFETCH(QString, cell);
        QFETCH(int, row);
        QFETCH(bool, viaTab);
        QFETCH(bool, viaBacktab);
        QFETCH(QString, next);
        QFETCH(int, rowCount);

        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}, {"k", "INT", true}}, &scene);
        setPerspective(*entity, perspective);
        activate(scene);

        SingleLineTextItem* finished =
            entity->focusCell(cell == QLatin1String("name") ? CellRef::name(row) : CellRef::type(row));
        QVERIFY(finished);
        entity->onAttributeEditingFinished(finished, viaTab, viaBacktab);
        QCOMPARE(editingCell(*entity), next);
        QCOMPARE(entity->attributeCount(), rowCount);
        // Only the cases that add a row end with four. A new plain row would be hidden under
        // "name-primary", so the perspective has to change to Full for its name to be edited.
        if (rowCount == 4) {
            // The new row is named after the row count and shown in Full.
            QCOMPARE(entity->attributeName(3), QStringLiteral("column_4"));
            QCOMPARE(entity->attributeType(3), QStringLiteral("undefined"));
            QCOMPARE(entity->perspective(), EntityPerspective::Full);
        }
    }

    // Two rows make column_3 the first name tried; it is taken, so the new row is column_4. That
    // column_2 is taken as well plays no part.
    void newRowSkipsTakenNumbers()
    {
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"column_2", "INT"}, {"column_3", "INT"}}));
        QSignalSpy structure(entity.get(), &EntityItem::structureChanged);
        entity->requestNewAttribute();
        QCOMPARE(entity->attributeName(2), QStringLiteral("column_4"));
        QCOMPARE(structure.count(), 1);
        QVERIFY(isEditing(*entity, CellRef::name(2)));
        QVERIFY(entity->nameCell(2).isLastRow());
        QVERIFY(!entity->nameCell(1).isLastRow());
    }

    // Three starting points: with no rows, a row is added and edited; under "name-primary" the
    // last shown row is a, since b is no key; under "name" the entity changes to Full and its last
    // row, b, is edited.
    void editLastVisibleAttribute()
    {
        std::unique_ptr<EntityItem> empty(makeEntity(QStringLiteral("T")));
        empty->editLastVisibleAttribute();
        QCOMPARE(empty->attributeCount(), 1);
        QVERIFY(isEditing(*empty, CellRef::name(0)));

        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"a", "INT", true}, {"b", "INT"}}));
        setPerspective(*entity, QStringLiteral("name-primary"));
        entity->editLastVisibleAttribute();
        QCOMPARE(editingCell(*entity), QStringLiteral("name 0"));

        setPerspective(*entity, QStringLiteral("name"));
        entity->editLastVisibleAttribute();
        QCOMPARE(entity->perspective(), EntityPerspective::Full);
        QCOMPARE(editingCell(*entity), QStringLiteral("name 1"));
    }

    // The row starts as both primary and unique key. Adding it again with just the foreign-key
    // flag keeps those two, all flags false clears them, and a mix such as false, true, true
    // replaces them, which drops the primary key.
    void addAttributeMergesIntoSameName_data()
    {
        QTest::addColumn<bool>("pk");
        QTest::addColumn<bool>("uk");
        QTest::addColumn<bool>("fk");
        QTest::addColumn<bool>("expectPk");
        QTest::addColumn<bool>("expectUk");
        QTest::addColumn<bool>("expectFk");
        QTest::newRow("only foreign key keeps keys") << false << false << true << true << true << true;
        QTest::newRow("all false clears") << false << false << false << false << false << false;
        QTest::newRow("explicit flags replace") << false << true << true << false << true << true;
    }

    void addAttributeMergesIntoSameName()
    {
        QFETCH(bool, pk);
        QFETCH(bool, uk);
        QFETCH(bool, fk);
        QFETCH(bool, expectPk);
        QFETCH(bool, expectUk);
        QFETCH(bool, expectFk);
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"id", "INT", true, true}}));
        QSignalSpy structure(entity.get(), &EntityItem::structureChanged);
        // The trailing blanks are ignored when the name is looked up, so this updates the row "id"
        // and adds none. The type is replaced too.
        entity->addAttribute(QStringLiteral("id  "), QStringLiteral("BIGINT"), pk, uk, fk, false);
        QCOMPARE(entity->attributeCount(), 1);
        QCOMPARE(structure.count(), 1);
        QCOMPARE(entity->attributeType(0), QStringLiteral("BIGINT"));
        QCOMPARE(entity->typeCell(0).text(), QStringLiteral("BIGINT"));
        QCOMPARE(entity->isAttributePrimaryKey(0), expectPk);
        QCOMPARE(entity->isAttributeUniqueKey(0), expectUk);
        QCOMPARE(isForeignKeyRow(*entity, 0), expectFk);
    }

    // The last argument marks a row as inherited. A table drops it, so its JSON has no such entry;
    // a view writes it and shows the name in italics.
    void inheritedFlagOnlyOnViews()
    {
        std::unique_ptr<EntityItem> table(makeEntity(QStringLiteral("T")));
        table->addAttribute(QStringLiteral("a"), QStringLiteral("INT"), false, false, false, true);
        QVERIFY(!rowObject(table->toJson(), 0).contains(QStringLiteral("inherited")));

        std::unique_ptr<EntityItem> view(makeEntity(QStringLiteral("V")));
        view->setKind(EntityKind::EntityView);
        view->addAttribute(QStringLiteral("a"), QStringLiteral("INT"), true, false, false, true);
        QVERIFY(rowObject(view->toJson(), 0).value(QStringLiteral("inherited")).toBool());
        QVERIFY(view->isAttributePrimaryKey(0));
        QVERIFY(view->nameCell(0).font().italic());
    }

    void removingTheOnlyRowAddsAKeyRow()
    {
        ERScene scene;
        scene.setDialect(QStringLiteral("PostgreSQL"));
        EntityItem* entity = makeEntity(QStringLiteral("Orders"), {{"x", "TEXT"}}, &scene);
        QSignalSpy structure(entity, &EntityItem::structureChanged);
        entity->removeAttribute(QStringLiteral("x"));
        // Two changes are reported: x goes, and a key row named after the entity comes.
        QCOMPARE(structure.count(), 2);
        QCOMPARE(rowNames(*entity), QStringList{QStringLiteral("Orders_id")});
        QVERIFY(entity->isAttributePrimaryKey(0));
        QCOMPARE(entity->attributeType(0), QStringLiteral("BIGINT"));

        structure.clear();
        // Removing that key row in turn gives a row of the same name again, and here one signal
        // covers both steps.
        QVERIFY(entity->removeAttributeForCell(entity->focusCell(CellRef::type(0))));
        QCOMPARE(structure.count(), 1);
        QCOMPARE(rowNames(*entity), QStringList{QStringLiteral("Orders_id")});

        QVERIFY(!entity->removeAttributeForCell(nullptr));
        QVERIFY(!entity->removeAttributeForCell(entity->focusCell(CellRef::title())));
        structure.clear();
        entity->removeAttribute(QStringLiteral("missing"));
        QCOMPARE(structure.count(), 0);

        // A view may stay without rows.
        EntityItem* view = makeEntity(QStringLiteral("V"), {}, &scene);
        view->setKind(EntityKind::EntityView);
        view->addAttribute(QStringLiteral("a"), QStringLiteral("INT"), false, false, false, false);
        view->removeAttribute(QStringLiteral("a"));
        QCOMPARE(view->attributeCount(), 0);
    }

    // The edited row is reported as an index, so removing a row above has to lower it: c moves
    // from 2 to 1 and keeps its frame. Removing the edited row itself leaves -1, which means none.
    void removalMovesTheEditedRow()
    {
        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}}, &scene);
        activate(scene);
        entity->focusCell(CellRef::name(2));
        QCOMPARE(entity->editedRow(), 2);
        entity->removeAttribute(QStringLiteral("a"));
        QCOMPARE(entity->editedRow(), 1);
        QVERIFY(entity->nameCell(1).showsEditFrame());
        entity->removeAttributeForCell(entity->cellEditor());
        QCOMPARE(entity->editedRow(), -1);
    }

    void removingAKeyRowDeletesOutgoingEdges()
    {
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"id", "INT", true}, {"x", "TEXT"}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"cid", "INT", true}}, &scene);
        connectEntities(scene, parent, child);
        connectEntities(scene, parent, parent);
        EdgeItem* incoming = connectEntities(scene, child, parent);
        // The self-connection brings the key back as id_2, because id is taken, and the connection
        // from the child brings cid. The parent lists the self edge once for each end, so it has 1
        // + 2 + 1 = 4 entries.
        QCOMPARE(rowNames(*parent), (QStringList{"id", "x", "id_2", "cid"}));
        QCOMPARE(parent->edges().size(), 4);

        // Both edges that start at the parent rest on id. Deleting them also takes id_2 here and
        // the copied id in the child.
        parent->removeAttribute(QStringLiteral("id"));
        // The edges starting here are gone with their rows; the one coming in stays.
        QCOMPARE(parent->edges(), QList<EdgeItem*>{incoming});
        QCOMPARE(child->edges(), QList<EdgeItem*>{incoming});
        QCOMPARE(rowNames(*parent), (QStringList{"x", "cid"}));
        QCOMPARE(rowNames(*child), QStringList{"cid"});
    }

    // A key of two columns gives the child two foreign-key rows on one edge. Removing b deletes
    // the edge, which takes a with it, and the child still reports a single change.
    void removingOneForeignKeyRowTakesTheEdgeAndItsOtherRows()
    {
        ERScene scene;
        EntityItem* parent =
            makeEntity(QStringLiteral("P"), {{"a", "INT", true}, {"b", "TEXT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"id", "INT", true}}, &scene);
        connectEntities(scene, parent, child);
        QCOMPARE(rowNames(*child), (QStringList{"id", "a", "b"}));

        QSignalSpy structure(child, &EntityItem::structureChanged);
        child->removeAttribute(QStringLiteral("b"));
        QCOMPARE(rowNames(*child), QStringList{"id"});
        QVERIFY(child->edges().isEmpty());
        QVERIFY(parent->edges().isEmpty());
        QCOMPARE(structure.count(), 1);
    }

    void removalFindsItsRowAgainByCellNotByName()
    {
        // The row's edge takes the row with it; another row of the same name must stay.
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"x", "INT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"y", "TEXT"}}, &scene);
        connectEntities(scene, parent, child);
        QCOMPARE(rowNames(*child), (QStringList{"y", "x"}));
        finishEdit(*child, CellRef::name(0), QStringLiteral("x"));
        child->setAttributeColumnId(0, QStringLiteral("col-y"));
        QCOMPARE(rowNames(*child), (QStringList{"x", "x"}));

        // The first "x" is the plain one; make the foreign-key row the first instead.
        child->moveAttribute(1, 0);
        QVERIFY(isForeignKeyRow(*child, 0));

        // The name finds the foreign-key row first. Its edge goes and takes that row along; a
        // second search by name would then hit the plain x, which has to stay.
        child->removeAttribute(QStringLiteral("x"));
        QCOMPARE(rowNames(*child), QStringList{"x"});
        QCOMPARE(child->attributeColumnId(0), QStringLiteral("col-y"));
        QVERIFY(child->edges().isEmpty());
    }

    void titleEditing()
    {
        ERScene scene;
        EntityItem* t1 = makeEntity(QStringLiteral("table_1"), {}, &scene);
        makeEntity(QStringLiteral("table_3"), {}, &scene);
        EntityItem* view = makeEntity(QStringLiteral("table_4"), {}, &scene);
        view->setKind(EntityKind::EntityView);
        EntityItem* edited = makeEntity(QStringLiteral("Orders"), {}, &scene);
        Q_UNUSED(t1);

        QSignalSpy titles(edited, &EntityItem::titleChanged);
        // For a blank title table_2 is free, yet the expected name is table_4, one past the three
        // tables in the scene. The view already called table_4 does not block it.
        edited->beginEditingCell(CellRef::title())->setPlainText(QStringLiteral("   "));
        edited->finishTitleEditing();
        QCOMPARE(edited->title(), QStringLiteral("table_4"));
        QCOMPARE(titles.count(), 1);

        // A typed title is kept as typed.
        edited->beginEditingCell(CellRef::title())->setPlainText(QStringLiteral(" Customers "));
        edited->finishTitleEditing();
        QCOMPARE(edited->title(), QStringLiteral(" Customers "));

        // The same title again: no signal, but the size is recomputed.
        titles.clear();
        edited->beginEditingCell(CellRef::title())
            ->setPlainText(QStringLiteral("a much longer title than before, wider than 140"));
        edited->setTitle(QStringLiteral(" Customers "));
        QCOMPARE(titles.count(), 0);
        // The editor held a text wider than 140, so this width shows that the box was measured
        // again from the short title.
        QCOMPARE(edited->rect().width(), 140.0);

        // Views are numbered apart from tables: with one view in the scene the result is view_2,
        // although view_1 is free.
        view->beginEditingCell(CellRef::title())->setPlainText(QString());
        view->finishTitleEditing();
        QCOMPARE(view->title(), QStringLiteral("view_2"));

        std::unique_ptr<EntityItem> alone(makeEntity(QStringLiteral("x")));
        // Without a scene there is nothing to count or collide with, so numbering starts at 1.
        QCOMPARE(uniqueEntityName(alone.get(), nullptr, false), QStringLiteral("table_1"));
        QCOMPARE(uniqueEntityName(alone.get(), nullptr, true), QStringLiteral("view_1"));
    }

    void uniqueNames()
    {
        // The second argument is the first number to try, and 0 still gives 1. Starting at 2 with
        // column_2 and column_3 taken leads to column_4. Case matters in the comparison, so C1
        // does not block c1.
        QCOMPARE(uniqueName(QStringLiteral("column_"), 0, {}), QStringLiteral("column_1"));
        QCOMPARE(uniqueName(QStringLiteral("column_"), 2, {"column_2", "column_3"}),
                 QStringLiteral("column_4"));
        QCOMPARE(uniqueName(QStringLiteral("c"), 1, {"C1"}), QStringLiteral("c1"));

        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"id", "INT"}, {"id_2", "INT"}}));
        // Trailing blanks are cut before the search: "id " becomes id, which is taken, as is id_2,
        // so id_3 follows. ID differs in case and is kept.
        QCOMPARE(entity->uniqueAttributeName(QStringLiteral("id ")), QStringLiteral("id_3"));
        QCOMPARE(entity->uniqueAttributeName(QStringLiteral("ID")), QStringLiteral("ID"));

        QVERIFY(isBlank(QString()));
        QVERIFY(isBlank(QStringLiteral(" \t\u00a0")));
        QVERIFY(!isBlank(QStringLiteral(" a ")));
        QCOMPARE(rightTrimmed(QStringLiteral("  a b \t ")), QStringLiteral("  a b"));
    }
};

TESSVAR_TEST(EntityEditingTest)
#include "EntityEditingTest.moc"
