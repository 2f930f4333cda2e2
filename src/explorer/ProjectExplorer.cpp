// The explorer widget: its form, what it is given by the window and hears from it, the default names of
// new models and diagrams, and the quiet release and emptying of the scene.
#include "explorer/ProjectExplorer.h"

#include "details/TableDetailsController.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"
#include "ui_ProjectExplorer.h"

#include <QComboBox>
#include <QSet>

ProjectExplorer::ProjectExplorer(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectExplorer>())
{
    m_ui->setupUi(this);
    initializeTreeModel();
}

// Defined here because the header only declares Ui::ProjectExplorer, and the unique_ptr needs the
// complete type to delete it.
ProjectExplorer::~ProjectExplorer() = default;

// Drops the connections to the old sync and its scene before making new ones, so setting the same
// sync again does not make the slots run twice. Null detaches the explorer: the scene goes with
// it, and project, currentModel and currentDiagram then answer null.
void ProjectExplorer::setSync(ProjectSync* sync)
{
    if (m_sync)
        disconnect(m_sync, nullptr, this, nullptr);
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    m_sync = sync;
    // The scene is read from the sync once, here, and the selection connection below belongs to
    // that scene.
    m_scene = sync ? sync->scene() : nullptr;
    if (!sync)
        return;
    connect(sync, &ProjectSync::projectTreeChanged, this, &ProjectExplorer::rebuildProjectTree);
    connect(sync, &ProjectSync::entityTitleEdited, this, &ProjectExplorer::onEntityTitleEdited);
    connect(sync, &ProjectSync::detailsRefreshRequested, this, &ProjectExplorer::refreshTableDetails);
    connect(sync, &ProjectSync::treeSelectionRefreshRequested, this,
            &ProjectExplorer::syncTreeSelectionFromScene);
    if (m_scene)
        connect(m_scene, &QGraphicsScene::selectionChanged, this, &ProjectExplorer::onSceneSelectionChanged);
}

// Swaps the panel as setSync swaps the sync: old connections go first, and null leaves the
// explorer without a panel, which the methods below check for.
void ProjectExplorer::setDetails(TableDetailsController* details)
{
    if (m_details)
        disconnect(m_details, nullptr, this, nullptr);
    m_details = details;
    if (!details)
        return;
    connect(details, &TableDetailsController::objectRenameRequested, this,
            &ProjectExplorer::onObjectRenameRequested);
    connect(details, &TableDetailsController::mappingsChanged, this, &ProjectExplorer::onMappingsChanged);
    connect(details, &TableDetailsController::columnRemovalRequested, this,
            &ProjectExplorer::onColumnRemovalRequested);
    connect(details, &TableDetailsController::relationshipConstraintRemoved, this,
            &ProjectExplorer::onRelationshipConstraintRemoved);
}

void ProjectExplorer::setDialectBox(QComboBox* box)
{
    m_dialectBox = box;
}

// The sync pointer is guarded, so this answers null both before setSync and after the sync has
// been destroyed. Callers must expect null.
ProjectItem* ProjectExplorer::project() const
{
    return m_sync ? m_sync->project() : nullptr;
}

ModelItem* ProjectExplorer::currentModel() const
{
    return m_sync ? m_sync->currentModel() : nullptr;
}

DiagramItem* ProjectExplorer::currentDiagram() const
{
    return m_sync ? m_sync->currentDiagram() : nullptr;
}

// With tables "Table_1" and "table_2" the prefix "table_" gives "table_3". The names go into the
// set in lower case to suit the comparison without case. A null model has no names taken.
QString ProjectExplorer::uniqueObjectName(const ModelItem* model, const QString& prefix)
{
    QSet<QString> taken;
    if (model) {
        // The test is for the start of the prefix and minds case, so "view_" looks among the
        // views, and a prefix such as "View_" would look among the tables.
        if (prefix.startsWith(QLatin1String("view"))) {
            const QList<ViewItem*> views = model->views();
            for (const ViewItem* view : views)
                taken.insert(view->name().toLower());
        } else {
            const QList<TableItem*> tables = model->tables();
            for (const TableItem* table : tables)
                taken.insert(table->name().toLower());
        }
    }
    return ProjectSync::firstFreeName(prefix, taken, Qt::CaseInsensitive);
}

// Lets go of the current entity first, then clears the panel and last the scene's selection.
// Without a sync nothing happens, while a missing panel or scene just skips its step.
void ProjectExplorer::releaseSceneSelection()
{
    if (!m_sync)
        return;
    m_sync->setCurrentEntity(nullptr);
    if (m_details)
        m_details->clear();
    if (m_scene) {
        // The guard works by its lifetime, so it must stay a named local that outlives the call
        // below.
        const ProjectSync::Quiet guard(*m_sync);
        m_scene->releaseSelectionQuietly();
    }
}

void ProjectExplorer::emptySceneQuietly()
{
    if (!m_scene || !m_sync)
        return;
    // Taken before the first change and held to the end of the method, so that clearing the panel,
    // the selection and the items all fall under it.
    const ProjectSync::Quiet guard(*m_sync);
    if (m_details)
        m_details->clear();
    // The selection is released while its items still exist, and only then are they removed.
    m_scene->releaseSelectionQuietly();
    m_scene->clearScene();
}
