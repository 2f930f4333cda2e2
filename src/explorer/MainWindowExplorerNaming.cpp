// Naming from the explorer: in-place renames of tree items, the three name editors and the renames of
// tables and views from the panel and the canvas.
#include "app/MainWindow.h"

#include "diagram/items/EntityItem.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardItem>

// Carries a new name from the tree, the name editors or a rename request into the model object,
// and from there back to the places that show it. The apply methods trim the name, put the old one
// back when nothing is left, and otherwise store it. They raise m_updatingTree while they write,
// and return at once if it is already up; that stops a tree text set by the code from coming back
// through onProjectTreeItemChanged as another rename. The editors are refilled with their signals
// blocked for the same reason.
void MainWindow::refreshNameEditors()
{
    // The three editors are needed together; if one is absent the dialect combo isn't refreshed
    // either.
    if (!m_projectNameEdit || !m_modelNameEdit || !m_diagramNameEdit)
        return;
    const QSignalBlocker projectBlocker(m_projectNameEdit);
    const QSignalBlocker modelBlocker(m_modelNameEdit);
    const QSignalBlocker diagramBlocker(m_diagramNameEdit);
    m_projectNameEdit->setText(project() ? project()->name() : QString());
    m_modelNameEdit->setText(currentModel() ? currentModel()->name() : QString());
    m_modelNameEdit->setEnabled(currentModel() != nullptr);
    m_diagramNameEdit->setText(currentDiagram() ? currentDiagram()->name() : QString());
    m_diagramNameEdit->setEnabled(currentDiagram() != nullptr);
    if (m_dialectCombo) {
        m_dialectCombo->setEnabled(currentModel() != nullptr);
        // A model without a dialect leaves the combo showing what it showed before.
        if (currentModel() && !currentModel()->dialect().isEmpty())
            showDialectInCombo(currentModel()->dialect(), true);
    }
}

void MainWindow::onProjectNameEditingFinished()
{
    if (m_projectNameEdit)
        applyProjectName(m_projectNameEdit->text());
}

void MainWindow::onModelNameEditingFinished()
{
    // With no current model the id is empty, and applyModelName then finds nothing to rename and
    // returns.
    if (m_modelNameEdit)
        applyModelName(currentModel() ? currentModel()->id() : QString(), m_modelNameEdit->text());
}

void MainWindow::onDiagramNameEditingFinished()
{
    if (m_diagramNameEdit)
        applyDiagramName(currentDiagram() ? currentDiagram()->id() : QString(), m_diagramNameEdit->text());
}

void MainWindow::applyProjectName(const QString& name)
{
    if (m_updatingTree || !project())
        return;
    const QString trimmed = name.trimmed();
    // An empty name is refused: editors and tree item go back to the stored one. The guard must be
    // up before the tree text is set, or the change would come back in here.
    if (trimmed.isEmpty()) {
        refreshNameEditors();
        const QScopedValueRollback<bool> guard(m_updatingTree, true);
        updateTreeItemText(ExplorerKind::Project, project()->id(), project()->name());
        return;
    }
    // Compared after trimming, so "Shop " for a project named "Shop" changes no model data; the
    // refresh takes the extra blank out of the editor.
    if (trimmed == project()->name()) {
        refreshNameEditors();
        return;
    }
    // Held until the method returns, so it covers the model change, the tree text and the editors,
    // and then restores the earlier value.
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    project()->setName(trimmed);
    updateTreeItemText(ExplorerKind::Project, project()->id(), trimmed);
    refreshNameEditors();
}

// The id lets the tree rename a model that isn't current. An empty or unknown id falls back to the
// current model.
void MainWindow::applyModelName(const QString& modelId, const QString& name)
{
    if (m_updatingTree)
        return;
    ModelItem* model = (project() && !modelId.isEmpty()) ? project()->model(modelId) : nullptr;
    if (!model)
        model = currentModel();
    if (!model)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        refreshNameEditors();
        const QScopedValueRollback<bool> guard(m_updatingTree, true);
        // A model without a name goes back to the text "Model" in the tree, so its item isn't left
        // blank.
        updateTreeItemText(ExplorerKind::Model, model->id(),
                           model->name().isEmpty() ? QStringLiteral("Model") : model->name());
        return;
    }
    if (trimmed == model->name()) {
        refreshNameEditors();
        return;
    }
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    model->setName(trimmed);
    updateTreeItemText(ExplorerKind::Model, model->id(), trimmed);
    refreshNameEditors();
}

// Works like applyModelName, with the diagram looked up by id across the project, so it may belong
// to a model that isn't current.
void MainWindow::applyDiagramName(const QString& diagramId, const QString& name)
{
    if (m_updatingTree)
        return;
    DiagramItem* diagram = (project() && !diagramId.isEmpty()) ? project()->findDiagram(diagramId) : nullptr;
    if (!diagram)
        diagram = currentDiagram();
    if (!diagram)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        refreshNameEditors();
        const QScopedValueRollback<bool> guard(m_updatingTree, true);
        updateTreeItemText(ExplorerKind::Diagram, diagram->id(), diagram->name());
        return;
    }
    if (trimmed == diagram->name()) {
        refreshNameEditors();
        return;
    }
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    diagram->setName(trimmed);
    updateTreeItemText(ExplorerKind::Diagram, diagram->id(), trimmed);
    refreshNameEditors();
}

// Sends an in-place edit to the method for its kind; items of other kinds are ignored. Changes
// made while the code updates the tree or syncs the selection are no user edits and stop here.
void MainWindow::onProjectTreeItemChanged(QStandardItem* item)
{
    if (m_updatingTree || m_syncingSelection || !item)
        return;
    const QString kind = item->data(KindRole).toString();
    const QString id = item->data(IdRole).toString();
    const QString text = item->text();
    if (kind == ExplorerKind::Project)
        applyProjectName(text);
    else if (kind == ExplorerKind::Model)
        applyModelName(id, text);
    else if (kind == ExplorerKind::Diagram)
        applyDiagramName(id, text);
    else if (kind == ExplorerKind::Table || kind == ExplorerKind::View)
        applyModelObjectName(kind, id, text);
}

// The entity is null when the object isn't on the shown diagram; the rename then works from the
// model alone.
void MainWindow::onObjectRenameRequested(const QString& kind, const QString& id, const QString& name)
{
    applyModelObjectName(kind, id, name, m_sync->findEntityOnScene(id));
}

// Renames a table or view in the model first, then its title on the scene, its tree item and its
// title in the stored diagrams. The source entity may be null; when given, it is used in place of
// a search on the scene.
void MainWindow::applyModelObjectName(const QString& kind, const QString& id, const QString& name,
                                      EntityItem* sourceEntity)
{
    if (m_updatingTree || m_sync->isSuppressed() || id.isEmpty())
        return;
    const bool isTable = kind == ExplorerKind::Table;
    if (!isTable && kind != ExplorerKind::View)
        return;

    // The object and the model that holds it: the current model first, then the others by name.
    const auto findIn = [&](ModelItem* model) -> QObject* {
        if (!model)
            return nullptr;
        // Both kinds are returned as QObject so that one search serves them; isTable decides the
        // cast back further down.
        return isTable ? static_cast<QObject*>(model->table(id)) : static_cast<QObject*>(model->view(id));
    };
    ModelItem* owner = nullptr;
    QObject* object = findIn(currentModel());
    if (object)
        owner = currentModel();
    if (!object && project()) {
        const QList<ModelItem*> models = project()->models();
        for (ModelItem* model : models) {
            if ((object = findIn(model))) {
                owner = model;
                break;
            }
        }
    }
    // An entity on the canvas that no model knows yet is registered first, then looked up again in
    // the current model.
    if (!object && sourceEntity && currentModel()) {
        m_sync->registerEntityInModel(sourceEntity);
        object = findIn(currentModel());
        owner = currentModel();
    }
    if (!object)
        return;

    // Exactly one of the two pointers is set from here on, which is why the other can be used
    // without a check when table is null.
    auto* table = isTable ? static_cast<TableItem*>(object) : nullptr;
    auto* view = isTable ? nullptr : static_cast<ViewItem*>(object);
    const QString oldName = table ? table->name() : view->name();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        updateTreeItemText(kind, id, oldName);
        return;
    }
    EntityItem* entity = sourceEntity ? sourceEntity : m_sync->findEntityOnScene(id);
    if (trimmed == oldName) {
        // The model name may be right while the title on the canvas differs, for example by a
        // trailing blank; the title is then set to the trimmed name.
        if (entity && entity->title() != trimmed) {
            const QScopedValueRollback<bool> guard(m_updatingTree, true);
            entity->setTitle(trimmed);
        }
        updateTreeItemText(kind, id, trimmed);
        return;
    }
    // Raised before the model is touched, so that reactions to the new name which lead back to
    // this method end at its first check.
    const QScopedValueRollback<bool> guard(m_updatingTree, true);
    if (table)
        table->setName(trimmed);
    else
        view->setName(trimmed);
    if (entity && entity->title() != trimmed)
        entity->setTitle(trimmed);
    updateTreeItemText(kind, id, trimmed);
    // The stored diagrams of the model that holds the object, also when it is not the current model.
    m_sync->renameStoredEntityTitle(id, trimmed, owner);
}
