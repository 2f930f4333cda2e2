/*
 * Checks that row changes made from outside an entity leave its stored rows, its painted cells and
 * its signals in step. Each test builds an entity with makeEntity, attaches signal spies where
 * signals matter, drives one mutator and reads the result back through accessors, cells or JSON.
 * The contrast that runs through the tests is between updateAttribute, which has to stay silent,
 * and renameAttribute and setAttributeType, which have to announce each real change through
 * attributeEdited. Rows are addressed by index, and an index outside the rows must change and emit
 * nothing.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace entity_test;

// Row updates that the model synchronisation and the properties panel push into an entity.
class EntityModelRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs a series of updates on row 1 with both spies attached from the start, so the zero
    // counts at the end cover every call, including those that change nothing.
    void updateAttributeRefreshesARowSilently()
    {
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}));
        // The id is set first so that the next update, which passes an empty id, can show that an
        // empty id means "keep the present one".
        entity->setAttributeColumnId(1, QStringLiteral("c1"));
        QSignalSpy edited(entity.get(), &EntityItem::attributeEdited);
        QSignalSpy structure(entity.get(), &EntityItem::structureChanged);

        // Blanks are dropped at both ends here, so "  amount  " becomes "amount". renameAttribute
        // differs: it keeps the leading ones.
        entity->updateAttribute(1, QString(), QStringLiteral("  amount  "), QStringLiteral("NUMERIC"), false,
                                true, false);
        QCOMPARE(entity->attributeName(1), QStringLiteral("amount"));
        QCOMPARE(entity->nameCell(1).text(), QStringLiteral("amount"));
        QCOMPARE(entity->attributeType(1), QStringLiteral("NUMERIC"));
        QCOMPARE(entity->typeCell(1).text(), QStringLiteral("NUMERIC"));
        QCOMPARE(entity->attributeColumnId(1), QStringLiteral("c1"));
        QVERIFY(entity->isAttributeUniqueKey(1));
        // Marking the row as a unique key must also turn its name cell bold, not just set the
        // flag.
        QCOMPARE(entity->nameCell(1).font().weight(), QFont::Bold);

        // Another row's name gets a number; the row's own name or an empty one changes nothing.
        entity->updateAttribute(1, QStringLiteral("c2"), QStringLiteral("id"), QStringLiteral("NUMERIC"),
                                false, true, false);
        // Row 0 already holds "id", so row 1 receives "id_2" instead of a duplicate. The non-empty
        // id in the same call replaces "c1".
        QCOMPARE(entity->attributeName(1), QStringLiteral("id_2"));
        QCOMPARE(entity->attributeColumnId(1), QStringLiteral("c2"));
        entity->updateAttribute(1, QString(), QStringLiteral("id_2"), QStringLiteral("NUMERIC"), false, true,
                                false);
        entity->updateAttribute(1, QString(), QStringLiteral("   "), QStringLiteral("NUMERIC"), false, true,
                                false);
        QCOMPARE(rowNames(*entity), (QStringList{"id", "id_2"}));

        // Only rows 0 and 1 exist, so index 5 has to be ignored without a signal.
        entity->updateAttribute(5, QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("t"), true, true,
                                true);
        QCOMPARE(edited.count(), 0);
        QCOMPARE(structure.count(), 0);
    }

    // Row 0 is tied to an edge by its edge id, row 1 carries only the foreign-key flag. The same
    // update with that flag off must leave the first foreign and clear the second.
    void updateAttributeKeepsRelationshipRowsForeign()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}}));
        entity->setAttributeFkEdgeId(0, QStringLiteral("edge-1"));
        // Row 1 started as an ordinary row named "b"; adding that name again with the foreign-key
        // flag has to leave row 1 marked, still without an edge id.
        entity->addAttribute(QStringLiteral("b"), QStringLiteral("INT"), false, false, true, false);
        QVERIFY(isForeignKeyRow(*entity, 0) && isForeignKeyRow(*entity, 1));

        entity->updateAttribute(0, QString(), QStringLiteral("a"), QStringLiteral("INT"), false, false,
                                false);
        entity->updateAttribute(1, QString(), QStringLiteral("b"), QStringLiteral("INT"), false, false,
                                false);
        QVERIFY(isForeignKeyRow(*entity, 0));
        QVERIFY(entity->nameCell(0).font().italic());
        QVERIFY(!isForeignKeyRow(*entity, 1));
        QVERIFY(!entity->nameCell(1).font().italic());
    }

    // Covers the user-style rename, which emits attributeEdited with the row, the old name, the
    // new name and the type. Only trailing blanks are removed, so "  amount  " is stored as "
    // amount".
    void renameAttribute()
    {
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}));
        QSignalSpy edited(entity.get(), &EntityItem::attributeEdited);
        entity->renameAttribute(1, QStringLiteral("  amount  "));
        QCOMPARE(entity->attributeName(1), QStringLiteral("  amount"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first(), (QList<QVariant>{1, QStringLiteral("x"), QStringLiteral("  amount"),
                                                  QStringLiteral("TEXT")}));

        entity->renameAttribute(1, QStringLiteral("id"));
        QCOMPARE(entity->attributeName(1), QStringLiteral("id_2"));
        // Names are compared with regard to case: "ID" does not clash with row 0's "id" and is
        // taken without a number.
        entity->renameAttribute(1, QStringLiteral("ID"));
        QCOMPARE(entity->attributeName(1), QStringLiteral("ID"));
        QCOMPARE(edited.count(), 3);

        // Three calls that must not emit: "ID " equals the current name once its trailing blank is
        // gone, a blank name is refused, and row 2 does not exist.
        entity->renameAttribute(1, QStringLiteral("ID "));
        entity->renameAttribute(1, QStringLiteral(" \t"));
        entity->renameAttribute(2, QStringLiteral("z"));
        QCOMPARE(edited.count(), 3);
    }

    void setAttributeType()
    {
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}));
        QSignalSpy edited(entity.get(), &EntityItem::attributeEdited);
        entity->setAttributeType(1, QStringLiteral("TEXT"));
        QCOMPARE(edited.count(), 0);
        // A type change reuses attributeEdited, so the unchanged name "x" appears as both old and
        // new name.
        entity->setAttributeType(1, QStringLiteral("DATE"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.first(),
                 (QList<QVariant>{1, QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("DATE")}));
        QCOMPARE(entity->typeCell(1).text(), QStringLiteral("DATE"));

        // An editor that shows something else is brought back in line even when the row already agrees.
        SingleLineTextItem* editor = entity->beginEditingCell(CellRef::type(1));
        editor->setPlainText(QStringLiteral("half-typed"));
        entity->setAttributeType(1, QStringLiteral("DATE"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("DATE"));
        QCOMPARE(entity->typeCell(1).text(), QStringLiteral("DATE"));
        // One further signal is expected for the editor steps as a whole, although the row's type
        // was DATE before and after them.
        QCOMPARE(edited.count(), 2);
        entity->setAttributeType(-1, QStringLiteral("DATE"));
        QCOMPARE(edited.count(), 2);
    }

    // Removes rows around a cell being edited and follows the edited index. The edge adds the
    // parent's key as a fourth row, so the rows start as a, b, c, id.
    void removeAttributeAt()
    {
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"id", "INT", true}}, &scene);
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}}, &scene);
        EdgeItem* edge = connectEntities(scene, parent, entity);
        activate(scene);
        entity->focusCell(CellRef::name(2));

        // Attached after the edge is connected, so that the four counted signals stem from the
        // four removals alone.
        QSignalSpy structure(entity, &EntityItem::structureChanged);
        entity->removeAttributeAt(0);
        QCOMPARE(rowNames(*entity), (QStringList{"b", "c", "id"}));
        // The editor was on row 2, "c"; with row 0 gone it must follow that row to index 1.
        QCOMPARE(entity->editedRow(), 1);
        QCOMPARE(structure.count(), 1);

        // No edge is deleted, even for its own foreign-key row.
        entity->removeAttributeAt(2);
        QCOMPARE(entity->edges(), QList<EdgeItem*>{edge});
        QCOMPARE(parent->edges(), QList<EdgeItem*>{edge});

        entity->removeAttributeAt(1);
        // This time the edited row itself is removed, so editing ends and the index becomes -1.
        QCOMPARE(entity->editedRow(), -1);
        entity->removeAttributeAt(0);
        QCOMPARE(entity->attributeCount(), 0);
        QCOMPARE(structure.count(), 4);
        entity->removeAttributeAt(0);
        QCOMPARE(structure.count(), 4);
        QCOMPARE(entity->rect().height(), 40.0);
    }

    // An empty id means different things by route: updateAttribute keeps "c1", while
    // setAttributeColumnId clears it. Index 3 on a one-row entity must be harmless.
    void columnIds()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"a", "INT"}}));
        entity->setAttributeColumnId(0, QStringLiteral("c1"));
        entity->updateAttribute(0, QString(), QStringLiteral("a"), QStringLiteral("INT"), false, false,
                                false);
        QCOMPARE(entity->attributeColumnId(0), QStringLiteral("c1"));
        entity->setAttributeColumnId(0, QString());
        QCOMPARE(entity->attributeColumnId(0), QString());
        entity->setAttributeColumnId(3, QStringLiteral("c"));
    }
};

TESSVAR_TEST(EntityModelRowsTest)
#include "EntityModelRowsTest.moc"
