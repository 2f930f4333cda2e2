#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/DualThemeColorScheme.h"
#include "diagram/style/GroupItemStyle.h"
#include "diagram/style/TextItemStyle.h"
#include "diagram/style/ThemeManager.h"

#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QPointF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BusySpinnerWidget;
class EdgeItem;
class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QStandardItem;
class TableItem;
class ColumnItem;
class QPointF;
class QModelIndex;
class RelationshipItem;
class ViewItem;
class DiagramItem;
class ExplorerFilterProxy;
class ERScene;
class EntityItem;
class ModelItem;
class ProjectItem;
class ProjectTreeModel;
class ProjectSync;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QGraphicsPathItem;
class QLabel;
class QLineEdit;
class QProgressDialog;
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

    // Read access for the commands of other subsystems and for tests.
    Ui::MainWindow* form() const { return ui; }
    ERScene* scene() const { return m_scene; }
    ProjectSync* sync() const { return m_sync; }
    ProjectItem* project() const;
    ModelItem* currentModel() const;
    DiagramItem* currentDiagram() const;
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
    void releaseSceneSelection();
    void refreshTableDetails();

    // Explorer tree, filter, scene lookups, model registration and entity rows (explorer/MainWindow*.cpp
    // beside MainWindowExplorer.cpp: ExplorerTree, ExplorerFilter, SceneLookups, ModelRegistration,
    // ModelColumns).
private slots:
    void onProjectTreeSelectionChanged();
    void onProjectTreeItemChanged(QStandardItem* item);
    void showExplorerFilterPopup();
    void applyExplorerFilter();
    void onExplorerSearchTextChanged(const QString& text);
    void showExplorerAddMenu();
    void removeExplorerSelection();
    // Selection mirroring and navigation (MainWindowExplorerSelection.cpp).
    void onSceneSelectionChanged();
    void selectExplorerItem(const QString& kind, const QString& id);
    ModelItem* modelForTreeIndex(const QModelIndex& index) const;
    void updateTreeItemText(const QString& kind, const QString& id, const QString& text);
    // Naming (MainWindowExplorerNaming.cpp).
    void applyProjectName(const QString& name);
    void applyModelName(const QString& modelId, const QString& name);
    void applyDiagramName(const QString& diagramId, const QString& name);
    void applyModelObjectName(const QString& kind, const QString& id, const QString& name,
                              EntityItem* sourceEntity = nullptr);
    void onObjectRenameRequested(const QString& kind, const QString& id, const QString& name);
    // Properties-panel binding (MainWindowPanelBinding.cpp).
    void onMappingsChanged();
    // The user retitled an entity on the scene: its model object, explorer row and panel follow.
    void onEntityTitleEdited(EntityItem* entity, const QString& title);
    // Asks whether the column leaves the diagram or the model, then has the sync remove it.
    void removeTableColumnInteractively(ModelItem* model, TableItem* table, ColumnItem* column, EntityItem* entity,
                                        int attributeIndex);
    void onColumnRemovalRequested(const QString& columnId);
    // Add commands and the relationship dialog (MainWindowExplorerAdd.cpp).
    void addExplorerModel();
    void addExplorerDiagram(ModelItem* model);
    void addExplorerTable(ModelItem* model);
    void addExplorerView(ModelItem* model);
    void addExplorerRelationship(ModelItem* model);
    // Drops from the explorer (MainWindowExplorerDrop.cpp).
    void onExplorerDropRequested(const QByteArray& payload, const QPointF& scenePos);
    EntityItem* placeModelEntityOnDiagram(const QString& kind, const QString& id, const QPointF& scenePos);
    void populateEntityFromTable(EntityItem* entity, TableItem* table);
    void connectRelationshipsForDroppedEntities(const QStringList& placedIds);
    // Deleting the diagram selection (MainWindowDeleteSelection.cpp).
    void deleteSelection();
    // Removing from the explorer (MainWindowExplorerRemove.cpp).
    void removeExplorerModel(const QString& id);
    void removeExplorerDiagram(ModelItem* model, const QString& id);
    void removeExplorerEntity(ModelItem* model, const QString& id);
    void removeExplorerRelationship(ModelItem* model, const QString& id);
    void onRelationshipConstraintRemoved(const QString& relationshipId);

private:
    QString uniqueObjectName(ModelItem* model, const QString& prefix) const;
    // Empties the scene quietly, with the panel cleared, as removing the shown diagram does.
    void emptySceneQuietly();
    // The drop's edges, with the scene's entities and edges by id taken once per drop.
    void connectRelationshipsForDroppedEntities(const QStringList& placedIds, QHash<QString, EntityItem*>& entities,
                                                QHash<QString, EdgeItem*>& edges);
    void indexSceneItems(QHash<QString, EntityItem*>& entities, QHash<QString, EdgeItem*>& edges) const;
    QStandardItem* findTreeItem(QStandardItem* parent, const QString& kind, const QString& id) const;
    QStandardItem* findTreeItem(const QString& kind, const QString& id) const;
    // The current model's relationships in name order, taken once for a whole drop; null outside one.
    const QList<RelationshipItem*>* m_dropRelationships = nullptr;
    QStandardItem* makeTreeItem(const QString& text, const QString& kind, const QString& id = QString(),
                                bool editable = false);
    void markCurrentTreeItems(QStandardItem* item);
    void onFilterPopupButtonClicked(QAbstractButton* button, QDialogButtonBox* buttons, QDialog* dialog,
                                    const QList<QCheckBox*>& boxes, const QStringList& kinds);
    // End of the explorer block.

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

    Ui::MainWindow* ui = nullptr;
    ERScene* m_scene = nullptr;
    ProjectSync* m_sync = nullptr;
    EntityItem* m_relationshipSource = nullptr;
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
    bool m_syncingSelection = false;
    bool m_updatingTree = false;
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
    void on_dockWidgetExplorer_visibilityChanged(bool visible);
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

    void onColorsApplyRequested(DualThemeColorScheme scheme, ApplyTarget target, bool useForNewEntities);
    void onTextStyleApplyRequested(TextItemStyle style, ApplyTarget target, bool useForNew);
    void onGroupStyleApplyRequested(GroupItemStyle style, ApplyTarget target, bool useForNew);

    // The deferred steps that the export commands hand to the busy overlay.
    // A write that fails leaves its reason in `error` for the command's after step.
    std::function<void()> pdfExportTask(ERScene* scene, const QString& path, std::shared_ptr<QString> error);
    std::function<void()> svgExportTask(ERScene* scene, const QString& path, std::shared_ptr<QString> error);
    void autoLayoutTask();

    QMetaObject::Connection m_relationshipSourceWatch;

    // ---- Import and export commands: Mermaid, draw.io and picture (MainWindowImport.cpp), database
    // (MainWindowDbImport.cpp). ----
private slots:
    void on_actionImport_from_Mermaid_triggered();
    void on_actionImport_from_Drawio_triggered();
    void on_actionExport_to_Mermaid_triggered();
    void on_actionExport_to_Drawio_triggered();
    void on_actionImport_from_Image_triggered();
    void on_actionImport_from_Database_triggered();
    void onDatabaseImportProgress(const QString& text);
    void onDatabaseImportFailed(const QString& errorMessage);
    void onDatabaseImportFinished(const QJsonObject& erJson, const QJsonObject& fullSchema);

private:
    friend class ImportCommandsTestAccess;

    // Written by the worker step, read by the later steps on the GUI thread after the worker returned.
    struct FileImportState {
        QJsonObject json;
        QString error;
        bool ok = false;
    };
    struct FileExportState {
        QString error;
        bool ok = false;
    };
    std::function<void()> mermaidImportWorker(const QString& path, std::shared_ptr<FileImportState> state);
    std::function<void()> drawioImportWorker(const QString& path, std::shared_ptr<FileImportState> state);
    std::function<void()> mermaidImportFinished(std::shared_ptr<FileImportState> state);
    std::function<void()> drawioImportFinished(std::shared_ptr<FileImportState> state);
    std::function<void()> mermaidImportFailureNotice(std::shared_ptr<FileImportState> state);
    std::function<void()> drawioImportFailureNotice(std::shared_ptr<FileImportState> state);
    std::function<void()> mermaidExportWorker(std::shared_ptr<const QJsonObject> json, const QString& path,
                                              std::shared_ptr<FileExportState> state);
    std::function<void()> drawioExportWorker(std::shared_ptr<const QJsonObject> json, const QString& path,
                                             std::shared_ptr<FileExportState> state);
    std::function<void()> mermaidExportFailureNotice(std::shared_ptr<FileExportState> state);
    std::function<void()> drawioExportFailureNotice(std::shared_ptr<FileExportState> state);
    std::function<void()> imageImportTask(const QString& path, std::shared_ptr<bool> ok);
    std::function<void()> imageImportFailureNotice(std::shared_ptr<bool> ok);
    bool importImageFile(const QString& path);
    // Loads converted diagram JSON into the scene under the guard, after releasing the selection and
    // ending a chosen relationship source; false when the scene could not take it.
    bool loadImportedJson(const QJsonObject& json);
    // Releases the selection and the relationship source before an import replaces the scene's items.
    void prepareSceneForImport();
    // "No file", the scene rectangle padded by 100 and the view fitted to it.
    void showImportedDiagram();
    void showImportNotice(const QString& title, const QString& text, bool critical);
    // Ends the running database import: closes the progress dialog without counting as a cancel.
    void endDatabaseImport();
    void cancelDatabaseImport();

    QPointer<QProgressDialog> m_dbImportProgress;
};
