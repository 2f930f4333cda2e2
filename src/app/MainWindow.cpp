// Construction and destruction of the main window: the form, the scene, the sync, and the collaborators
// that the menus, tool bars, shortcuts and the view reach.
#include "app/MainWindow.h"

#include "app/AutoLayoutCommand.h"
#include "app/BusySpinnerWidget.h"
#include "app/CanvasTools.h"
#include "app/DatabaseImportCommand.h"
#include "app/ExchangeCommands.h"
#include "app/PlainNotice.h"
#include "app/ProjectFiles.h"
#include "app/StyleCommands.h"
#include "app/WindowStatusBar.h"
#include "app/WindowTheme.h"
#include "details/TableDetailsController.h"
#include "details/TablePropertiesPanel.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/EdgeEditDialog.h"
#include "dialogs/EntityEditDialog.h"
#include "explorer/ProjectExplorer.h"
#include "model/DiagramItem.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

// The diagram tool buttons show their actions, icon only, at the tool bar's icon size.
void setupDiagramToolButtons(Ui::MainWindow* ui)
{
    QSize iconSize(16, 16);
    if (ui->toolBar && ui->toolBar->iconSize().width() > 0 && ui->toolBar->iconSize().height() > 0)
        iconSize = ui->toolBar->iconSize();
    const std::pair<QToolButton*, QAction*> pairs[] = {
        {ui->toolButtonAddTable, ui->actionAdd_Table},
        {ui->toolButtonAddView, ui->actionAdd_View},
        {ui->toolButtonAddRelationship, ui->actionAdd_Relationship},
        {ui->toolButtonAddColumn, ui->actionAdd_Column},
        {ui->toolButtonAddText, ui->actionAdd_Text},
        {ui->toolButtonAddGroup, ui->actionAdd_Group},
        {ui->toolButtonEntityColors, ui->actionEntity_Colors},
    };
    for (const auto& [button, action] : pairs) {
        if (!button || !action)
            continue;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(iconSize);
    }
}

// The name-editor dock: fixed across the top, without a title bar.
void setupNameEditorDock(QDockWidget* dock)
{
    auto* emptyTitle = new QWidget(dock);
    emptyTitle->setFixedHeight(0);
    dock->setTitleBarWidget(emptyTitle);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::TopDockWidgetArea);
    dock->setFloating(false);
    dock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dock->show();
}

// Icon-only tool bar with the theme toggle pushed to the right end.
void setupToolBar(QToolBar* toolBar, QAction* toggle)
{
    if (!toolBar)
        return;
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!toggle)
        return;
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

// An action of the window with `key` as shortcut.
QAction* addShortcut(QWidget* owner, const QKeySequence& key)
{
    auto* action = new QAction(owner);
    action->setShortcut(key);
    owner->addAction(action);
    return action;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    ui = new Ui::MainWindow;
    ui->setupUi(this);

    // The busy overlay.
    m_spinner = new BusySpinnerWidget(this);

    // The explorer asks the window to refresh the name editors; its other requests go to the project
    // commands, below.
    m_explorer = ui->projectExplorer;
    connect(m_explorer, &ProjectExplorer::currentNamesChanged, this, &MainWindow::refreshNameEditors);

    // The view repaints its whole viewport on every change.
    ui->view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    // The theme shortcut lives on the view but works anywhere in the window.
    QAction* themeShortcut = addShortcut(ui->view, QKeySequence(QStringLiteral("Ctrl+T")));

    // The one scene, without a Qt parent.
    m_scene = new ERScene;
    // The style and edit dialogs that the items' context menus ask for.
    m_styles = new StyleCommands(m_scene, this);
    connect(m_scene, &ERScene::textStyleDialogRequested, m_styles, &StyleCommands::showTextStyleDialog);
    connect(m_scene, &ERScene::groupStyleDialogRequested, m_styles, &StyleCommands::showGroupStyleDialog);
    connect(m_scene, &ERScene::entityEditDialogRequested, this, &EntityEditDialog::runFor);
    connect(m_scene, &ERScene::edgeEditDialogRequested, this, &EdgeEditDialog::runFor);
    ui->view->setScene(m_scene);
    // The model follows the scene through the sync; the explorer redraws what the sync reports and
    // follows the scene's selection.
    m_sync = new ProjectSync(m_scene, this);
    m_explorer->setSync(m_sync);

    // The canvas tools. Both click handlers run on every click, in this order; each acts only in its mode.
    m_tools = new CanvasTools(ui->view, m_scene, m_sync,
                              {ui->actionAdd_Table, ui->actionAdd_View, ui->actionAdd_Text,
                               ui->actionAdd_Group, ui->actionAdd_Relationship},
                              this);
    connect(ui->view, &ERView::sceneClicked, m_tools, &CanvasTools::placeItem);
    connect(ui->view, &ERView::sceneClicked, m_tools, &CanvasTools::relationshipClick);
    connect(ui->view, &ERView::escapePressed, m_tools, &CanvasTools::leaveMode);
    connect(m_tools, &CanvasTools::treeSelectionRefreshRequested, m_explorer,
            &ProjectExplorer::syncTreeSelectionFromScene);
    for (QAction* mode : {ui->actionAdd_Table, ui->actionAdd_View, ui->actionAdd_Text, ui->actionAdd_Group,
                          ui->actionAdd_Relationship})
        connect(mode, &QAction::triggered, m_tools,
                [this, mode](bool checked) { m_tools->setMode(mode, checked); });
    connect(ui->actionSelect_All, &QAction::triggered, m_tools, &CanvasTools::selectAll);
    connect(ui->actionAdd_Column, &QAction::triggered, m_tools, &CanvasTools::addColumn);

    // Explorer drops, then mouse moves.
    connect(ui->view, &ERView::explorerDropRequested, m_explorer, &ProjectExplorer::onExplorerDropRequested);
    connect(ui->view, &ERView::sceneMouseMoved, m_tools, &CanvasTools::followMouse);

    // The zoom actions and the status bar's controls; the slider follows the view.
    m_statusBar = new WindowStatusBar(ui->statusbar, ui->view, this);

    // The keyboard entries into the current entity.
    connect(addShortcut(this, QKeySequence(QStringLiteral("F2"))), &QAction::triggered, m_tools,
            &CanvasTools::editCurrentEntity);
    connect(addShortcut(this, QKeySequence(QStringLiteral("Ctrl+Return"))), &QAction::triggered, m_tools,
            &CanvasTools::addAttributeToCurrentEntity);

    // Delete and Backspace delete the selection. Backspace is the plain key: the standard key
    // QKeySequence::Backspace is bound to nothing on some platforms.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        QAction* deleteAction = addShortcut(this, key);
        deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(deleteAction, &QAction::triggered, this, &MainWindow::deleteSelection);
    }

    // The project commands; what they change, the explorer, the panel and the status bar redraw.
    m_files = new ProjectFiles(m_scene, m_sync, ui->view, m_spinner, ui->comboBoxDatabase, this);
    connect(m_explorer, &ProjectExplorer::diagramLoadRequested, m_files, &ProjectFiles::loadDiagramItem);
    connect(m_explorer, &ProjectExplorer::projectRequested, m_files, &ProjectFiles::createEmptyProject);
    connect(m_files, &ProjectFiles::sceneSelectionReleaseRequested, m_explorer,
            &ProjectExplorer::releaseSceneSelection);
    connect(m_files, &ProjectFiles::relationshipToolResetRequested, m_tools,
            [this] { m_tools->dropRelationshipSource(false); });
    connect(m_files, &ProjectFiles::projectTreeRebuildRequested, m_explorer,
            &ProjectExplorer::rebuildProjectTree);
    connect(m_files, &ProjectFiles::currentDiagramShown, m_explorer,
            &ProjectExplorer::updateTreeCurrentMarkers);
    connect(m_files, &ProjectFiles::currentDiagramShown, this, &MainWindow::refreshNameEditors);
    connect(m_files, &ProjectFiles::detailsRefreshRequested, m_explorer,
            &ProjectExplorer::refreshTableDetails);
    connect(m_files, &ProjectFiles::filePathChanged, m_statusBar, &WindowStatusBar::setFilePathDisplay);
    connect(ui->action_New, &QAction::triggered, m_files, &ProjectFiles::newProject);
    connect(ui->action_New_Model, &QAction::triggered, m_files, &ProjectFiles::newModel);
    connect(ui->action_New_Diagram, &QAction::triggered, m_files, &ProjectFiles::newDiagram);
    connect(ui->action_Open, &QAction::triggered, m_files, &ProjectFiles::loadDiagram);
    connect(ui->action_Save, &QAction::triggered, m_files, &ProjectFiles::saveDiagram);
    connect(ui->action_Save_As, &QAction::triggered, m_files, &ProjectFiles::saveDiagramAs);

    // Import and export.
    m_exchange = new ExchangeCommands(m_scene, m_sync, m_files, m_spinner, this);
    const std::pair<QAction*, ExchangeCommands::Format> exchangeActions[] = {
        {ui->actionImport_from_Mermaid, ExchangeCommands::MermaidImport},
        {ui->actionImport_from_Drawio, ExchangeCommands::DrawioImport},
        {ui->actionImport_from_Image, ExchangeCommands::PictureImport},
        {ui->actionExport_to_Mermaid, ExchangeCommands::MermaidExport},
        {ui->actionExport_to_Drawio, ExchangeCommands::DrawioExport},
        {ui->actionExport_to_SVG, ExchangeCommands::SvgExport},
        {ui->actionExport_to_PDF, ExchangeCommands::PdfExport},
    };
    for (const auto& [action, format] : exchangeActions)
        connect(action, &QAction::triggered, m_exchange,
                [this, format = format] { m_exchange->run(format); });
    m_databaseImport = new DatabaseImportCommand(m_scene, ui->view, m_files, this);
    connect(ui->actionImport_from_Database, &QAction::triggered, m_databaseImport,
            &DatabaseImportCommand::run);

    // Style commands and Auto layout.
    connect(ui->actionEntity_Colors, &QAction::triggered, m_styles, &StyleCommands::showDialogForSelection);
    m_autoLayout = new AutoLayoutCommand(m_scene, ui->view, m_spinner, this);
    connect(ui->actionAuto_layout, &QAction::triggered, m_autoLayout, &AutoLayoutCommand::run);

    // The window commands.
    connect(ui->action_Exit, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
    connect(ui->actionShow_Properties, &QAction::triggered, this, &MainWindow::toggleSidebar);
    connect(ui->dockWidgetExplorer, &QDockWidget::visibilityChanged, ui->actionShow_Properties,
            &QAction::setChecked);
    connect(ui->actionAbout_tessvar, &QAction::triggered, this, [this] {
        // Modal by its form, deleted when closed.
        auto* about = new AboutDialog(this);
        about->show();
    });
    const std::pair<QAction*, QString> pending[] = {
        {ui->actionManage_Datasources, QStringLiteral("Manage Data Sources")},
        {ui->actionGenerate_Script, QStringLiteral("Generate Script")},
        {ui->actionGenerate_Data_Dictionary, QStringLiteral("Generate Data Dictionary")},
    };
    for (const auto& [action, feature] : pending)
        connect(action, &QAction::triggered, this,
                [this, feature = feature] { showNotImplemented(feature); });

    // The explorer and the properties panel show at start.
    ui->dockWidgetExplorer->show();
    ui->actionShow_Properties->setChecked(true);
    setupToolBar(ui->toolBar, ui->actionToggle_Theme);

    // Diagram tool buttons, icons, the starting theme and the status bar.
    setupDiagramToolButtons(ui);
    m_theme = new WindowTheme(this, {ui->toolBar, ui->view, ui->dockWidgetExplorer, m_explorer->treeView()},
                              m_scene);
    connect(m_theme, &WindowTheme::treeSelectionRefreshRequested, m_explorer,
            &ProjectExplorer::syncTreeSelectionFromScene);
    connect(ui->actionToggle_Theme, &QAction::triggered, m_theme, &WindowTheme::toggleTheme);
    connect(themeShortcut, &QAction::triggered, m_theme, &WindowTheme::toggleTheme);
    m_theme->cacheActionIcons();
    ThemeManager& tm = ThemeManager::instance();
    tm.setTheme(tm.kind() == ThemeKind::Dark ? ThemeKind::Light : ThemeKind::Dark);
    m_theme->adjustThemeColors(tm);
    setupNameEditorDock(ui->dockWidgetPrjModDiag);
    m_projectNameEdit = ui->editProjectName;
    m_modelNameEdit = ui->editModelName;
    m_diagramNameEdit = ui->editDiagramName;
    m_dialectCombo = ui->comboBoxDatabase;
    connect(m_projectNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onProjectNameEditingFinished);
    connect(m_modelNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onModelNameEditingFinished);
    connect(m_diagramNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onDiagramNameEditingFinished);
    m_statusBar->setupStatusBar();
    m_theme->applyThemedToolButtonIcons(tm.kind());

    // The properties panel; its signals reach the explorer's and the sync's handlers.
    m_details = new TableDetailsController(ui->propertiesPanel->form(), this);
    m_details->setEntityResolver([this](const QString& id) { return m_sync->resolveEntityById(id); });
    m_explorer->setDetails(m_details);
    connect(m_details, &TableDetailsController::columnPresentationChanged, m_sync,
            &ProjectSync::onColumnPresentationChanged);

    // The dialect, then an empty project in the tree.
    m_explorer->setDialectBox(m_dialectCombo);
    connect(m_dialectCombo, &QComboBox::currentTextChanged, this, &MainWindow::onDialectChanged);
    if (m_scene)
        m_scene->setDialect(m_dialectCombo->currentText());
    m_files->createEmptyProject();
    m_explorer->rebuildProjectTree();
}

MainWindow::~MainWindow()
{
    // The relationship tool's band goes before the scene that holds it.
    if (m_tools)
        m_tools->dropRelationshipSource(false);
    delete ui;
    ui = nullptr;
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

void MainWindow::showNotImplemented(const QString& feature)
{
    showPlainNotice(this, QMessageBox::Information, feature,
                    QStringLiteral("This functionality is not yet implemented."));
}

void MainWindow::toggleSidebar()
{
    const bool show = !ui->dockWidgetExplorer->isVisible();
    ui->dockWidgetExplorer->setVisible(show);
    ui->actionShow_Properties->setText(show ? QStringLiteral("Hide Sidebar")
                                            : QStringLiteral("Show Sidebar"));
}
