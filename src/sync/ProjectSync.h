#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ColumnItem;
class DiagramItem;
class EdgeItem;
class ERScene;
class EntityItem;
class ModelItem;
class ProjectItem;
class RelationshipItem;
class TableItem;
class ViewItem;

// Keeps the project's model and the diagrams in step: what the scene and its entities change reaches the
// current model and the model's stored diagrams, and what the model changes reaches the entities on the
// scene. It holds the project and what is current in it (model, diagram, the entity the panel shows);
// the widgets above hear of what they must redraw through its signals.
// Split by concern: ProjectSync.cpp (state and change handlers), ProjectSyncLookups.cpp,
// ProjectSyncRegistration.cpp, ProjectSyncColumns.cpp, ProjectSyncColumnRemoval.cpp,
// ProjectSyncStoredDiagrams.cpp and ProjectSyncCleanup.cpp.
class ProjectSync : public QObject {
    Q_OBJECT
    // Signals carry entities: their meta-type must know the class, or a QVariant or a queued connection
    // cannot hold them (the library's meta-object code sees no entity header otherwise).
    Q_MOC_INCLUDE("diagram/items/EntityItem.h")

public:
    explicit ProjectSync(ERScene* scene, QObject* parent = nullptr);

    ERScene* scene() const;
    ProjectItem* project() const { return m_project; }
    void setProject(ProjectItem* project) { m_project = project; }
    ModelItem* currentModel() const { return m_currentModel; }
    void setCurrentModel(ModelItem* model) { m_currentModel = model; }
    DiagramItem* currentDiagram() const { return m_currentDiagram; }
    void setCurrentDiagram(DiagramItem* diagram) { m_currentDiagram = diagram; }
    // The entity whose table or view the properties panel shows.
    EntityItem* currentEntity() const { return m_currentEntity; }
    void setCurrentEntity(EntityItem* entity) { m_currentEntity = entity; }

    // While suppressed, scene and entity changes do not reach the model (loads, imports, quiet edits).
    bool isSuppressed() const { return m_suppressModelSync; }
    void setSuppressed(bool on) { m_suppressModelSync = on; }
    // Suppresses for its lifetime and restores the previous state after.
    class Quiet {
    public:
        explicit Quiet(ProjectSync& sync) : m_sync(sync), m_previous(sync.m_suppressModelSync)
        {
            sync.m_suppressModelSync = true;
        }
        ~Quiet() { m_sync.m_suppressModelSync = m_previous; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ProjectSync& m_sync;
        bool m_previous;
    };

    // Scene lookups (ProjectSyncLookups.cpp).
    // The entity's id; an entity without one is given a new UUID first.
    QString stableEntityId(EntityItem* entity);
    EntityItem* findEntityOnScene(const QString& id) const;
    EdgeItem* findEdgeOnScene(const QString& id) const;
    EntityItem* resolveEntityById(const QString& id) const;
    EntityItem* selectedEntityItem() const;
    // "Model N" and "Diagram N" with the smallest N that no model of the project (diagram of `model`)
    // is named yet.
    QString uniqueModelName() const;
    // `prefix` and the first number from 1 that makes a name not in `taken`; without case, `taken` holds
    // lower-case names.
    static QString firstFreeName(const QString& prefix, const QSet<QString>& taken,
                                 Qt::CaseSensitivity sensitivity);
    QString uniqueDiagramName(const ModelItem* model) const;
    // The table or view of that id: the current model first, then every model in name order.
    TableItem* findTableForDetails(const QString& id, ModelItem** model) const;
    ViewItem* findViewForDetails(const QString& id, ModelItem** model) const;
    // What the properties panel binds for an entity: its table (columns synchronised first) or view,
    // registered in the current model when no model has it yet.
    TableItem* tableForEntity(EntityItem* entity, ModelItem** model);
    ViewItem* viewForEntity(EntityItem* entity, ModelItem** model);
    // The column of that id in any model of the project.
    ColumnItem* findColumn(const QString& columnId, ModelItem** model, TableItem** table) const;
    // Calls `visit` with each table of each model of the project, in order, until it returns true; true
    // when it did.
    static bool visitTables(const ProjectItem* project,
                            const std::function<bool(ModelItem*, TableItem*)>& visit);

    // Model registration (ProjectSyncRegistration.cpp).
    void registerEntityInModel(EntityItem* entity);
    void registerEdgeInModel(EdgeItem* edge);
    void syncModelFromScene();
    void syncPrimaryKeyConstraint(TableItem* table, EntityItem* entity);
    void syncUniqueConstraints(TableItem* table, EntityItem* entity);
    // A table entity's title, rows and hidden columns from its table.
    void applyModelColumns(EntityItem* entity, TableItem* table, bool revealHidden);

    // Column propagation (ProjectSyncColumns.cpp).
    void syncTableColumnsFromEntity(EntityItem* entity);
    void propagateTableColumns(ModelItem* model, TableItem* table);
    bool columnAppearsOnOtherDiagrams(ModelItem* model, const QString& tableId, const QString& columnId,
                                      const QString& columnName) const;
    void forgetColumnReferences(const QString& columnId);
    // The panel changed how the current entity's table shows its columns.
    void onColumnPresentationChanged();

    // Column removal (ProjectSyncColumnRemoval.cpp): the caller has asked the user which one.
    enum class ColumnRemoval { FromDiagram, FromModel };
    void removeTableColumn(ModelItem* model, TableItem* table, ColumnItem* column, EntityItem* entity,
                           int attributeIndex, const QString& displayedName, ColumnRemoval removal);
    void stripColumnFromDiagrams(ModelItem* model, const QString& tableId, const QString& columnId,
                                 const QString& columnName);
    // EntityItem::removeAttribute on row `row`, keeping the columns of rows that leave with its lines.
    void removeRowWithItsEdges(EntityItem* entity, int row);

    // Stored diagrams (ProjectSyncStoredDiagrams.cpp).
    void captureCurrentDiagram();
    QJsonObject storedEntityJson(const QString& entityId) const;
    QJsonObject storedEdgeJson(const QString& edgeId) const;
    void applyStoredRelationshipNotation(EdgeItem* edge, RelationshipItem* rel);
    // Rewrites the titles in the stored diagrams of `model`; the current model when null.
    void renameStoredEntityTitle(const QString& entityId, const QString& name, ModelItem* model = nullptr);

    // Clean-up of the model and the stored diagrams (ProjectSyncCleanup.cpp).
    // A relationship's foreign key leaves its child table, then the relationship leaves `model`.
    void removeRelationshipFrom(ModelItem* model, const QString& id);
    void removeRelationshipFromModel(const QString& id);
    // The table or view leaves `model` with the relationships that start or end at it.
    void removeEntityFrom(ModelItem* model, const QString& id);
    void removeEntityFromModel(const QString& id);
    // The ids of the model's relationships that start or end at that table or view.
    static QStringList relationshipIdsAt(const ModelItem* model, const QString& tableId);
    void stripFromModelDiagrams(ModelItem* model, const QSet<QString>& entityIds,
                                const QSet<QString>& edgeIds);
    void stripItemsFromOtherDiagrams(const QStringList& entityIds, const QStringList& edgeIds);
    void removeLiveEntity(const QString& id);
    // Deletes a relationship line; the rows that leave its child entity with it do not count as rows the
    // user deleted there, so their columns stay in the model.
    void deleteEdgeKeepingColumns(EdgeItem* edge);

    // Entity changes (ProjectSync.cpp).
    void watchEntityTitle(EntityItem* entity);
    void refreshEntityFromModel(EntityItem* entity);

signals:
    // The model gained or changed objects the explorer lists.
    void projectTreeChanged();
    // The user retitled a table or view entity on the scene: its model object and explorer row follow.
    void entityTitleEdited(EntityItem* entity, const QString& title);
    // The panel's table or view changed under it.
    void detailsRefreshRequested();
    // The explorer's selection should mirror the scene's again.
    void treeSelectionRefreshRequested();

private:
    void onEntityAdded(EntityItem* entity);
    void onEdgeAdded(EdgeItem* edge);
    void onEntityTitleChanged(EntityItem* entity, const QString& title);
    void onEntityAttributeEdited(EntityItem* entity, int index, const QString& oldName, const QString& name,
                                 const QString& type);
    void onEntityStructureChanged(EntityItem* entity);

    // The one walk over the model's stored diagrams other than the current one: `edit` changes the
    // diagram's JSON and says whether it did; empty stored diagrams are skipped.
    void editOtherStoredDiagrams(ModelItem* model, const std::function<bool(QJsonObject&)>& edit);
    // Runs `edit` on each object of the stored diagram's "entities"; true when one changed.
    static bool editStoredEntities(QJsonObject& stored, const std::function<bool(QJsonObject&)>& edit);

    // The column ids and case-folded names that the model's other diagrams show or hide for one table.
    struct OtherDiagramColumns {
        QSet<QString> ids;
        QSet<QString> foldedNames;
        bool contains(const QString& columnId, const QString& columnName) const;
    };
    OtherDiagramColumns columnsOnOtherDiagrams(ModelItem* model, const QString& tableId) const;
    // The column ids an entity's rows held at its last synchronisation with its table.
    void rememberEntityColumns(EntityItem* entity);
    void forgetEntityColumns(EntityItem* entity, const QSet<QString>& columnIds);

    QPointer<ERScene> m_scene;
    ProjectItem* m_project = nullptr;
    ModelItem* m_currentModel = nullptr;
    DiagramItem* m_currentDiagram = nullptr;
    EntityItem* m_currentEntity = nullptr;
    QHash<const EntityItem*, QSet<QString>> m_entityRowColumns;
    QSet<const EntityItem*> m_watchedEntities;
    bool m_suppressModelSync = false;
    bool m_propagatingColumns = false;
    bool m_checkColumnsOnOtherDiagrams = true;
};
