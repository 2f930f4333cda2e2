#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ColumnItem;
class ConstraintItem;
class EntityItem;
class IndexItem;
class MappingItem;
class ModelItem;
class ProjectItem;
class QAbstractItemView;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class TableItem;
class ViewItem;

namespace Ui {
class TablePropertiesPanel;
}

// Finds the diagram entity that shows a table or view id; null when it is not on the current diagram.
using EntityResolver = std::function<EntityItem*(const QString& id)>;

// The properties panel behind the tabs of TablePropertiesPanel's form. It fills eight item models from the
// shown table or view (and the project's mappings), writes every edit straight back into the model objects
// and the diagram entity, and asks the window through its signals for what the window owns (renames, column
// removal, a relationship's removal, the explorer after mapping changes, stored diagrams after key-marker
// changes). Split by tab: TableDetailsController.cpp (frame), TableDetailsGeneral.cpp,
// TableDetailsColumns.cpp, TableDetailsKeys.cpp, TableDetailsConstraints.cpp, TableDetailsIndexes.cpp,
// TableDetailsGovernance.cpp, TableDetailsMappings.cpp; TableDetailsInternal.h holds what they share.
class TableDetailsController : public QObject {
    Q_OBJECT

public:
    // Keeps the panel's form `ui` (not owned), builds the models, delegates and connections, shows it empty.
    TableDetailsController(Ui::TablePropertiesPanel* ui, QObject* parent);
    ~TableDetailsController() override;

    void setProject(ProjectItem* project);
    void setDefaultDialect(const QString& dialect);
    void setEntityResolver(EntityResolver resolver);
    // True while the panel fills its grids or changes the entity itself.
    bool isUpdating() const { return m_updating; }
    // True while the grids are filled again, and while a refresh is queued for the next turn.
    bool isRefreshing() const { return m_refreshing; }
    bool isRefreshPending() const { return m_refreshPending; }

    void setTable(ModelItem* model, TableItem* table, EntityItem* entity);
    void setView(ModelItem* model, ViewItem* view, EntityItem* entity);
    // Shows nothing (the project stays).
    void clear();

    // What the panel shows (each may be null).
    ProjectItem* project() const;
    QString defaultDialect() const { return m_defaultDialect; }
    ModelItem* model() const;
    TableItem* table() const;
    ViewItem* view() const;
    EntityItem* entity() const;

    // Fills the grids again from the shown object, keeping each grid's current row by its key.
    void refresh();
    // Sets the shown entity's key and foreign-key markers from the table's constraints; a change made
    // outside a refresh is announced by columnPresentationChanged.
    void syncKeyMarkers();
    void syncForeignKeyMarkers();
    // What the editor of a choice cell offers (the cell's own text aside); empty for a free-text cell.
    QStringList cellChoices(const QModelIndex& index) const;
    // The mapping a row of the mappings tree shows; null for the blank row and for a mapping gone.
    MappingItem* mappingAtRow(int row) const;
    // A length, precision or scale cell: blank or negative is -1 (none); anything else not an int is not ok.
    static int parseOptionalInt(const QString& text, bool* ok);

signals:
    void objectRenameRequested(const QString& kind, const QString& id, const QString& name);
    void mappingsChanged();
    void relationshipConstraintRemoved(const QString& relationshipId);
    void columnRemovalRequested(const QString& columnId);
    void columnPresentationChanged();

private:
    // Frame (TableDetailsController.cpp).
    // Shows the table or the view (at most one of them) and fills the grids.
    void show(ModelItem* model, TableItem* table, ViewItem* view, EntityItem* entity);
    void scheduleRefresh();
    // scheduleRefresh unless one is queued already: a cell edit that was not applied reverts this way.
    void revert();
    QString effectiveDialect() const;
    EntityItem* resolveEntity(const QString& tableId) const;
    QString currentRowKey(QAbstractItemView* view) const;
    void restoreRowSelection(QAbstractItemView* view, const QString& key);
    void setupTableView(QTableView* view);
    ConstraintItem* currentConstraint() const;
    IndexItem* currentIndexItem() const;
    // The current constraint or index while the panel takes edits (not while it fills its grids).
    ConstraintItem* editableConstraint() const;
    IndexItem* editableIndex() const;
    void updateButtons();

    // General tab (TableDetailsGeneral.cpp).
    void populateGeneral();
    void populateProperties();
    void onSchemaEditingFinished();
    void onNameEditingFinished();
    void onCommentsChanged();
    void onPropertyItemChanged(QStandardItem* item);

    // Columns tab (TableDetailsColumns.cpp).
    void populateColumns();
    void onColumnItemChanged(QStandardItem* item);
    void renameColumn(ColumnItem* column, const QString& name);
    void pushColumnTypeToEntity(ColumnItem* column);
    void onAddColumnClicked();
    void onRemoveColumnClicked();
    void updateColumnCommentEditor();
    QStringList columnTypeChoices(const QModelIndex& index) const;
    void onColumnCommentChanged();
    static int attributeIndexByName(EntityItem* entity, const QString& name);

    // Key markers (TableDetailsKeys.cpp).
    QString relationshipIdForConstraint(ConstraintItem* constraint) const;

    // Constraints tab (TableDetailsConstraints.cpp).
    void populateConstraints();
    void populateConstraintColumns();
    void onConstraintItemChanged(QStandardItem* item);
    void onConstraintColumnItemChanged(QStandardItem* item);
    void onAddConstraintClicked();
    void addConstraint(int kind);
    void onRemoveConstraintClicked();
    // Removes the constraint, then says so: through its relationship where it has one, else by a refresh.
    void dropConstraint(ConstraintItem* constraint, const QString& relationshipId);
    void onAddConstraintColumnClicked();
    void onRemoveConstraintColumnClicked();
    bool setConstraintColumnByName(ConstraintItem* constraint, int row, bool referencedSide, const QString& name);
    QString uniqueConstraintName(const QString& prefix) const;
    QStringList constraintTypeChoices(const QModelIndex& index) const;
    QStringList constraintColumnChoices(const QModelIndex& index) const;

    // Indexes tab (TableDetailsIndexes.cpp).
    void populateIndexes();
    void populateIndexColumns();
    void onIndexItemChanged(QStandardItem* item);
    void onIndexColumnItemChanged(QStandardItem* item);
    void onAddIndexClicked();
    void onRemoveIndexClicked();
    void onAddIndexColumnClicked();
    void onRemoveIndexColumnClicked();
    QStringList indexTypeChoices(const QModelIndex& index) const;
    QStringList indexColumnChoices(const QModelIndex& index) const;

    // Governance tab (TableDetailsGovernance.cpp).
    void populateGovernance();
    void onGovernanceItemChanged(QStandardItem* item);

    // Mappings tab (TableDetailsMappings.cpp).
    void populateMappings();
    void onMappingItemChanged(QStandardItem* item);
    void onAddMappingClicked();
    void onRemoveMappingClicked();
    bool updateMappingFromRow(MappingItem* mapping, int row);
    bool createMappingFromRow(int row);
    bool containsMapping(MappingItem* mapping) const;
    // The project's mapping (project-level or of any model) with that id; null for none.
    MappingItem* mappingById(const QString& id) const;
    QStringList mappingChoices(const QModelIndex& index) const;

    Ui::TablePropertiesPanel* m_ui = nullptr;
    QPointer<ProjectItem> m_project;
    QPointer<ModelItem> m_model;
    QPointer<TableItem> m_table;
    QPointer<ViewItem> m_view;
    QPointer<EntityItem> m_entity;
    QString m_defaultDialect;
    EntityResolver m_entityResolver;
    QStandardItemModel* m_propertiesModel = nullptr;
    QStandardItemModel* m_columnsModel = nullptr;
    QStandardItemModel* m_constraintsModel = nullptr;
    QStandardItemModel* m_constraintColumnsModel = nullptr;
    QStandardItemModel* m_indexesModel = nullptr;
    QStandardItemModel* m_indexColumnsModel = nullptr;
    QStandardItemModel* m_governanceModel = nullptr;
    QStandardItemModel* m_mappingsModel = nullptr;
    bool m_updating = false;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_mappingsDirty = false;
    QString m_selectConstraintId;
    QString m_selectColumnId;
    QString m_selectIndexId;
    QString m_selectMappingId;
};
