// Mappings tab: every column-to-column mapping of the project, named after its ends, edited by names.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "model/ColumnItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QStandardItemModel>

using namespace tabledetails;

namespace {

// One end of a mapping as resolved from names.
struct MappingEndpoint {
    // Set only once all three ids below are filled in; until then they are empty.
    bool resolved = false;
    QString modelId;
    QString tableId;
    QString columnId;
};

// Resolves the names from the outside in: the model in the project, the table within that model,
// the column within that table. A table of the same name in another model is therefore not picked
// up. One blank or unknown name leaves the whole end unresolved.
MappingEndpoint resolveMappingEndpoint(ProjectItem* project, const QString& modelName, const QString& tableName,
                                       const QString& columnName)
{
    MappingEndpoint end;
    const QString model = modelName.trimmed();
    const QString table = tableName.trimmed();
    const QString column = columnName.trimmed();
    if (!project || model.isEmpty() || table.isEmpty() || column.isEmpty())
        return end;
    ModelItem* modelItem = project->modelByName(model);
    TableItem* tableItem = findTableByName(modelItem, table);
    const ColumnItem* columnItem = tableItem ? tableItem->columnByName(column) : nullptr;
    if (!modelItem || !tableItem || !columnItem)
        return end;
    end.resolved = true;
    end.modelId = modelItem->id();
    end.tableId = tableItem->id();
    end.columnId = columnItem->id();
    return end;
}

// Both ends of a mapping as a row names them: the source in columns 0 to 2, the target in 3 to 5.
bool resolveMappingRow(ProjectItem* project, QStandardItemModel* rows, int row, MappingEndpoint& source,
                       MappingEndpoint& target)
{
    // Both ends are looked up before the result is known, so the output arguments may hold one
    // resolved end even when the function returns false. Callers must test the result before they
    // use them.
    source = resolveMappingEndpoint(project, cellText(rows, row, 0), cellText(rows, row, 1),
                                    cellText(rows, row, 2));
    target = resolveMappingEndpoint(project, cellText(rows, row, 3), cellText(rows, row, 4),
                                    cellText(rows, row, 5));
    return source.resolved && target.resolved;
}

// Writes the ids only. The mapping's name follows from them the next time populateMappings runs.
void setMappingEnds(MappingItem* mapping, const MappingEndpoint& source, const MappingEndpoint& target)
{
    mapping->setSourceModelId(source.modelId);
    mapping->setSourceTableId(source.tableId);
    mapping->setSourceColumnId(source.columnId);
    mapping->setTargetModelId(target.modelId);
    mapping->setTargetTableId(target.tableId);
    mapping->setTargetColumnId(target.columnId);
}

} // namespace

// Shows one row per mapping and a blank row at the end for typing in a new one. The blank row has
// no MappingRole, which is how onMappingItemChanged tells it from the others. Filling the grid can
// also rename mappings.
void TableDetailsController::populateMappings()
{
    resetGrid(m_mappingsModel, {QStringLiteral("Source Model"), QStringLiteral("Source Table"),
                                QStringLiteral("Source Column"), QStringLiteral("Target Model"),
                                QStringLiteral("Target Table"), QStringLiteral("Target Column")});
    if (!m_project)
        return;
    const QList<MappingItem*> mappings = m_project->allMappings();
    for (MappingItem* mapping : mappings) {
        if (!mapping)
            continue;
        // Tables are looked up by id across the project, not inside the model the mapping names.
        // An end that is not found shows empty cells, and the row stays.
        const ModelItem* sourceModel = m_project->model(mapping->sourceModelId());
        TableItem* sourceTable = findTableInProject(m_project, mapping->sourceTableId());
        const ModelItem* targetModel = m_project->model(mapping->targetModelId());
        TableItem* targetTable = findTableInProject(m_project, mapping->targetTableId());
        const QString texts[6] = {sourceModel ? sourceModel->name() : QString(),
                                  sourceTable ? sourceTable->name() : QString(),
                                  columnNameById(sourceTable, mapping->sourceColumnId()),
                                  targetModel ? targetModel->name() : QString(),
                                  targetTable ? targetTable->name() : QString(),
                                  columnNameById(targetTable, mapping->targetColumnId())};
        // The name is rebuilt only when both tables and both columns have names, so a mapping with
        // a missing end keeps its last name. For example, orders.id and invoice.order_id give
        // "orders.id -> invoice.order_id"; the models do not appear in it.
        if (!texts[1].isEmpty() && !texts[2].isEmpty() && !texts[4].isEmpty() && !texts[5].isEmpty()) {
            const QString name = texts[1] + QStringLiteral(".") + texts[2] + QStringLiteral(" -> ") + texts[4]
                                 + QStringLiteral(".") + texts[5];
            if (name != mapping->name()) {
                mapping->setName(name);
                // Notes that filling the grid altered the project; no signal is sent from here.
                m_mappingsDirty = true;
            }
        }
        QList<QStandardItem*> row;
        for (const QString& text : texts)
            row.append(makeEditableItem(text));
        // The id is what mappingAtRow searches by. The pointer stored next to it only shows that
        // the row stands for a mapping.
        row.first()->setData(mapping->id(), RowKeyRole);
        row.first()->setData(QVariant::fromValue(mapping), MappingRole);
        m_mappingsModel->appendRow(row);
    }
    QList<QStandardItem*> blank;
    for (int i = 0; i < 6; ++i)
        blank.append(makeEditableItem(QString()));
    m_mappingsModel->appendRow(blank);
}

MappingItem* TableDetailsController::mappingById(const QString& id) const
{
    if (!m_project || id.isEmpty())
        return nullptr;
    const QList<MappingItem*> mappings = m_project->allMappings();
    for (MappingItem* mapping : mappings) {
        if (mapping && mapping->id() == id)
            return mapping;
    }
    return nullptr;
}

MappingItem* TableDetailsController::mappingAtRow(int row) const
{
    // A negative row, as an invalid index gives, counts as no row.
    const QStandardItem* item = row >= 0 ? m_mappingsModel->item(row, 0) : nullptr;
    if (!item || !item->data(MappingRole).isValid())
        return nullptr;
    // The row's mapping is found again by its id: the pointer kept in the row may outlive its mapping,
    // and a new mapping may then occupy the same address.
    return mappingById(item->data(RowKeyRole).toString());
}

bool TableDetailsController::containsMapping(MappingItem* mapping) const
{
    if (!mapping || !m_project)
        return false;
    // Compares addresses without reading through the pointer, so it can be asked about a mapping
    // that may already be gone.
    return m_project->allMappings().contains(mapping);
}

// An edit in a mapping's row tries to update that mapping, and an edit in the blank row tries to
// create one. The stored role decides which, not the row number.
void TableDetailsController::onMappingItemChanged(QStandardItem* item)
{
    if (m_updating || !item || !m_project)
        return;
    const int row = item->row();
    const QStandardItem* first = m_mappingsModel->item(row, 0);
    const bool mappingRow = first && first->data(MappingRole).isValid();
    if (mappingRow) {
        // A row whose mapping went elsewhere finds none and changes nothing; the refresh drops it.
        if (MappingItem* mapping = mappingAtRow(row))
            updateMappingFromRow(mapping, row);
        // Called whether or not the update succeeded: the result is ignored here.
        revert();
        return;
    }
    // A row that is incomplete or names something unknown is left as typed, so the user can go on
    // filling its cells one by one. The grid is reverted only after a mapping was created.
    if (createMappingFromRow(row))
        revert();
}

bool TableDetailsController::updateMappingFromRow(MappingItem* mapping, int row)
{
    if (!containsMapping(mapping))
        return false;
    MappingEndpoint source;
    MappingEndpoint target;
    // Both ends or nothing: a mapping is never left with one end changed and the other not.
    if (!resolveMappingRow(m_project, m_mappingsModel, row, source, target))
        return false;
    setMappingEnds(mapping, source, target);
    return true;
}

bool TableDetailsController::createMappingFromRow(int row)
{
    if (!m_project)
        return false;
    // Each edited cell of the blank row leads here, so the first five edits normally end in this
    // loop.
    for (int column = 0; column < 6; ++column) {
        if (cellText(m_mappingsModel, row, column).trimmed().isEmpty())
            return false;
    }
    MappingEndpoint source;
    MappingEndpoint target;
    if (!resolveMappingRow(m_project, m_mappingsModel, row, source, target))
        return false;
    // The mapping is added only after both ends have resolved, so a failed attempt leaves nothing
    // behind in the project.
    setMappingEnds(m_project->addMapping(), source, target);
    return true;
}

void TableDetailsController::onAddMappingClicked()
{
    if (!m_project || m_updating || m_refreshing)
        return;
    // With a current model the mapping goes into that model, otherwise into the project itself.
    // onRemoveMappingClicked makes the same distinction through the mapping's parent.
    MappingItem* mapping = m_model ? m_model->addMapping() : m_project->addMapping();
    // The id is kept before the refresh, so it is already in place while the grids are rebuilt.
    m_selectMappingId = mapping->id();
    refresh();
    emit mappingsChanged();
}

void TableDetailsController::onRemoveMappingClicked()
{
    if (!m_ui || m_updating || m_refreshing)
        return;
    // Without a current row this gives null, which containsMapping rejects before the parent is
    // read.
    MappingItem* mapping = mappingAtRow(m_ui->treeViewMappings->currentIndex().row());
    if (!containsMapping(mapping))
        return;
    // The mapping is removed through its owner: a model if its parent is one, otherwise the
    // project.
    if (auto* model = qobject_cast<ModelItem*>(mapping->parent()))
        model->removeMapping(mapping->id());
    else if (m_project)
        m_project->removeMapping(mapping->id());
    refresh();
    emit mappingsChanged();
}

// The choices narrow from left to right within one end: models do not depend on other cells,
// tables depend on the model cell, and columns on both the model and the table cell. A model name
// that is not found gives an empty list.
QStringList TableDetailsController::mappingChoices(const QModelIndex& index) const
{
    if (!m_project)
        return {};
    const int column = index.column();
    // First column of the end the cell belongs to. For column 5 this is 3, so the model is read
    // from column 3 and the table from column 4.
    const int modelColumn = column < 3 ? 0 : 3;
    const QString modelName = index.sibling(index.row(), modelColumn).data(Qt::DisplayRole).toString();
    if (column == 0 || column == 3)
        return namesOf(m_project->models());
    ModelItem* model = m_project->modelByName(modelName);
    if (!model)
        return {};
    if (column == 1 || column == 4)
        return namesOf(model->tables());
    const QString tableName = index.sibling(index.row(), modelColumn + 1).data(Qt::DisplayRole).toString();
    return columnNames(findTableByName(model, tableName));
}
