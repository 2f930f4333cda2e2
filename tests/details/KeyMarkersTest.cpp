// Key markers: the entity's primary-key, unique and foreign-key markers follow the table's constraints.
#include "DetailsTestSupport.h"
#include "TestRegistry.h"

#include <QSignalSpy>

using namespace detailstest;

namespace {

// Adds a constraint directly to the table, without using the panel's buttons or cells. The names
// become column ids in the given order, and each must exist in the table because the lookup result
// is dereferenced directly.
ConstraintItem* addKey(TableItem* table, int type, const QStringList& columnNames)
{
    ConstraintItem* constraint = table->addConstraint();
    constraint->setType(type);
    QStringList ids;
    for (const QString& name : columnNames)
        ids << table->columnByName(name)->id();
    constraint->setColumns(ids);
    return constraint;
}

// Names of the entity rows that carry the primary marker, or the unique marker if primary is
// false, in row order. Comparing this list shows missing and surplus markers alike.
QStringList marked(const EntityItem* entity, bool primary)
{
    QStringList names;
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (primary ? entity->isAttributePrimaryKey(i) : entity->isAttributeUniqueKey(i))
            names << entity->attributeName(i);
    }
    return names;
}

// Puts both markers on every row. That is wrong for at least one row in each data case, so the
// next sync has something to correct.
void markEveryRow(EntityItem* entity)
{
    for (int i = 0; i < entity->attributeCount(); ++i)
        entity->setAttributeKeyFlags(i, true, true);
}

} // namespace

// Compares the markers on an entity's rows with the constraints of the table it is bound to.
// Constraints are changed either directly or through the panel's widgets, after which a refresh, a
// handler or syncKeyMarkers() brings the markers into line. Where the change happens decides
// whether it is announced: corrections made inside a refresh stay silent, while outside one
// columnPresentationChanged is emitted once for primary and unique markers. Foreign-key markers
// hold a relationship's id and are checked without any announcement.
class DetailsKeyMarkersTest : public QObject {
    Q_OBJECT

private slots:
    void markersFollowTheConstraints_data()
    {
        QTest::addColumn<QStringList>("primary");
        QTest::addColumn<QStringList>("unique");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expectedPrimary");
        QTest::addColumn<QStringList>("expectedUnique");
        const QStringList rows{"id", "name", "amount"};
        QTest::newRow("no constraints") << QStringList{} << QStringList{} << rows << QStringList{} << QStringList{};
        // The column id is in both constraints and has to carry both markers at once.
        QTest::newRow("primary and unique") << QStringList{"id"} << QStringList{"id", "name"} << rows
                                            << QStringList{"id"} << QStringList{"id", "name"};
        // Rows are matched to columns by exact name: ID is not id and Name is not name, so neither
        // gets a marker.
        QTest::newRow("row in another letter case")
            << QStringList{"id"} << QStringList{"name"} << QStringList{"ID", "Name", "amount"} << QStringList{}
            << QStringList{};
        QTest::newRow("composite key") << QStringList{"id", "amount"} << QStringList{} << rows
                                       << QStringList{"id", "amount"} << QStringList{};
    }

    void markersFollowTheConstraints()
    {
        QFETCH(QStringList, primary);
        QFETCH(QStringList, unique);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expectedPrimary);
        QFETCH(QStringList, expectedUnique);
        PanelFixture f;
        EntityItem entity(QStringLiteral("T"), QSizeF(100, 60));
        entity.setId(f.table->id());
        for (const QString& row : rows)
            entity.addAttribute(row, QStringLiteral("TEXT"), true, true, false, false);
        if (!primary.isEmpty())
            addKey(f.table, ConstraintItem::PrimaryKey, primary);
        if (!unique.isEmpty())
            addKey(f.table, ConstraintItem::Unique, unique);

        // Attached before the bind, so an announcement made during that refresh would be counted.
        QSignalSpy presentation(f.panel, &TableDetailsController::columnPresentationChanged);
        f.panel->setTable(f.model, f.table, &entity);
        // Markers corrected by a refresh announce nothing.
        QCOMPARE(presentation.count(), 0);
        QCOMPARE(marked(&entity, true), expectedPrimary);
        QCOMPARE(marked(&entity, false), expectedUnique);

        // Outside a refresh: one announcement however many rows changed, none when nothing changed.
        markEveryRow(&entity);
        f.panel->syncKeyMarkers();
        QCOMPARE(presentation.count(), 1);
        QCOMPARE(marked(&entity, true), expectedPrimary);
        QCOMPARE(marked(&entity, false), expectedUnique);
        f.panel->syncKeyMarkers();
        QCOMPARE(presentation.count(), 1);
        // The entity is a local declared after the fixture and is destroyed first, so the panel
        // lets go of it here.
        f.panel->clear();
    }

    // Follows a column into the primary key through the panel: its nullability, its check box in
    // the grid and its marker all have to change together.
    void nullableColumnJoiningTheKeyBecomesNotNullable()
    {
        PanelFixture f;
        f.showTable();
        QVERIFY(f.name->isNullable());
        QSignalSpy presentation(f.panel, &TableDetailsController::columnPresentationChanged);
        f.addConstraint(ConstraintItem::PrimaryKey);
        ConstraintItem* pk = f.table->constraintByType(ConstraintItem::PrimaryKey);
        // A constraint added this way starts with the first column, id.
        QCOMPARE(pk->columns(), QStringList{f.id->id()});
        // The refresh after the add set the marker: nothing announced.
        QCOMPARE(presentation.count(), 0);
        // Picking "name" as the key's second column goes through the constraint handlers.
        f.ui.tableViewConstraints->setCurrentIndex(f.grids().constraints()->index(0, 0));
        // The next column not yet in the key is name, which is nullable until this click.
        f.ui.toolButtonAddConstraintColumn->click();
        QCOMPARE(pk->columns(), (QStringList{f.id->id(), f.name->id()}));
        QVERIFY(!f.name->isNullable());
        QStandardItemModel* grid = f.grids().columns();
        // Grid column 5 is the nullable check box. The row is looked up by column id and not
        // assumed.
        QCOMPARE(grid->item(rowOfKey(grid, f.name->id()), 5)->checkState(), Qt::Unchecked);
        QVERIFY(f.entity->isAttributePrimaryKey(entityRow(f.entity, QStringLiteral("name"))));

        // A kind change made through the cell announces the new markers once.
        ConstraintItem* uk = f.table->addConstraint();
        // No type is set: a new constraint counts as unique, as the marker check after the refresh
        // confirms.
        uk->setColumns({f.amount->id()});
        f.panel->refresh();
        QVERIFY(f.entity->isAttributeUniqueKey(entityRow(f.entity, QStringLiteral("amount"))));
        // Starts the count afresh, so that only the kind change below is measured.
        presentation.clear();
        editCell(f.grids().constraints(), rowOfKey(f.grids().constraints(), uk->id()), 1,
                 QStringLiteral("Check"));
        QCOMPARE(presentation.count(), 1);
        QVERIFY(!f.entity->isAttributeUniqueKey(entityRow(f.entity, QStringLiteral("amount"))));
        settle();
        // The refresh left pending by the cell edit finds the markers already right and adds no
        // second announcement.
        QCOMPARE(presentation.count(), 1);
    }

    // A foreign-key marker needs both a constraint and a relationship that names it; the entity
    // row then stores the relationship's id.
    void foreignKeyMarkersFollowRelationships()
    {
        PanelFixture f;
        TableItem* parent = f.model->addTable();
        parent->setName(QStringLiteral("P"));
        ColumnItem* x = addColumn(parent, QStringLiteral("x"), QStringLiteral("BIGINT"));
        ConstraintItem* fk = f.table->addConstraint();
        fk->setType(ConstraintItem::ForeignKey);
        fk->setColumns({f.name->id()});
        fk->setReferencedTableId(parent->id());
        fk->setReferencedColumns({x->id()});
        RelationshipItem* rel = f.model->addRelationship();
        rel->setName(QStringLiteral("P_T"));
        rel->setFromTableId(parent->id());
        rel->setToTableId(f.table->id());
        // Ties the edge to the constraint. The row to mark is found through the constraint's
        // column, here name.
        rel->setConstraintId(fk->id());
        // A row tied to an edge that is none of this table's relationships keeps its marker.
        f.entity->setAttributeFkEdgeId(entityRow(f.entity, QStringLiteral("amount")), QStringLiteral("elsewhere"));

        QSignalSpy presentation(f.panel, &TableDetailsController::columnPresentationChanged);
        f.showTable();
        const int nameRow = entityRow(f.entity, QStringLiteral("name"));
        QCOMPARE(f.entity->attributeFkEdgeId(nameRow), rel->id());
        QCOMPARE(f.entity->attributeFkEdgeId(entityRow(f.entity, QStringLiteral("amount"))), QStringLiteral("elsewhere"));
        QCOMPARE(f.entity->attributeFkEdgeId(entityRow(f.entity, QStringLiteral("id"))), QString());

        // Removing the column from the foreign key clears the row's marker; nothing is announced.
        f.ui.tableViewConstraints->setCurrentIndex(f.grids().constraints()->index(0, 0));
        f.ui.tableViewConsColumns->setCurrentIndex(f.grids().constraintColumns()->index(0, 2));
        f.ui.toolButtonRemoveConstraintColumn->click();
        QVERIFY(fk->columns().isEmpty());
        QCOMPARE(f.entity->attributeFkEdgeId(nameRow), QString());
        QCOMPARE(presentation.count(), 0);

        // A foreign key whose relationship is gone marks nothing and leaves old ids alone.
        fk->setColumns({f.name->id()});
        // Put back by hand, because taking the column out of the key cleared it. Once the
        // relationship is removed, the panel no longer knows this id as one of the table's own and
        // keeps it, as it did with "elsewhere".
        f.entity->setAttributeFkEdgeId(nameRow, rel->id());
        f.model->removeRelationship(rel->id());
        f.panel->refresh();
        QCOMPARE(f.entity->attributeFkEdgeId(nameRow), rel->id());
    }

    // Covers the binds in which marking has to be skipped: no entity, an entity that is a view,
    // and no model.
    void viewsAndMissingPiecesAreLeftAlone()
    {
        PanelFixture f;
        // The key is on name, a nullable column, so an unwanted correction would show in
        // isNullable().
        addKey(f.table, ConstraintItem::PrimaryKey, {"name"});
        // Without an entity: the key's columns keep their nullability.
        f.panel->setTable(f.model, f.table, nullptr);
        QVERIFY(f.name->isNullable());
        // An entity view is never marked.
        EntityItem view(QStringLiteral("V"), QSizeF(100, 60));
        view.setKind(EntityKind::EntityView);
        // The view carries the table's own id and a row named like the key column, so its kind
        // alone keeps it from being marked.
        view.setId(f.table->id());
        view.addAttribute(QStringLiteral("name"), QStringLiteral("TEXT"), false, false, false, false);
        f.panel->setTable(f.model, f.table, &view);
        QVERIFY(!view.isAttributePrimaryKey(0));
        QVERIFY(f.name->isNullable());
        // Without a model the foreign-key markers are untouched.
        f.entity->setAttributeFkEdgeId(0, QStringLiteral("some-edge"));
        // Relationships are found through the model. Without one the panel cannot tell whether the
        // edge still exists, so the stored id has to stay.
        f.panel->setTable(nullptr, f.table, f.entity);
        QCOMPARE(f.entity->attributeFkEdgeId(0), QStringLiteral("some-edge"));
        f.panel->clear();
    }
};

TESSVAR_TEST(DetailsKeyMarkersTest)
#include "KeyMarkersTest.moc"
