// MainWindow's explorer members for default names, the dialect combo and the quiet selection release.
// The tree, its filter, selection, naming and the model-diagram synchronisation live in the other
// MainWindow*.cpp sources of this folder.
#include "app/MainWindow.h"

#include "details/TableDetailsController.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>

void MainWindow::onDialectChanged(const QString& text)
{
    // The combo now shows what it was given or what the user chose.
    m_dialectComboStale = false;
    if (m_scene)
        m_scene->setDialect(text);
    if (m_sync->isSuppressed())
        return;
    if (currentModel())
        currentModel()->setDialect(text);
    rebuildProjectTree();
}

QString MainWindow::uniqueModelName() const
{
    QSet<QString> taken;
    if (project()) {
        const QList<ModelItem*> models = project()->models();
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
    m_sync->setCurrentEntity(nullptr);
    if (m_details)
        m_details->clear();
    if (m_scene) {
        const ProjectSync::Quiet guard(*m_sync);
        m_scene->releaseSelectionQuietly();
    }
}

