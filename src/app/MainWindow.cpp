// Construction, destruction and the modal seam of the main window.
#include "app/MainWindow.h"

#include "app/BusySpinnerWidget.h"
#include "dbimport/SchemaImporter.h"
#include "details/TableDetailsController.h"
#include "details/TablePropertiesPanel.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "dialogs/EdgeEditDialog.h"
#include "dialogs/EntityEditDialog.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsPathItem>
#include <QKeySequence>
#include <QMessageBox>
#include <QToolBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // The form; its named slots connect here.
    ui = new Ui::MainWindow;
    ui->setupUi(this);

    // The busy overlay.
    m_spinner = new BusySpinnerWidget(this);

    // The explorer's models and tree settings.
    initializeTreeModel();

    // Both click handlers run on every click, in this order; each acts only in its own mode.
    connect(ui->view, &ERView::sceneClicked, this, &MainWindow::onSceneClickedPlaceItem);
    connect(ui->view, &ERView::sceneClicked, this, &MainWindow::onAddRelationshipClick);
    connect(ui->view, &ERView::escapePressed, this, &MainWindow::onEscapePressed);

    // The view repaints its whole viewport on every change.
    ui->view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    // The theme shortcut lives on the view but works anywhere in the window.
    auto* themeShortcut = new QAction(ui->view);
    themeShortcut->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    ui->view->addAction(themeShortcut);
    connect(themeShortcut, &QAction::triggered, this, &MainWindow::onToggleThemeShortcut);

    // The one scene, without a Qt parent.
    m_scene = new ERScene;
    // The style and edit dialogs that the items' context menus ask for.
    connect(m_scene, &ERScene::textStyleDialogRequested, this, &MainWindow::showTextStyleDialog);
    connect(m_scene, &ERScene::groupStyleDialogRequested, this, &MainWindow::showGroupStyleDialog);
    connect(m_scene, &ERScene::entityEditDialogRequested, this, &EntityEditDialog::runFor);
    connect(m_scene, &ERScene::edgeEditDialogRequested, this, &EdgeEditDialog::runFor);
    ui->view->setScene(m_scene);
    // The model follows the scene through the sync; the window redraws what the sync reports.
    m_sync = new ProjectSync(m_scene, this);
    connect(m_sync, &ProjectSync::projectTreeChanged, this, &MainWindow::rebuildProjectTree);
    connect(m_sync, &ProjectSync::entityTitleEdited, this, &MainWindow::onEntityTitleEdited);
    connect(m_sync, &ProjectSync::detailsRefreshRequested, this, &MainWindow::refreshTableDetails);
    connect(m_sync, &ProjectSync::treeSelectionRefreshRequested, this,
            &MainWindow::syncTreeSelectionFromScene);

    // Explorer drops, then mouse moves.
    connect(ui->view, &ERView::explorerDropRequested, this, &MainWindow::onExplorerDropRequested);
    connect(ui->view, &ERView::sceneMouseMoved, this, &MainWindow::onSceneMouseMoved);

    // Zoom actions, on the window and on the view.
    auto* zoomInAction = new QAction(this);
    auto* zoomOutAction = new QAction(this);
    m_resetZoomAction = new QAction(this);
    m_fitAllAction = new QAction(this);
    zoomInAction->setShortcut(QKeySequence::ZoomIn);
    zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    m_resetZoomAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    m_fitAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+9")));
    m_fitAllAction->setIcon(QIcon(QStringLiteral(":/images/resources/images/fit_screen.png")));
    m_fitAllAction->setText(QStringLiteral("Fit all"));
    m_fitAllAction->setToolTip(QStringLiteral("Fit all (Ctrl+9)"));
    m_resetZoomAction->setText(QStringLiteral("1:1"));
    m_resetZoomAction->setToolTip(QStringLiteral("Reset zoom (Ctrl+0)"));
    const QList<QAction*> zoomActions{zoomInAction, zoomOutAction, m_resetZoomAction, m_fitAllAction};
    for (QAction* a : zoomActions) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    for (QAction* a : zoomActions)
        ui->view->addAction(a);
    connect(zoomInAction, &QAction::triggered, ui->view, &ERView::zoomIn);
    connect(zoomOutAction, &QAction::triggered, ui->view, &ERView::zoomOut);
    connect(m_resetZoomAction, &QAction::triggered, ui->view, &ERView::resetZoom);
    connect(m_fitAllAction, &QAction::triggered, ui->view, &ERView::fitAll);

    // The zoom slider follows the view.
    connect(ui->view, &ERView::zoomChanged, this, &MainWindow::sliderSetZoom);

    // The explorer and the panel follow the scene's selection.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &MainWindow::onSceneSelectionChanged);

    // The keyboard entries into the current entity.
    auto* editEntityAction = new QAction(this);
    editEntityAction->setShortcut(QKeySequence(QStringLiteral("F2")));
    addAction(editEntityAction);
    connect(editEntityAction, &QAction::triggered, this, &MainWindow::onEditEntityShortcut);
    auto* newAttributeAction = new QAction(this);
    newAttributeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    addAction(newAttributeAction);
    connect(newAttributeAction, &QAction::triggered, this, &MainWindow::onNewAttributeShortcut);

    // Delete and Backspace delete the selection. Backspace is the plain key: the standard key
    // QKeySequence::Backspace is bound to nothing on some platforms.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* deleteAction = new QAction(this);
        deleteAction->setShortcut(key);
        deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(deleteAction);
        connect(deleteAction, &QAction::triggered, this, &MainWindow::deleteSelection);
    }

    // The explorer and the properties panel show at start.
    ui->dockWidgetExplorer->show();
    ui->actionShow_Properties->setChecked(true);

    // Icon-only tool bar, theme toggle pushed to the right end.
    if (QToolBar* toolBar = ui->toolBar) {
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (QAction* toggle = ui->actionToggle_Theme) {
            auto* spacer = new QWidget(toolBar);
            spacer->setObjectName(QStringLiteral("toolBarThemeSpacer"));
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            spacer->setMinimumWidth(0);
            QAction* before = toggle;
            const QList<QAction*> actions = toolBar->actions();
            const qsizetype at = actions.indexOf(toggle);
            if (at > 0 && actions.at(at - 1)->isSeparator())
                before = actions.at(at - 1);
            toolBar->insertWidget(before, spacer);
        }
    }

    // Diagram tool buttons, icons, the starting theme and the status bar.
    setupDiagramToolButtons();
    cacheActionIcons();
    ThemeManager& tm = ThemeManager::instance();
    tm.setTheme(tm.kind() == ThemeKind::Dark ? ThemeKind::Light : ThemeKind::Dark);
    adjustThemeColors(tm);
    setupStatusBar();
    applyThemedToolButtonIcons(tm.kind());

    // The properties panel; its signals reach the window's and the sync's handlers.
    m_details = new TableDetailsController(ui->propertiesPanel->form(), this);
    m_details->setEntityResolver([this](const QString& id) { return m_sync->resolveEntityById(id); });
    connect(m_details, &TableDetailsController::objectRenameRequested, this, &MainWindow::onObjectRenameRequested);
    connect(m_details, &TableDetailsController::mappingsChanged, this, &MainWindow::onMappingsChanged);
    connect(m_details, &TableDetailsController::columnPresentationChanged, m_sync,
            &ProjectSync::onColumnPresentationChanged);
    connect(m_details, &TableDetailsController::columnRemovalRequested, this, &MainWindow::onColumnRemovalRequested);
    connect(m_details, &TableDetailsController::relationshipConstraintRemoved, this,
            &MainWindow::onRelationshipConstraintRemoved);

    // The dialect, then an empty project in the tree.
    connect(m_dialectCombo, &QComboBox::currentTextChanged, this, &MainWindow::onDialectChanged);
    if (m_scene)
        m_scene->setDialect(m_dialectCombo->currentText());
    createEmptyProject();
    rebuildProjectTree();
}

MainWindow::~MainWindow()
{
    // A database import still running ends with the window: its importer, a child, reports while it
    // stops, and nothing of the window may hear that any more.
    m_schemaImporter = nullptr;
    const QList<SchemaImporter*> importers = findChildren<SchemaImporter*>(Qt::FindDirectChildrenOnly);
    for (SchemaImporter* importer : importers)
        disconnect(importer, nullptr, nullptr, nullptr);
    if (m_rubberBand) {
        if (m_scene)
            m_scene->removeItem(m_rubberBand);
        delete m_rubberBand;
        m_rubberBand = nullptr;
    }
    delete ui;
    ui = nullptr;
    // The icon caches forget dying actions and buttons; they die after these members, so stop that.
    for (auto it = m_actionIconsPlain.cbegin(); it != m_actionIconsPlain.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    for (auto it = m_toolButtonIconsPlain.cbegin(); it != m_toolButtonIconsPlain.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    // The overlay first: it waits for a running worker before anything else of the window goes.
    delete m_spinner;
    m_spinner = nullptr;
    // The scene has no Qt parent; the view (a child widget) is destroyed by the base class after this
    // body, so detach it first and then delete the scene.
    if (QGraphicsView* view = findChild<ERView*>(QStringLiteral("view")))
        view->setScene(nullptr);
    delete m_scene;
    m_scene = nullptr;
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}

ProjectItem* MainWindow::project() const
{
    return m_sync ? m_sync->project() : nullptr;
}

ModelItem* MainWindow::currentModel() const
{
    return m_sync ? m_sync->currentModel() : nullptr;
}

DiagramItem* MainWindow::currentDiagram() const
{
    return m_sync ? m_sync->currentDiagram() : nullptr;
}

void MainWindow::showFailure(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The text may quote a file name or a system message: never interpret it as markup.
    box.setTextFormat(Qt::PlainText);
    runModal(box);
}
