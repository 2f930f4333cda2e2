/*
 * Checks how rows of an entity come to belong to an edge, lose that tie and follow the type of the
 * key they point at. Connecting two boxes copies the parent's key rows into the child and stamps
 * them with the edge's id, which later selects the rows to highlight or remove. Where no row
 * carries the id, the key's name and type stand in. Each test builds its own scene; the static
 * edge batch flag is shared by them all, so a test that sets it must clear it. Rows are read by
 * index, so the order of adding them matters.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace entity_test;

// Foreign-key rows made by relationships, inherited rows of views, and key types that follow their key.
class EntityForeignKeysTest : public QObject {
    Q_OBJECT

private slots:
    void edgeGivesTheChildOneRowPerKey()
    {
        ERScene scene;
        EntityItem* parent = makeEntity(
            QStringLiteral("P"), {{"id", "BIGINT", true}, {"note", "TEXT"}, {"sku", "TEXT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {}, &scene);

        // Listeners of structureChanged see each new row before its edge id is set.
        QStringList idsSeen;
        // Connected before the edge is made, since the rows arrive inside connectEntities. New
        // rows are appended, so the last index is the one just added.
        connect(child, &EntityItem::structureChanged, this,
                [&]() { idsSeen.append(child->attributeFkEdgeId(child->attributeCount() - 1)); });
        EdgeItem* edge = connectEntities(scene, parent, child);

        QCOMPARE(rowNames(*child), (QStringList{"id", "sku"}));
        // Two empty ids mean one signal per row, sent before the id is stored: a listener can't
        // learn the edge from within structureChanged.
        QCOMPARE(idsSeen, (QStringList{QString(), QString()}));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(isForeignKeyRow(*child, i));
            // The copy is no key in the child although its source is one; the child's key flags
            // have to be set separately.
            QVERIFY(!child->isAttributePrimaryKey(i));
            QCOMPARE(child->attributeFkEdgeId(i), edge->id());
            QVERIFY(child->nameCell(i).font().italic());
        }
        QCOMPARE(child->attributeType(0), QStringLiteral("BIGINT"));
        QCOMPARE(child->attributeType(1), QStringLiteral("TEXT"));
        QCOMPARE(child->rowsOfEdge(edge), (QList<int>{0, 1}));
        QCOMPARE(parent->primaryKeyAttributes(),
                 (QList<QPair<QString, QString>>{{"id", "BIGINT"}, {"sku", "TEXT"}}));
    }

    void takenKeyNamesGetANumber()
    {
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"id", "INT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"id", "INT", true}, {"id_2", "INT"}}, &scene);
        connectEntities(scene, parent, child);
        // The number counts up until a name is free: id is taken, id_2 is taken by an ordinary
        // row, so the key arrives as id_3.
        QCOMPARE(rowNames(*child), (QStringList{"id", "id_2", "id_3"}));

        // The last argument is appended even though ref itself is free. The edge id is stored as
        // given, without an edge of that id in the scene.
        child->addForeignKeyAttribute(QStringLiteral("ref"), QStringLiteral("INT"), QStringLiteral("e"),
                                      QStringLiteral("_x"));
        QCOMPARE(child->attributeName(3), QStringLiteral("ref_x"));
        QCOMPARE(child->attributeFkEdgeId(3), QStringLiteral("e"));

        EntityItem* view = makeEntity(QStringLiteral("V"), {}, &scene);
        view->setKind(EntityKind::EntityView);
        // A view takes no row this way; its rows come through inheritAttributesFrom.
        view->addForeignKeyAttribute(QStringLiteral("ref"), QStringLiteral("INT"), QStringLiteral("e"),
                                     QString());
        QCOMPARE(view->attributeCount(), 0);
    }

    void edgeDeletedDuringAMoveLeavesNoPendingUpdate()
    {
        // An edge deleted while an entity press has the edge batch on (the Delete key during a drag): the
        // removal of its rows resizes the child, which must not queue the dying edge again.
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"id", "INT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"x", "INT"}}, &scene);
        child->setPos(0, 300);
        EdgeItem* doomed = connectEntities(scene, parent, child);
        EdgeItem* kept = connectEntities(scene, child, parent, false);
        // An empty route here gives the last check its meaning: a route found there was made after
        // the batch began.
        QVERIFY(kept->route().isEmpty());

        // The flag is static and not tied to this scene. Switching it off below also routes the
        // edges queued meanwhile.
        EdgeItem::setBatchedUpdates(true);
        delete doomed;
        QCOMPARE(rowNames(*child), QStringList{"x"});
        // The flush works through the queue; a pointer to the deleted edge left in it would dangle
        // here.
        EdgeItem::setBatchedUpdates(false);
        QCOMPARE(child->edges(), QList<EdgeItem*>{kept});
        // The living edge of the resized child was still queued and routed by the flush.
        QVERIFY(!kept->route().isEmpty());
    }

    void destroyingTheEdgeRemovesExactlyItsRows()
    {
        ERScene scene;
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"id", "INT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"id", "INT", true}, {"b", "INT"}}, &scene);
        EdgeItem* edge = connectEntities(scene, parent, child);
        // Added after the edge, so it sits below the foreign-key row at index 3 and has to shift
        // when that row goes.
        child->addAttribute(QStringLiteral("after"), QStringLiteral("INT"), false, false, false, false);
        QCOMPARE(rowNames(*child), (QStringList{"id", "b", "id_2", "after"}));

        // The edited-row frame moves with the rows below a removed one.
        activate(scene);
        // Keyboard focus in a QGraphicsScene needs an active scene, hence activate first. The
        // edited row is an index, so removing row 2 must turn 3 into 2.
        child->focusCell(CellRef::name(3));
        QCOMPARE(child->editedRow(), 3);
        QSignalSpy structure(child, &EntityItem::structureChanged);
        child->removeForeignKeysOfEdge(QStringLiteral("no such edge"));
        QCOMPARE(child->attributeCount(), 4);

        // Only the foreign-key row of the edge goes; the row that merely shares the key's name stays.
        delete edge;
        QCOMPARE(rowNames(*child), (QStringList{"id", "b", "after"}));
        QCOMPARE(child->editedRow(), 2);
        QVERIFY(child->nameCell(2).showsEditFrame());
        QVERIFY(!child->nameCell(1).showsEditFrame());
        // The spy was on during both removals: taking rows away for an edge is silent, unlike
        // adding them.
        QCOMPARE(structure.count(), 0);

        // No default key row replaces the last one.
        EntityItem* lone = makeEntity(QStringLiteral("L"), {}, &scene);
        EdgeItem* other = connectEntities(scene, parent, lone);
        QCOMPARE(lone->attributeCount(), 1);
        delete other;
        QCOMPARE(lone->attributeCount(), 0);
    }

    void inheritedRows()
    {
        ERScene scene;
        EntityItem* source =
            makeEntity(QStringLiteral("S"), {{"id", "INT", true}, {"code", "TEXT", false, true}}, &scene);
        // This row becomes a foreign key below by being given an edge id, one that differs from
        // the edge the view inherits through.
        source->addAttribute(QStringLiteral("x"), QStringLiteral("INT"), false, false, false, false);
        source->renameAttribute(2, QStringLiteral("ref"));
        source->setAttributeFkEdgeId(2, QStringLiteral("elsewhere"));
        EntityItem* view = makeEntity(QStringLiteral("V"), {}, &scene);
        view->setKind(EntityKind::EntityView);

        QSignalSpy structure(view, &EntityItem::structureChanged);
        view->inheritAttributesFrom(source, QStringLiteral("edge-1"));
        // The repeat with the same edge id adds nothing: three rows and three signals, all from
        // the first call.
        view->inheritAttributesFrom(source, QStringLiteral("edge-1"));
        QCOMPARE(rowNames(*view), (QStringList{"id", "code", "ref"}));
        QCOMPARE(structure.count(), 3);
        // Inherited rows carry the id of the edge they came through, so ref shows edge-1 and not
        // elsewhere. The key row id is not bold here either.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(view->attributeFkEdgeId(i), QStringLiteral("edge-1"));
            QVERIFY(rowObject(view->toJson(), i).value("inherited").toBool());
            QVERIFY(view->nameCell(i).font().italic());
            QVERIFY(view->nameCell(i).font().weight() != QFont::Bold);
        }
        QVERIFY(view->isAttributePrimaryKey(0));
        QVERIFY(view->isAttributeUniqueKey(1));
        QVERIFY(isForeignKeyRow(*view, 2));

        // An empty edge id gives nothing to recognise earlier rows by, so each call adds all three
        // again under numbered names: 3 + 3 + 3 = 9.
        view->inheritAttributesFrom(source, QString());
        view->inheritAttributesFrom(source, QString());
        QCOMPARE(rowNames(*view),
                 (QStringList{"id", "code", "ref", "id_2", "code_2", "ref_2", "id_3", "code_3", "ref_3"}));
        QCOMPARE(view->attributeFkEdgeId(3), QString());

        // Only a view inherits, and never from itself or from nothing.
        view->inheritAttributesFrom(view, QStringLiteral("edge-2"));
        view->inheritAttributesFrom(nullptr, QStringLiteral("edge-2"));
        QCOMPARE(view->attributeCount(), 9);
        EntityItem* table = makeEntity(QStringLiteral("T"), {{"t", "INT"}}, &scene);
        table->inheritAttributesFrom(source, QStringLiteral("edge-3"));
        QCOMPARE(table->attributeCount(), 1);

        // Through the scene: an edge to a view makes it inherit, and its rows survive the edge.
        EntityItem* view2 = makeEntity(QStringLiteral("V2"), {}, &scene);
        view2->setKind(EntityKind::EntityView);
        EdgeItem* edge = scene.createEdge(source, view2, true);
        QVERIFY(edge);
        QCOMPARE(rowNames(*view2), (QStringList{"id", "code", "ref"}));
        QCOMPARE(view2->rowsOfEdge(edge), (QList<int>{0, 1, 2}));
        view2->highlightFkRows(edge, true);
        QVERIFY(view2->typeCell(1).isHighlighted());
        // Removal looks at the foreign-key mark as well as the edge id: all three rows carry this
        // id, yet only ref goes.
        delete edge;
        // The inherited foreign-key row goes with the edge; the others stay.
        QCOMPARE(rowNames(*view2), (QStringList{"id", "code"}));
    }

    void linkingRowsToEdges()
    {
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}}, &scene);
        entity->linkAttributeToEdge(0, QStringLiteral("e1"));
        QVERIFY(isForeignKeyRow(*entity, 0));
        QVERIFY(entity->nameCell(0).font().italic());
        // linkAttributeToEdge ignores an empty id, so the row keeps e1; undoing a link takes
        // setAttributeFkEdgeId.
        entity->linkAttributeToEdge(0, QString());
        QCOMPARE(entity->attributeFkEdgeId(0), QStringLiteral("e1"));

        // Here an empty id does clear, and takes the foreign-key mark and the italic font with it.
        entity->setAttributeFkEdgeId(0, QString());
        QVERIFY(!isForeignKeyRow(*entity, 0));
        QVERIFY(!entity->nameCell(0).font().italic());
        // Index 9 is past the two rows and has to be ignored.
        entity->setAttributeFkEdgeId(9, QStringLiteral("e"));

        entity->setKind(EntityKind::EntityView);
        entity->setAttributeFkEdgeId(1, QStringLiteral("e2"));
        QCOMPARE(entity->attributeFkEdgeId(1), QString());
    }

    void rowsOfAnEdgeFallBackToKeys()
    {
        ERScene scene;
        EntityItem* parent =
            makeEntity(QStringLiteral("P"), {{"id", "INT", true}, {"k", "TEXT", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {{"x", "INT"}}, &scene);
        // With false the edge adds no rows, so none carries its id and rowsOfEdge has to compare
        // with the parent's keys.
        EdgeItem* edge = connectEntities(scene, parent, child, false);
        // Foreign keys without edge id, matched by name and type; a type mismatch is no match.
        child->addAttribute(QStringLiteral("k"), QStringLiteral("TEXT"), false, false, true, false);
        child->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), false, false, true, false);
        child->addAttribute(QStringLiteral("id2"), QStringLiteral("INT"), false, false, false, false);
        // Row 1 matches key k TEXT. Row 2 is named id but is BIGINT instead of INT. Row 3 has a
        // fitting type but neither a key's name nor the foreign-key mark.
        QCOMPARE(child->rowsOfEdge(edge), QList<int>{1});
        QVERIFY(child->rowsOfEdge(nullptr).isEmpty());

        child->highlightFkRows(edge, true);
        QVERIFY(child->nameCell(1).isHighlighted() && child->typeCell(1).isHighlighted());
        QVERIFY(!child->nameCell(2).isHighlighted());
        child->highlightFkRows(edge, false);
        QVERIFY(!child->nameCell(1).isHighlighted());
    }

    void blankTypeOfAForeignKey_data()
    {
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("type");
        // The child's rows come from keys id (INT) and cust_no (CHAR(8)); row 1 may be renamed first.
        QTest::newRow("by name") << "cust_no" << 1 << "CHAR(8)";
        // No key is called other, so the row's place decides: second row of the edge, second key,
        // CHAR(8).
        QTest::newRow("by position") << "other" << 1 << "CHAR(8)";
        QTest::newRow("first by name") << "cust_no" << 0 << "INT";
    }

    void blankTypeOfAForeignKey()
    {
        QFETCH(QString, rowName);
        QFETCH(int, row);
        QFETCH(QString, type);
        ERScene scene;
        EntityItem* parent =
            makeEntity(QStringLiteral("P"), {{"id", "INT", true}, {"cust_no", "CHAR(8)", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {}, &scene);
        connectEntities(scene, parent, child);
        child->renameAttribute(1, rowName);
        SingleLineTextItem* editor = child->beginEditingCell(CellRef::type(row));
        editor->setPlainText(QString());
        // Finishing with the type left blank fills in the type of the referenced key. The direct
        // call keeps the test independent of focus changes.
        child->onAttributeEditingFinished(editor);
        QCOMPARE(child->attributeType(row), type);
    }

    void blankTypeWithoutAnEdge()
    {
        ERScene scene;
        scene.setDialect(QStringLiteral("PostgreSQL"));
        EntityItem* parent = makeEntity(QStringLiteral("P"), {{"pid", "UUID", true}}, &scene);
        EntityItem* child = makeEntity(QStringLiteral("C"), {}, &scene);
        connectEntities(scene, parent, child);
        // The name no longer matches key pid, but the row's place under the edge still leads to
        // UUID.
        child->renameAttribute(0, QStringLiteral("anything"));
        QCOMPARE(child->referencedKeyType(0), QStringLiteral("UUID"));

        // Both rows are marked as foreign keys but have no edge id. Of their flags only the first
        // differs, and it decides the fallback type below.
        child->addAttribute(QStringLiteral("loose"), QStringLiteral("INT"), false, false, true, false);
        child->addAttribute(QStringLiteral("looseKey"), QStringLiteral("INT"), true, false, true, false);
        QCOMPARE(child->referencedKeyType(1), QString());
        // referencedKeyType is empty when no key is found, while referencedAttributeType fills in
        // a fallback: undefined for the ordinary row, BIGINT for the one with the key flag.
        QCOMPARE(child->referencedAttributeType(1), QStringLiteral("undefined"));
        QCOMPARE(child->referencedAttributeType(2), QStringLiteral("BIGINT"));
        QCOMPARE(child->referencedAttributeType(7), QStringLiteral("undefined"));
        QCOMPARE(child->referencedKeyType(-1), QString());
    }

    void keyTypeFollowsAlongRelationships()
    {
        ERScene scene;
        EntityItem* a = makeEntity(QStringLiteral("A"), {{"id", "INT", true}}, &scene);
        EntityItem* b = makeEntity(QStringLiteral("B"), {{"bid", "INT", true}}, &scene);
        EntityItem* c = makeEntity(QStringLiteral("C"), {}, &scene);
        connectEntities(scene, a, b);
        // Has to come before b is connected to c, since c receives the rows that are keys of b at
        // that moment.
        b->setAttributeKeyFlags(1, true, false); // B's foreign key "id" is part of its key
        connectEntities(scene, b, c);
        QCOMPARE(rowNames(*c), (QStringList{"bid", "id"}));

        QStringList order;
        // The lambda copies the entity pointer because the loop variable is gone when the signal
        // comes; order is captured by reference to record all three entities in one sequence.
        for (EntityItem* entity : {a, b, c}) {
            connect(entity, &EntityItem::attributeEdited, this,
                    [&order, entity](int index, const QString&, const QString& name, const QString& type) {
                        order.append(
                            QStringLiteral("%1.%2:%3:%4").arg(entity->title()).arg(index).arg(name, type));
                    });
        }
        a->setAttributeType(0, QStringLiteral("BIGINT"));
        // Signals follow the chain from A to C. The index is 1 in B and C because id stands behind
        // bid there.
        QCOMPARE(order, (QStringList{"A.0:id:BIGINT", "B.1:id:BIGINT", "C.1:id:BIGINT"}));
        QCOMPARE(c->attributeType(0), QStringLiteral("INT"));

        // The same type again changes and signals nothing.
        order.clear();
        a->setAttributeType(0, QStringLiteral("BIGINT"));
        QVERIFY(order.isEmpty());

        // Editing a key's type in place propagates as well.
        SingleLineTextItem* editor = b->beginEditingCell(CellRef::type(0));
        editor->setPlainText(QStringLiteral("SMALLINT"));
        b->onAttributeEditingFinished(editor);
        QCOMPARE(c->attributeType(0), QStringLiteral("SMALLINT"));
    }

    void keyTypeCycleEnds()
    {
        ERScene scene;
        EntityItem* a = makeEntity(QStringLiteral("A"), {{"id", "INT", true}}, &scene);
        connectEntities(scene, a, a);
        QCOMPARE(rowNames(*a), (QStringList{"id", "id_2"}));
        // Making the copy a key too closes the circle: row 0 feeds row 1 through the loop edge,
        // and row 1 is now itself a key at that edge's start.
        a->setAttributeKeyFlags(1, true, false);
        QSignalSpy edits(a, &EntityItem::attributeEdited);
        a->setAttributeType(0, QStringLiteral("BIGINT"));
        QCOMPARE(a->attributeType(1), QStringLiteral("BIGINT"));
        // One signal per row: the change reaches id_2 and stops instead of going round the loop
        // again.
        QCOMPARE(edits.count(), 2);
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class;
// without it the meta-object code would be missing at link time.
TESSVAR_TEST(EntityForeignKeysTest)
#include "EntityForeignKeysTest.moc"
