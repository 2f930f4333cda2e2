#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

class AutoLayoutCommand;
class BusySpinnerWidget;
class CanvasTools;
class ColumnItem;
class DatabaseImportCommand;
class DiagramItem;
class EdgeItem;
class EntityItem;
class ERScene;
class ExchangeCommands;
class ExplorerFilterProxy;
class ModelItem;
class ProjectFiles;
class ProjectItem;
class ProjectSync;
class ProjectTreeModel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QModelIndex;
class QPointF;
class QStandardItem;
class RelationshipItem;
class StyleCommands;
class TableDetailsController;
class TableItem;
class WindowStatusBar;
class WindowTheme;

namespace Ui {
class MainWindow;
}

// The one top-level window: the shell that holds the form, the one scene, the project with its current
// model and diagram, the properties panel and the busy overlay, and connects the menus and tool bars to
// the collaborators that carry the commands: ProjectFiles, ExchangeCommands, DatabaseImportCommand,
// CanvasTools, StyleCommands, AutoLayoutCommand, WindowTheme and WindowStatusBar. The explorer and the
// model-diagram synchronisation's widget half live in explorer/MainWindow*.cpp.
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
    ProjectFiles* files() const { return m_files; }
    ExchangeCommands* exchange() const { return m_exchange; }
    DatabaseImportCommand* databaseImport() const { return m_databaseImport; }
    CanvasTools* tools() const { return m_tools; }
    StyleCommands* styles() const { return m_styles; }
    WindowTheme* theme() const { return m_theme; }
    WindowStatusBar* statusControls() const { return m_statusBar; }

    // The information box of the commands that are not there yet.
    void showNotImplemented(const QString& feature);

private slots:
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

    // Shows or hides the sidebar, with the menu text that says what the next use does.
    void toggleSidebar();
    // For the explorer code: the project commands it starts.
    bool loadDiagramItem(DiagramItem* diagram);
    void createEmptyProject();
    void showDialectInCombo(const QString& dialect, bool quiet);

    Ui::MainWindow* ui = nullptr;
    ERScene* m_scene = nullptr;
    ProjectSync* m_sync = nullptr;
    BusySpinnerWidget* m_spinner = nullptr;
    ProjectFiles* m_files = nullptr;
    ExchangeCommands* m_exchange = nullptr;
    DatabaseImportCommand* m_databaseImport = nullptr;
    CanvasTools* m_tools = nullptr;
    StyleCommands* m_styles = nullptr;
    AutoLayoutCommand* m_autoLayout = nullptr;
    WindowTheme* m_theme = nullptr;
    WindowStatusBar* m_statusBar = nullptr;
    // Set by initializeTreeModel once the explorer tree is built.
    ProjectTreeModel* m_treeModel = nullptr;
    ExplorerFilterProxy* m_filterProxy = nullptr;
    QSet<QString> m_hiddenExplorerKinds;
    QLineEdit* m_projectNameEdit = nullptr;
    QLineEdit* m_modelNameEdit = nullptr;
    QLineEdit* m_diagramNameEdit = nullptr;
    QComboBox* m_dialectCombo = nullptr;
    bool m_syncingSelection = false;
    bool m_updatingTree = false;
    TableDetailsController* m_details = nullptr;
};
