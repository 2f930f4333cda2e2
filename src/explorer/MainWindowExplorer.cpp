// MainWindow's explorer members for names, the name editors, the dialect combo and the quiet selection
// release. The tree, its filter, the scene lookups and the model registration live in the other
// MainWindow*.cpp sources of this folder.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>

void MainWindow::syncTreeSelectionFromScene()
{
    // Not built yet: there are no tree items to select until the explorer tree exists.
}

void MainWindow::refreshNameEditors()
{
    const auto setQuietly = [](QLineEdit* edit, const QString& text) {
        if (!edit)
            return;
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    };
    setQuietly(m_projectNameEdit, m_project ? m_project->name() : QString());
    setQuietly(m_modelNameEdit, m_currentModel ? m_currentModel->name() : QString());
    setQuietly(m_diagramNameEdit, m_currentDiagram ? m_currentDiagram->name() : QString());
    if (m_currentModel && !m_currentModel->dialect().isEmpty())
        showDialectInCombo(m_currentModel->dialect(), true);
}

void MainWindow::onProjectNameEditingFinished()
{
    if (!m_projectNameEdit || !m_project)
        return;
    m_project->setName(m_projectNameEdit->text());
    rebuildProjectTree();
}

void MainWindow::onModelNameEditingFinished()
{
    if (!m_modelNameEdit || !m_currentModel)
        return;
    m_currentModel->setName(m_modelNameEdit->text());
    rebuildProjectTree();
}

void MainWindow::onDiagramNameEditingFinished()
{
    if (!m_diagramNameEdit || !m_currentDiagram)
        return;
    m_currentDiagram->setName(m_diagramNameEdit->text());
    rebuildProjectTree();
}

void MainWindow::onDialectChanged(const QString& text)
{
    // The combo now shows what it was given or what the user chose.
    m_dialectComboStale = false;
    if (m_scene)
        m_scene->setDialect(text);
    if (m_suppressModelSync)
        return;
    if (m_currentModel)
        m_currentModel->setDialect(text);
    rebuildProjectTree();
}

QString MainWindow::uniqueModelName() const
{
    QSet<QString> taken;
    if (m_project) {
        const QList<ModelItem*> models = m_project->models();
        for (const ModelItem* model : models)
            taken.insert(model->name());
    }
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Model %1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

QString MainWindow::uniqueDiagramName(ModelItem* model) const
{
    QSet<QString> taken;
    if (model) {
        const QList<DiagramItem*> diagrams = model->diagrams();
        for (const DiagramItem* diagram : diagrams)
            taken.insert(diagram->name());
    }
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Diagram %1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

void MainWindow::releaseSceneSelection()
{
    m_currentEntity = nullptr;
    if (m_details)
        m_details->clear();
    if (m_scene) {
        const QScopedValueRollback<bool> guard(m_suppressModelSync, true);
        m_scene->releaseSelectionQuietly();
    }
}

void MainWindow::refreshTableDetails()
{
    if (m_suppressModelSync || !m_details || m_details->isUpdating())
        return;
    // Showing the current entity's table or view comes with the properties-panel binding; with nothing
    // bound yet the panel stays empty.
    m_details->clear();
}

