// MainWindow's explorer members for the dialect combo and the quiet selection release.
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
#include <QSignalBlocker>

void MainWindow::onDialectChanged(const QString& text)
{
    if (m_scene)
        m_scene->setDialect(text);
    if (m_sync->isSuppressed())
        return;
    if (currentModel())
        currentModel()->setDialect(text);
    rebuildProjectTree();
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

