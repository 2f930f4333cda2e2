// The explorer's add commands: the add menu, new models, diagrams, tables and views with their default
// names, and the "Add relationship" dialog.
#include "explorer/ProjectExplorer.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectTreeModel.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DiagramItem.h"
#include "model/DialectCatalogue.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"
#include "ui_ProjectExplorer.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>

void ProjectExplorer::showAddedItem(const QString& kind, const QString& id)
{
    // The new object has no row until the tree is built again, so selecting it has to come second.
    rebuildProjectTree();
    selectExplorerItem(kind, id);
}

// Offers the five kinds of object and passes the choice to the matching add method. The target is
// the model the tree's current row lies in, else the current model. With no target only "Model"
// stays enabled.
void ProjectExplorer::showExplorerAddMenu()
{
    // This has to precede the search for the target: the window makes the project before the
    // signal returns, so the lookups below can already see it.
    if (!project())
        emit projectRequested();
    ModelItem* target = modelForTreeIndex(m_ui->treeViewProject->currentIndex());
    if (!target)
        target = currentModel();
    QMenu menu;
    QAction* model = menu.addAction(QStringLiteral("Model"));
    QAction* diagram = menu.addAction(QStringLiteral("Diagram"));
    QAction* table = menu.addAction(QStringLiteral("Table"));
    QAction* view = menu.addAction(QStringLiteral("View"));
    QAction* relationship = menu.addAction(QStringLiteral("Relationship"));
    diagram->setEnabled(target != nullptr);
    table->setEnabled(target != nullptr);
    view->setEnabled(target != nullptr);
    // One table is enough, as a table may be related to itself.
    relationship->setEnabled(target && !target->tables().isEmpty());
    // The menu runs its own event loop, in which the model may be destroyed. The guarded pointer
    // then turns null, and the add methods do nothing for a null model.
    const QPointer<ModelItem> guarded = target;
    QToolButton* button = m_ui->toolButtonAdd;
    // The lower left corner of the button in screen coordinates, so the menu opens right below it.
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    QAction* chosen = menu.exec(at);
    if (!chosen)
        return;
    if (chosen == model)
        addExplorerModel();
    else if (chosen == diagram)
        addExplorerDiagram(guarded);
    else if (chosen == table)
        addExplorerTable(guarded);
    else if (chosen == view)
        addExplorerView(guarded);
    else if (chosen == relationship)
        addExplorerRelationship(guarded);
}

// Adds a model together with a first diagram, and creates a project beforehand when the sync has
// none.
void ProjectExplorer::addExplorerModel()
{
    if (!m_sync)
        return;
    if (!project()) {
        // The sync holds the project, so it owns this one too.
        m_sync->setProject(new ProjectItem(m_sync));
        project()->setName(QStringLiteral("Untitled Project"));
    }
    const QString dialect = m_dialectBox && !m_dialectBox->currentText().isEmpty()
                                ? m_dialectBox->currentText()
                                : QStringLiteral("Conceptual ER");
    // Asked for before the model is added, so that the new model can't count among the names
    // already taken.
    const QString name = m_sync->uniqueModelName();
    ModelItem* model = project()->addModel();
    model->setName(name);
    model->setDialect(dialect);
    DiagramItem* diagram = model->addDiagram();
    diagram->setName(QStringLiteral("Diagram 1"));
    // The window makes the new diagram and its model current before this returns, so the tree
    // built next already reflects them.
    emit diagramLoadRequested(diagram);
    showAddedItem(ExplorerKind::Model, model->id());
}

void ProjectExplorer::addExplorerDiagram(ModelItem* model)
{
    if (!model)
        return;
    // As with models, the free name is found before the new diagram joins the list.
    const QString name = m_sync->uniqueDiagramName(model);
    DiagramItem* diagram = model->addDiagram();
    diagram->setName(name);
    emit diagramLoadRequested(diagram);
    showAddedItem(ExplorerKind::Diagram, diagram->id());
}

// Gives the new table a key column and a primary key at once. A table named "table_1" gets the
// column "table_1_id", which refuses null, and the constraint "pk_table_1". The table's name must
// be set first because both others are built from it.
void ProjectExplorer::addExplorerTable(ModelItem* model)
{
    if (!model)
        return;
    TableItem* table = model->addTable();
    table->setName(uniqueObjectName(model, QStringLiteral("table_")));
    ColumnItem* column = table->addColumn();
    column->setName(table->name() + QStringLiteral("_id"));
    column->setDataType(defaultIntegerType(model->dialect()));
    column->setNullable(false);
    ConstraintItem* pk = table->addConstraint();
    pk->setType(ConstraintItem::PrimaryKey);
    pk->setName(QStringLiteral("pk_") + table->name());
    // Constraints refer to columns by id, so renaming the column later does not break the key.
    pk->setColumns({column->id()});
    showAddedItem(ExplorerKind::Table, table->id());
}

void ProjectExplorer::addExplorerView(ModelItem* model)
{
    if (!model)
        return;
    ViewItem* view = model->addView();
    view->setName(uniqueObjectName(model, QStringLiteral("view_")));
    showAddedItem(ExplorerKind::View, view->id());
}

// Asks for a parent and a child table, then takes one of two ways. If the model is current and
// both tables are on the scene, the scene creates the edge. Otherwise the relationship, the
// child's new columns and the foreign key are built here in the model.
void ProjectExplorer::addExplorerRelationship(ModelItem* model)
{
    if (!model || model->tables().isEmpty())
        return;
    const QList<TableItem*> tables = model->tables();
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Add relationship"));
    auto* form = new QFormLayout(&dialog);
    auto* parentCombo = new QComboBox(&dialog);
    auto* childCombo = new QComboBox(&dialog);
    parentCombo->setObjectName(QStringLiteral("parentTable"));
    childCombo->setObjectName(QStringLiteral("childTable"));
    for (const TableItem* table : tables) {
        // The table's id travels as the entry's data, and the choice is read back from it, so
        // blank or repeated names can't lead to the wrong table.
        const QString text = table->name().isEmpty() ? QStringLiteral("Table") : table->name();
        parentCombo->addItem(text, table->id());
        childCombo->addItem(text, table->id());
    }
    parentCombo->setCurrentIndex(0);
    // The first two tables are proposed as parent and child. With a single table both boxes show
    // it, which gives a relationship of the table to itself.
    childCombo->setCurrentIndex(tables.size() >= 2 ? 1 : 0);
    form->addRow(QStringLiteral("Parent table"), parentCombo);
    form->addRow(QStringLiteral("Child table"), childCombo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The model may go while the dialog runs its own event loop.
    const QPointer<ModelItem> guarded = model;
    // The raw model pointer may be used below only because this check has passed.
    if (runModal(dialog) != QDialog::Accepted || !guarded)
        return;

    const QString parentId = parentCombo->currentData().toString();
    const QString childId = childCombo->currentData().toString();
    // The tables are looked up again by id, because those listed before the dialog may have been
    // removed while it was open.
    TableItem* parent = model->table(parentId);
    TableItem* child = model->table(childId);
    if (!parent || !child)
        return;

    // Stays null unless the model is the current one and the child is on the scene. If it is set
    // when the code below the scene branch is reached, the child's entity needs its new rows added
    // by hand.
    EntityItem* childEntity = nullptr;
    if (model == currentModel()) {
        EntityItem* parentEntity = m_sync->findEntityOnScene(parentId);
        childEntity = m_sync->findEntityOnScene(childId);
        if (parentEntity && childEntity && m_scene) {
            if (EdgeItem* edge = m_scene->createEdge(parentEntity, childEntity, true)) {
                m_sync->captureCurrentDiagram();
                showAddedItem(ExplorerKind::Relationship, edge->id());
            }
            // Leaves even when the scene made no edge, so a refusal there does not fall through to
            // a relationship built by hand.
            return;
        }
    }

    RelationshipItem* rel = model->addRelationship();
    // The parent is the "from" end and the child the "to" end. Tables "customer" and "order" give
    // the name "customer_order".
    rel->setFromTableId(parentId);
    rel->setToTableId(childId);
    const QString parentName = parent->name().isEmpty() ? QStringLiteral("table") : parent->name();
    const QString childName = child->name().isEmpty() ? QStringLiteral("table") : child->name();
    rel->setName(parentName + QLatin1Char('_') + childName);

    QList<ColumnItem*> keys;
    // The key columns are taken in the order of the primary key, and ids that match no column of
    // the parent are passed over.
    if (const ConstraintItem* pk = parent->constraintByType(ConstraintItem::PrimaryKey)) {
        const QStringList ids = pk->columns();
        for (const QString& id : ids) {
            if (ColumnItem* column = parent->columnById(id))
                keys.append(column);
        }
    }
    // Without a usable primary key the parent's first column stands in as the referenced one.
    if (keys.isEmpty() && !parent->columns().isEmpty())
        keys.append(parent->columns().first());

    QStringList referencedIds;
    QStringList columnIds;
    // Each key column gets a counterpart in the child. The two id lists grow in step, so equal
    // positions pair a child column with the column it references. The keys were collected
    // beforehand, so columns added to a table that references itself are not visited.
    for (const ColumnItem* key : std::as_const(keys)) {
        referencedIds.append(key->id());
        QString name = key->name();
        // For the key "id" of "customer", the child's column is "id" if that is free, else
        // "customer_id", then "customer_id_2", "customer_id_3" and so on.
        if (child->columnByName(name)) {
            name = parentName + QLatin1Char('_') + key->name();
            for (int n = 2; child->columnByName(name); ++n)
                name = parentName + QLatin1Char('_') + key->name() + QLatin1Char('_') + QString::number(n);
        }
        ColumnItem* column = child->addColumn();
        column->setName(name);
        column->setDataType(key->dataType());
        column->setLength(key->length());
        column->setPrecision(key->precision());
        column->setScale(key->scale());
        // The type and its sizes follow the key column, but the new column accepts null even where
        // the key does not.
        column->setNullable(true);
        columnIds.append(column->id());
    }
    ConstraintItem* fk = child->addConstraint();
    fk->setType(ConstraintItem::ForeignKey);
    fk->setName(QStringLiteral("fk_") + rel->name());
    fk->setReferencedTableId(parentId);
    fk->setColumns(columnIds);
    fk->setReferencedColumns(referencedIds);
    // The relationship finds its foreign key by this id, so the constraint has to exist first.
    rel->setConstraintId(fk->id());

    // Reached with an entity when the child is shown but the edge could not be drawn, as when the
    // parent is not on the scene. The entity then gets a row for each new column.
    if (childEntity) {
        for (const QString& id : std::as_const(columnIds)) {
            const ColumnItem* column = child->columnById(id);
            if (!column)
                continue;
            int row = -1;
            for (int i = 0; i < childEntity->attributeCount(); ++i) {
                // A row that already has the column's name, in whatever case, is used again
                // instead of adding a second one.
                if (childEntity->attributeName(i).compare(column->name(), Qt::CaseInsensitive) == 0) {
                    row = i;
                    break;
                }
            }
            if (row < 0) {
                childEntity->addAttribute(column->name(), column->displayType(), false, false, false, false);
                // The new row's index is looked up by name, from the end, so that the last row of
                // that name is the one linked.
                for (int i = childEntity->attributeCount() - 1; i >= 0; --i) {
                    if (childEntity->attributeName(i) == column->name()) {
                        row = i;
                        break;
                    }
                }
            }
            // If the row still can't be found, the column stays in the model without a link on the
            // entity.
            if (row >= 0)
                childEntity->linkAttributeToEdge(row, rel->id());
        }
        // Comes after the loop, so that the capture sees all added rows and links at once.
        m_sync->captureCurrentDiagram();
    }
    showAddedItem(ExplorerKind::Relationship, rel->id());
}
