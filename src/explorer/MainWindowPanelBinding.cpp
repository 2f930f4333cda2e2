// Properties-panel binding: which table or view the panel shows, the panel's notifications, and the
// question before a column leaves the diagram or the model.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/items/EntityItem.h"
#include "explorer/ProjectTreeModel.h"
#include "model/ColumnItem.h"
#include "model/ModelItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

// The current canvas entity decides what the panel shows; the tree's current row counts only when
// there is none.
void MainWindow::refreshTableDetails()
{
    // The isUpdating test keeps a change made by the panel itself from reloading it halfway.
    if (m_sync->isSuppressed() || !m_details || m_details->isUpdating())
        return;
    m_details->setProject(project());
    m_details->setDefaultDialect(m_dialectCombo ? m_dialectCombo->currentText() : QString());

    if (EntityItem* entity = m_sync->currentEntity()) {
        ModelItem* model = nullptr;
        if (entity->kind() == EntityKind::EntityView) {
            ViewItem* view = m_sync->viewForEntity(entity, &model);
            m_details->setView(model, view, entity);
            return;
        }
        TableItem* table = m_sync->tableForEntity(entity, &model);
        m_details->setTable(model, table, entity);
        return;
    }

    QTreeView* tree = ui ? ui->treeViewProject : nullptr;
    if (!tree || !tree->selectionModel()) {
        m_details->clear();
        return;
    }
    // This is the current row, not the selection, so with several rows selected the panel follows
    // one of them.
    const QModelIndex current = tree->currentIndex();
    const QString kind = current.data(KindRole).toString();
    const QString id = current.data(IdRole).toString();
    ModelItem* model = nullptr;
    if (current.isValid() && kind == ExplorerKind::Table) {
        // The columns are synced from the entity before the table is looked up, so the panel reads
        // the table after that step.
        if (EntityItem* entity = m_sync->findEntityOnScene(id))
            m_sync->syncTableColumnsFromEntity(entity);
        TableItem* table = m_sync->findTableForDetails(id, &model);
        m_details->setTable(model, table, m_sync->findEntityOnScene(id));
    } else if (current.isValid() && kind == ExplorerKind::View) {
        ViewItem* view = m_sync->findViewForDetails(id, &model);
        m_details->setView(model, view, m_sync->findEntityOnScene(id));
    } else {
        m_details->clear();
    }
}

void MainWindow::onMappingsChanged()
{
    // A rebuild ends by refreshing the panel, so it is not started while the panel is updating.
    if (m_details && !m_details->isUpdating())
        rebuildProjectTree();
}

void MainWindow::onEntityTitleEdited(EntityItem* entity, const QString& title)
{
    // applyModelColumns sets a title under this flag; such a title must not be treated as a rename
    // by the user.
    if (m_updatingTree)
        return;
    const QString id = m_sync->stableEntityId(entity);
    if (id.isEmpty())
        return;
    const QString kind = entity->kind() == EntityKind::EntityView ? ExplorerKind::View : ExplorerKind::Table;
    // An empty title falls back to the one the entity holds.
    applyModelObjectName(kind, id, title.isEmpty() ? entity->title() : title, entity);
    refreshTableDetails();
}

void MainWindow::removeTableColumnInteractively(ModelItem* model, TableItem* table, ColumnItem* column,
                                                EntityItem* entity, int attributeIndex)
{
    // The column's own name comes first, then the text of the canvas row, then the word "column",
    // so the question always has something to show.
    QString displayed = column ? column->name() : QString();
    if (!column && entity && attributeIndex >= 0)
        displayed = entity->attributeName(attributeIndex);
    if (displayed.isEmpty())
        displayed = QStringLiteral("column");

    QMessageBox box(QMessageBox::Question, QStringLiteral("Remove column"),
                    QStringLiteral("Remove column \"%1\"?").arg(displayed), QMessageBox::NoButton, this);
    box.setInformativeText(
        QStringLiteral("Remove from diagram hides the column on this diagram only.\n"
                       "Remove from model deletes it from the table and from every diagram."));
    QPushButton* fromDiagram = box.addButton(QStringLiteral("Remove from diagram"), QMessageBox::AcceptRole);
    QPushButton* fromModel = box.addButton(QStringLiteral("Remove from model"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter on the freshly opened box
    // nor Esc removes anything.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    runModal(box);
    QAbstractButton* clicked = box.clickedButton();
    // Cancel and a closed box both end here, before anything is changed.
    if (clicked != fromDiagram && clicked != fromModel)
        return;

    m_sync->removeTableColumn(model, table, column, entity, attributeIndex, displayed,
                              clicked == fromDiagram ? ProjectSync::ColumnRemoval::FromDiagram
                                                     : ProjectSync::ColumnRemoval::FromModel);
    // The diagram is captured after the removal, so that it is stored in its new state, and the
    // panel and tree follow.
    m_sync->captureCurrentDiagram();
    refreshTableDetails();
    syncTreeSelectionFromScene();
}

void MainWindow::onColumnRemovalRequested(const QString& columnId)
{
    ModelItem* model = nullptr;
    TableItem* table = nullptr;
    // An unknown id does nothing. The entity is the one found on the scene for the table, and -1
    // says that no canvas row is given, so the question takes the name from the column.
    if (ColumnItem* column = m_sync->findColumn(columnId, &model, &table))
        removeTableColumnInteractively(model, table, column, m_sync->findEntityOnScene(table->id()), -1);
}
