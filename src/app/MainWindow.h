#pragma once

#include "diagram/items/ThemeManager.h"
#include "dialogs/ColorsDialog.h"
#include "dialogs/DualThemeColorScheme.h"
#include "dialogs/GroupItemStyleDialog.h"
#include "dialogs/TextItemStyleDialog.h"

#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BusySpinnerWidget;
class DiagramItem;
class ExplorerFilterProxy;
class ERScene;
class EntityItem;
class ModelItem;
class ProjectItem;
class ProjectTreeModel;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QGraphicsPathItem;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class SchemaImporter;
class TableDetailsController;

namespace Ui {
class MainWindow;
}

// The one top-level window: holds the form, the one scene, the project with its current model and
// diagram, the properties panel and the busy overlay. Split by concern: MainWindow.cpp (construction and
// shell), MainWindowStatusBar.cpp, MainWindowFiles.cpp (project commands), MainWindowTheme.cpp, and
// explorer/MainWindowExplorer.cpp (explorer and model-diagram synchronisation).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Every modal run of the window goes through here, so that tests can answer it.
    int runModal(QDialog& dialog);

    // Read access for the commands of other subsystems and for tests.
    Ui::MainWindow* form() const { return ui; }
    ERScene* scene() const { return m_scene; }
    ProjectItem* project() const { return m_project; }
    ModelItem* currentModel() const { return m_currentModel; }
    DiagramItem* currentDiagram() const { return m_currentDiagram; }
    BusySpinnerWidget* spinner() const { return m_spinner; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QLabel* zoomPercentLabel() const { return m_zoomPercentLabel; }
    QLabel* fileNameLabel() const { return m_fileNameLabel; }
    QToolButton* alertsButton() const { return m_alertsButton; }
    QAction* fitAllAction() const { return m_fitAllAction; }
    QAction* resetZoomAction() const { return m_resetZoomAction; }

    // The project commands behind Open, Save and Save As.
    void loadDiagram();
    void saveDiagram();
    void saveDiagramAs();

public slots:
    void sliderSetZoom(double value);
    void setViewZoom(int value);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    // Widget themes (MainWindowTheme.cpp).
    void applyTableTheme(ThemeKind kind);
    void adjustThemeColors(ThemeManager& tm);
    void ensureToolButtonIconCache();
    void applyThemedToolButtonIcons(ThemeKind kind);
    void on_actionToggle_Theme_triggered();

    // Status bar and tool buttons (MainWindowStatusBar.cpp).
    void setupDiagramToolButtons();
    void setFilePathDisplay(const QString& path);

    // Project commands (MainWindowFiles.cpp).
    void on_action_Save_triggered();
    void on_action_Open_triggered();
    void on_action_New_triggered();
    void on_action_New_Model_triggered();
    void on_action_New_Diagram_triggered();
    void createEmptyProject();
    void captureCurrentDiagram();
    bool loadDiagramItem(DiagramItem* diagram);
    void adoptLoadedScene(const QString& projectName);
    void adoptLoadedScene();
    bool loadProjectOrDiagram(const QJsonObject& root);
    void on_action_Save_As_triggered();

    // Explorer and model-diagram synchronisation (explorer/MainWindowExplorer.cpp).
    void initializeTreeModel();
    void rebuildProjectTree();
    void updateTreeCurrentMarkers();
    void refreshNameEditors();
    void syncTreeSelectionFromScene();
    void onProjectNameEditingFinished();
    void onModelNameEditingFinished();
    void onDiagramNameEditingFinished();
    void onDialectChanged(const QString& text);
    void syncModelFromScene();
    void releaseSceneSelection();
    void refreshTableDetails();
    EntityItem* findEntityOnScene(const QString& id) const;

private:
    friend class MainWindowTestAccess;

    // Shell (MainWindow.cpp).
    void showFailure(const QString& title, const QString& text);

    // Status bar (MainWindowStatusBar.cpp).
    void setupStatusBar();

    // Themes (MainWindowTheme.cpp).
    void cacheActionIcons();
    void onToggleThemeShortcut();
    void toggleTheme();

    // Project commands (MainWindowFiles.cpp).
    void writeProject(const QString& path);
    // Shows `dialect` in the dialect combo; remembers when the combo cannot show it, so that Save does
    // not write the combo's older text back over it.
    void showDialectInCombo(const QString& dialect, bool quiet);

    // Explorer (explorer/MainWindowExplorer.cpp).
    QString uniqueModelName() const;
    QString uniqueDiagramName(ModelItem* model) const;
    EntityItem* resolveEntityById(const QString& id) const;

    Ui::MainWindow* ui = nullptr;
    ERScene* m_scene = nullptr;
    EntityItem* m_relationshipSource = nullptr;
    EntityItem* m_currentEntity = nullptr;
    QGraphicsPathItem* m_rubberBand = nullptr;
    QHash<QAction*, QIcon> m_actionIconsPlain;
    QHash<QAction*, QIcon> m_actionIconsTinted;
    QHash<QToolButton*, QIcon> m_toolButtonIconsPlain;
    QHash<QToolButton*, QIcon> m_toolButtonIconsTinted;
    // Set by initializeTreeModel once the explorer tree is built.
    ProjectTreeModel* m_treeModel = nullptr;
    ExplorerFilterProxy* m_filterProxy = nullptr;
    QSet<QString> m_hiddenExplorerKinds;
    QFrame* m_filenameFrame = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QLineEdit* m_projectNameEdit = nullptr;
    QLineEdit* m_modelNameEdit = nullptr;
    QLineEdit* m_diagramNameEdit = nullptr;
    QFrame* m_alertsFrame = nullptr;
    QToolButton* m_alertsButton = nullptr;
    QFrame* m_zoomFrame = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QLabel* m_zoomPercentLabel = nullptr;
    QToolButton* m_fitAllButton = nullptr;
    QToolButton* m_zoomResetButton = nullptr;
    QAction* m_fitAllAction = nullptr;
    QAction* m_resetZoomAction = nullptr;
    QComboBox* m_dialectCombo = nullptr;
    bool m_zoomFromSlider = false;
    bool m_sliderFromView = false;
    DualThemeColorScheme m_entityColorScheme;
    SchemaImporter* m_schemaImporter = nullptr;
    BusySpinnerWidget* m_spinner = nullptr;
    ProjectItem* m_project = nullptr;
    ModelItem* m_currentModel = nullptr;
    DiagramItem* m_currentDiagram = nullptr;
    bool m_syncingSelection = false;
    bool m_suppressModelSync = false;
    bool m_updatingTree = false;
    bool m_propagatingColumns = false;
    bool m_checkColumnsOnOtherDiagrams = true;
    // True while the dialect combo shows an older text than the current model's dialect.
    bool m_dialectComboStale = false;
    TableDetailsController* m_details = nullptr;

    // ---- Tool modes and window commands (MainWindowTools.cpp), style commands (MainWindowStyle.cpp),
    // SVG and PDF export (MainWindowExport.cpp) and Auto layout (MainWindowLayout.cpp). ----
private slots:
    void on_actionAdd_Table_triggered(bool checked);
    void on_actionAdd_View_triggered(bool checked);
    void on_actionAdd_Text_triggered(bool checked);
    void on_actionAdd_Group_triggered(bool checked);
    void on_actionAdd_Relationship_triggered(bool checked);
    void on_actionSelect_All_triggered();
    void on_actionAdd_Column_triggered();
    void on_action_Exit_triggered();
    void on_actionShow_Properties_triggered();
    void on_dockWidget_visibilityChanged(bool visible);
    void on_actionAbout_tessvar_triggered();
    void on_actionManage_Datasources_triggered();
    void on_actionGenerate_Script_triggered();
    void on_actionGenerate_Data_Dictionary_triggered();
    void selectAll();
    void showNotImplemented(const QString& feature);

    void on_actionEntity_Colors_triggered();
    void showColorsDialog();
    void showEntityColorDialog();
    void showTextStyleDialog();
    void showGroupStyleDialog();

    void on_actionExport_to_PDF_triggered();
    void on_actionExport_to_SVG_triggered();

    void on_actionAuto_layout_triggered();

private:
    friend class MainWindowBTestAccess;

    void onSceneClickedPlaceItem(QPointF scenePos, Qt::MouseButton button);
    void onAddRelationshipClick(QPointF scenePos, Qt::MouseButton button);
    void onSceneMouseMoved(QPointF scenePos);
    void onEscapePressed();
    void onEditEntityShortcut();
    void onNewAttributeShortcut();
    void startRelationshipRubberBand(EntityItem* source, QPointF scenePos);
    void updateRelationshipRubberBand(QPointF scenePos);
    void removeRelationshipRubberBand();
    // The source is watched: when the entity dies (scene cleared or reloaded, entity deleted) it is
    // forgotten and its band removed, as if the mode had just been switched on.
    void setRelationshipSource(EntityItem* source);
    void forgetRelationshipSource(bool deselect);
    // Clears the view flag of `action`'s mode and unchecks it without running its slot.
    void switchOffOtherModes(QAction* keep);
    void setModeFlag(QAction* action, bool on);

    void onColorsApplyRequested(DualThemeColorScheme scheme, ColorsDialog::ApplyTarget target,
                                bool useForNewEntities);
    void onTextStyleApplyRequested(TextItemStyle style, TextItemStyleDialog::ApplyTarget target, bool useForNew);
    void onGroupStyleApplyRequested(GroupItemStyle style, GroupItemStyleDialog::ApplyTarget target, bool useForNew);

    // The deferred steps that the export commands hand to the busy overlay.
    // A write that fails leaves its reason in `error` for the command's after step.
    std::function<void()> pdfExportTask(ERScene* scene, const QString& path, std::shared_ptr<QString> error);
    std::function<void()> svgExportTask(ERScene* scene, const QString& path, std::shared_ptr<QString> error);
    void autoLayoutTask();

    QMetaObject::Connection m_relationshipSourceWatch;
};
