// The bar of name editors above the diagram: the project, model and diagram names and the dialect box
// show what is current; the names the user types are applied by the explorer, which shows them too.
#include "app/MainWindow.h"

#include "app/ProjectFiles.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectExplorer.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "sync/ProjectSync.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

// Fills the name fields from the current project, model and diagram, and sends finished edits the
// other way, with the id of the current model or diagram. A field without its object is cleared,
// and the model and diagram fields are disabled as well. A changed dialect goes to the scene
// first, then to the current model, and the tree is rebuilt last.
void MainWindow::refreshNameEditors()
{
    if (!m_projectNameEdit || !m_modelNameEdit || !m_diagramNameEdit)
        return;
    // setText emits textChanged; the blockers keep a listener from taking this refresh for typing.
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
        // A model without a dialect leaves the combo's text as it was.
        if (currentModel() && !currentModel()->dialect().isEmpty())
            m_files->showDialectInCombo(currentModel()->dialect(), true);
    }
}

void MainWindow::onProjectNameEditingFinished()
{
    if (m_projectNameEdit)
        m_explorer->applyProjectName(m_projectNameEdit->text());
}

void MainWindow::onModelNameEditingFinished()
{
    if (m_modelNameEdit)
        m_explorer->applyModelName(currentModel() ? currentModel()->id() : QString(),
                                   m_modelNameEdit->text());
}

void MainWindow::onDiagramNameEditingFinished()
{
    if (m_diagramNameEdit)
        m_explorer->applyDiagramName(currentDiagram() ? currentDiagram()->id() : QString(),
                                     m_diagramNameEdit->text());
}

void MainWindow::onDialectChanged(const QString& text)
{
    if (m_scene)
        m_scene->setDialect(text);
    // Suppression holds back the model and the tree only; the scene has already taken the dialect.
    if (m_sync->isSuppressed())
        return;
    if (currentModel())
        currentModel()->setDialect(text);
    m_explorer->rebuildProjectTree();
}
