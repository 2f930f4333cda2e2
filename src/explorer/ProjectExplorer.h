#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class ColumnItem;
class DiagramItem;
class EdgeItem;
class ERScene;
class EntityItem;
class ExplorerFilterProxy;
class ModelItem;
class ProjectItem;
class ProjectSync;
class ProjectTreeModel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QModelIndex;
class QPointF;
class QStandardItem;
class QTreeView;
class RelationshipItem;
class TableDetailsController;
class TableItem;

namespace Ui {
class ProjectExplorer;
}

// The "Model Explorer": the open project as a tree with its search and kind filter, the add and remove
// commands, in-place renaming, drops of tables and views onto the diagram, the selection mirrored with
// the scene, and the properties panel bound to what is selected. It works on the project, the scene and
// the current model and diagram of the ProjectSync it is given; what belongs to the window that holds it
// (showing a diagram, a new project, the name editors) it asks for by signal.
// Split by concern: ProjectExplorer.cpp (set-up, default names, quiet scene release),
// ProjectExplorerTree.cpp, ProjectExplorerFilter.cpp, ProjectExplorerSelection.cpp,
// ProjectExplorerNaming.cpp, ProjectExplorerPanelBinding.cpp, ProjectExplorerAdd.cpp,
// ProjectExplorerRemove.cpp and ProjectExplorerDrop.cpp.
class ProjectExplorer : public QWidget {
    Q_OBJECT

public:
    explicit ProjectExplorer(QWidget* parent = nullptr);
    ~ProjectExplorer() override;

    // The sync whose project, scene and current objects the explorer shows and edits; the explorer hears
    // its signals and the scene's selection changes from then on.
    void setSync(ProjectSync* sync);
    // The properties panel the explorer binds; its rename, mapping, column removal and relationship
    // signals reach the explorer.
    void setDetails(TableDetailsController* details);
    // The box whose text is the dialect of new models and the panel's default dialect; none gives
    // "Conceptual ER" and an empty default.
    void setDialectBox(QComboBox* box);

    QTreeView* treeView() const;
    ProjectTreeModel* treeModel() const { return m_treeModel; }
    ExplorerFilterProxy* filterProxy() const { return m_filterProxy; }
    QSet<QString> hiddenKinds() const { return m_hiddenExplorerKinds; }
    // Hides the rows of these kinds (with their folders), as the filter popup's Apply does.
    void setHiddenKinds(const QSet<QString>& kinds);
    // True while the explorer writes names into the tree or onto entities itself, so that their change
    // signals are not taken for the user's renames.
    bool isUpdatingTree() const { return m_updatingTree; }

    // A default table or view name: prefix + N with the first N from 1 that is free, compared without case
    // among the model's tables, or its views for the prefix "view". Model and diagram names come from the
    // sync.
    static QString uniqueObjectName(const ModelItem* model, const QString& prefix);

    // The first tree item (depth first) of that kind and id in the item model; null when none.
    QStandardItem* findTreeItem(const QString& kind, const QString& id) const;
    // The model a tree index (of the view or the item model) lies in; the current model outside any.
    ModelItem* modelForTreeIndex(const QModelIndex& index) const;
    // Shows `text` on that object's row without taking it for a rename.
    void updateTreeItemText(const QString& kind, const QString& id, const QString& text);

public slots:
    void rebuildProjectTree();
    void updateTreeCurrentMarkers();
    void syncTreeSelectionFromScene();
    void onSceneSelectionChanged();
    // Binds the panel to the current entity's table or view, else to the tree's current table or view.
    void refreshTableDetails();
    // No current entity, an empty panel and no selection on the scene, without the model hearing of it.
    void releaseSceneSelection();
    void selectExplorerItem(const QString& kind, const QString& id);

    // Renames from the tree and the window's name editors; a blank name restores the old one.
    void applyProjectName(const QString& name);
    void applyModelName(const QString& modelId, const QString& name);
    void applyDiagramName(const QString& diagramId, const QString& name);

    // Asks whether the column leaves the diagram or the model, then has the sync remove it.
    void removeTableColumnInteractively(ModelItem* model, TableItem* table, ColumnItem* column,
                                        EntityItem* entity, int attributeIndex);

    // Places the dragged tables and views of the payload on the current diagram at the point.
    void onExplorerDropRequested(const QByteArray& payload, const QPointF& scenePos);

    // The explorer's buttons and the entries of its add menu.
    void showExplorerFilterPopup();
    void showExplorerAddMenu();
    void removeExplorerSelection();
    void addExplorerModel();
    void addExplorerDiagram(ModelItem* model);
    void addExplorerTable(ModelItem* model);
    void addExplorerView(ModelItem* model);
    void addExplorerRelationship(ModelItem* model);

signals:
    // The window makes the diagram (and its model) current and shows it before the signal returns.
    void diagramLoadRequested(DiagramItem* diagram);
    // There is no project: the window makes a new empty one before the signal returns.
    void projectRequested();
    // The names of the project, the current model or the current diagram, or which ones are current,
    // may have changed.
    void currentNamesChanged();

private:
    // The tree built again with the new item of that kind and id selected.
    void showAddedItem(const QString& kind, const QString& id);
    ProjectItem* project() const;
    ModelItem* currentModel() const;
    DiagramItem* currentDiagram() const;

    // Tree (ProjectExplorerTree.cpp).
    void initializeTreeModel();
    QStandardItem* makeTreeItem(const QString& text, const QString& kind, const QString& id = QString(),
                                bool editable = false);
    void markCurrentTreeItems(QStandardItem* item);
    QStandardItem* findTreeItem(QStandardItem* parent, const QString& kind, const QString& id) const;

    // Filter (ProjectExplorerFilter.cpp).
    void applyExplorerFilter();
    void onExplorerSearchTextChanged(const QString& text);
    void onFilterPopupButtonClicked(QAbstractButton* button, QDialogButtonBox* buttons, QDialog* dialog,
                                    const QList<QCheckBox*>& boxes, const QStringList& kinds);

    // Selection (ProjectExplorerSelection.cpp).
    void onProjectTreeSelectionChanged();

    // Naming (ProjectExplorerNaming.cpp).
    // Names the project, a model or a diagram (none: nothing): a blank name shows the item's name again on
    // its row (`blankShown` when that is empty too) and the same name changes nothing; the window's name
    // editors follow either way.
    template <typename Item>
    void applyName(const QString& kind, Item* item, const QString& blankShown, const QString& name);
    void onProjectTreeItemChanged(QStandardItem* item);
    void applyModelObjectName(const QString& kind, const QString& id, const QString& name,
                              EntityItem* sourceEntity = nullptr);
    void onObjectRenameRequested(const QString& kind, const QString& id, const QString& name);

    // Panel binding (ProjectExplorerPanelBinding.cpp).
    void onMappingsChanged();
    // The user retitled an entity on the scene: its model object, explorer row and panel follow.
    void onEntityTitleEdited(EntityItem* entity, const QString& title);
    void onColumnRemovalRequested(const QString& columnId);

    // Removal (ProjectExplorerRemove.cpp).
    void removeExplorerModel(const QString& id);
    void removeExplorerDiagram(ModelItem* model, const QString& id);
    void removeExplorerEntity(ModelItem* model, const QString& id);
    void removeExplorerRelationship(ModelItem* model, const QString& id);
    void onRelationshipConstraintRemoved(const QString& relationshipId);
    // Empties the scene quietly, with the panel cleared, as removing the shown diagram does.
    void emptySceneQuietly();

    // Drops (ProjectExplorerDrop.cpp).
    EntityItem* placeModelEntityOnDiagram(const QString& kind, const QString& id, const QPointF& scenePos);
    void populateEntityFromTable(EntityItem* entity, TableItem* table);
    void connectRelationshipsForDroppedEntities(const QStringList& placedIds);
    // The drop's edges, with the scene's entities and edges by id taken once per drop.
    void connectRelationshipsForDroppedEntities(const QStringList& placedIds,
                                                QHash<QString, EntityItem*>& entities,
                                                QHash<QString, EdgeItem*>& edges);
    void indexSceneItems(QHash<QString, EntityItem*>& entities, QHash<QString, EdgeItem*>& edges) const;

    std::unique_ptr<Ui::ProjectExplorer> m_ui;
    ProjectTreeModel* m_treeModel = nullptr;
    ExplorerFilterProxy* m_filterProxy = nullptr;
    // Guarded: the window owns them and may let them go first.
    QPointer<ProjectSync> m_sync;
    QPointer<ERScene> m_scene;
    QPointer<TableDetailsController> m_details;
    QPointer<QComboBox> m_dialectBox;
    QSet<QString> m_hiddenExplorerKinds;
    bool m_syncingSelection = false;
    bool m_updatingTree = false;
    // The current model's relationships in name order, taken once for a whole drop; null outside one.
    const QList<RelationshipItem*>* m_dropRelationships = nullptr;
};
