// The explorer tree: set-up of the view, the build of the tree from the project and the bold markers of
// the current model and diagram.
#include "explorer/ProjectExplorer.h"

#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectTreeItemDelegate.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/SequenceItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "sync/ProjectSync.h"
#include "ui_ProjectExplorer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>

namespace {

// The text of an object, or the fallback when it has none.
QString orFallback(const QString& text, const char* fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// The row of the current model or diagram.
void setBold(QStandardItem* item)
{
    // font() returns a copy, so the changed weight takes effect only when the font is set on the
    // item again.
    QFont font = item->font();
    font.setWeight(QFont::Bold);
    item->setFont(font);
}

} // namespace

// Builds the chain from item model through filter proxy to view and then connects the signals. It
// has to run before the tree is filled, as rebuildProjectTree and updateTreeCurrentMarkers return
// at once without an item model.
void ProjectExplorer::initializeTreeModel()
{
    m_treeModel = new ProjectTreeModel(this);
    m_treeModel->setColumnCount(1);

    m_filterProxy = new ExplorerFilterProxy(this);
    // A row that matches the filter keeps its ancestors visible: a table found by the search still
    // appears below its folder and model.
    m_filterProxy->setRecursiveFilteringEnabled(true);
    m_filterProxy->setDynamicSortFilter(true);
    m_filterProxy->setSourceModel(m_treeModel);

    QTreeView* tree = m_ui->treeViewProject;
    tree->setModel(m_filterProxy);
    tree->setItemDelegate(new ProjectTreeItemDelegate(tree));
    // The view takes the height of one row for the rest instead of measuring them all, which keeps
    // large trees quick.
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSortingEnabled(false);
    tree->setDragEnabled(true);
    // Rows can be dragged out of the tree but nothing can be dropped on it, and a drag copies, so
    // the row stays where it is.
    tree->setAcceptDrops(false);
    tree->setDropIndicatorShown(false);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setDefaultDropAction(Qt::CopyAction);
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    if (QHeaderView* header = tree->header())
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ProjectExplorer::onProjectTreeSelectionChanged);
    connect(m_treeModel, &QStandardItemModel::itemChanged, this, &ProjectExplorer::onProjectTreeItemChanged);
    connect(m_ui->lineEditSearch, &QLineEdit::textChanged, this,
            &ProjectExplorer::onExplorerSearchTextChanged);
    connect(m_ui->toolButtonFilter, &QToolButton::clicked, this, &ProjectExplorer::showExplorerFilterPopup);
    connect(m_ui->toolButtonAdd, &QToolButton::clicked, this, &ProjectExplorer::showExplorerAddMenu);
    connect(m_ui->toolButtonDel, &QToolButton::clicked, this, &ProjectExplorer::removeExplorerSelection);

    m_ui->toolButtonFilter->setCheckable(true);
}

QTreeView* ProjectExplorer::treeView() const
{
    return m_ui->treeViewProject;
}

QStandardItem* ProjectExplorer::makeTreeItem(const QString& text, const QString& kind, const QString& id,
                                             bool editable)
{
    auto* item = new QStandardItem(text);
    item->setEditable(editable);
    item->setDragEnabled(kind == ExplorerKind::Table || kind == ExplorerKind::View);
    item->setData(kind, KindRole);
    // A null id is stored as an empty string. The removal and the drag payload both skip rows with
    // an empty id.
    item->setData(id.isNull() ? QString(QLatin1String("")) : id, IdRole);
    return item;
}

// Throws the whole tree away and builds it anew from the project, then restores the selection from
// the scene. The items are replaced, so pointers and indexes into the old tree must not be kept
// across a call.
void ProjectExplorer::rebuildProjectTree()
{
    if (!m_treeModel)
        return;
    QTreeView* tree = m_ui->treeViewProject;
    // The earlier value is kept and put back, not simply set to false: a caller that is itself
    // syncing the selection must find its flag still set.
    const bool previousSyncing = m_syncingSelection;
    m_syncingSelection = true;
    m_treeModel->clear();
    // clear() also sets the number of columns to zero, so the single column is set up again.
    m_treeModel->setColumnCount(1);

    // Without a project the tree stays empty, but the flag is still restored and the listeners
    // still hear that the names changed.
    if (!project()) {
        m_syncingSelection = previousSyncing;
        emit currentNamesChanged();
        return;
    }

    {
        // The block ends this guard before currentNamesChanged goes out; otherwise a listener that
        // applies a name then would be refused by applyName.
        const QScopedValueRollback<bool> updating(m_updatingTree, true);
        // The whole tree is built before it enters the model: one insertion reaches the proxy and the
        // view, instead of one per row.
        QStandardItem* projectItem =
            makeTreeItem(project()->name(), ExplorerKind::Project, project()->id(), true);
        const QList<ModelItem*> models = project()->models();
        for (ModelItem* model : models) {
            if (!model)
                continue;
            QStandardItem* modelItem =
                makeTreeItem(orFallback(model->name(), "Model"), ExplorerKind::Model, model->id(), true);
            // The dialect is kept in a role of its own and joined to the name only for display, so
            // the item's text remains the bare name.
            modelItem->setData(model->dialect(), DialectRole);
            if (model == currentModel())
                setBold(modelItem);
            projectItem->appendRow(modelItem);

            // A folder row under the model with a row per object of `objects`; `rowOf` makes each row.
            const auto appendFolder = [&](const QString& text, const QString& kind, const auto& objects,
                                          const auto& rowOf) {
                QStandardItem* folder = makeTreeItem(text, kind);
                modelItem->appendRow(folder);
                // The folder row is added before its objects and stays even when there are none;
                // null entries are left out.
                for (const auto* object : objects) {
                    if (object)
                        folder->appendRow(rowOf(object));
                }
            };
            // The row of an object shown by its name (`fallback` when it has none).
            const auto named = [this](const QString& kind, const char* fallback, bool editable) {
                // The inner lambda is used after `named` has returned, so it holds its own copies
                // of kind and fallback and no references to the parameters.
                return [this, kind, fallback, editable](const auto* object) {
                    return makeTreeItem(orFallback(object->name(), fallback), kind, object->id(), editable);
                };
            };
            appendFolder(QStringLiteral("Tables"), ExplorerKind::Tables, model->tables(),
                         named(ExplorerKind::Table, "", true));
            appendFolder(QStringLiteral("Views"), ExplorerKind::Views, model->views(),
                         named(ExplorerKind::View, "", true));
            appendFolder(QStringLiteral("Relationships"), ExplorerKind::Relationships, model->relationships(),
                         [this](const RelationshipItem* r) {
                             return makeTreeItem(r->displayName(), ExplorerKind::Relationship, r->id());
                         });
            // Not editable, since onProjectTreeItemChanged has no branch for sequences and a name
            // typed here would never reach the object. The same holds for mappings.
            appendFolder(QStringLiteral("Sequences"), ExplorerKind::Sequences, model->sequences(),
                         named(ExplorerKind::Sequence, "Sequence", false));
            appendFolder(QStringLiteral("Diagrams"), ExplorerKind::Diagrams, model->diagrams(),
                         [&](const DiagramItem* d) {
                             QStandardItem* item = named(ExplorerKind::Diagram, "Diagram", true)(d);
                             if (d == currentDiagram())
                                 setBold(item);
                             return item;
                         });
            appendFolder(QStringLiteral("Mappings"), ExplorerKind::Mappings, model->mappings(),
                         named(ExplorerKind::Mapping, "Mapping", false));
            appendFolder(QStringLiteral("Documents"), ExplorerKind::Documents, model->documents(),
                         [this](const DocumentItem* d) {
                             return makeTreeItem(orFallback(d->fileName(), "Document"),
                                                 ExplorerKind::Document, d->id());
                         });
        }
        m_treeModel->appendRow(projectItem);
        tree->expandAll();
    }

    m_syncingSelection = previousSyncing;
    emit currentNamesChanged();
    // Inside an outer selection sync the selection is left to that caller; otherwise the new rows,
    // which start unselected, are matched to the scene.
    if (!m_syncingSelection)
        syncTreeSelectionFromScene();
    refreshTableDetails();
}

// Moves the bold markers without a rebuild, so the selection and the expanded rows stay as they
// are.
void ProjectExplorer::updateTreeCurrentMarkers()
{
    if (!m_treeModel)
        return;
    // Setting a font raises itemChanged, which onProjectTreeItemChanged would take for a rename
    // without this flag.
    const QScopedValueRollback<bool> updating(m_updatingTree, true);
    markCurrentTreeItems(m_treeModel->invisibleRootItem());
}

// Walks the subtree depth first and compares each model or diagram row with the current one by id.
// The invisible root carries no kind, so for it only the children are visited.
void ProjectExplorer::markCurrentTreeItems(QStandardItem* item)
{
    if (!item)
        return;
    const QString kind = item->data(KindRole).toString();
    if (kind == ExplorerKind::Model || kind == ExplorerKind::Diagram) {
        const QString id = item->data(IdRole).toString();
        const bool current =
            (kind == ExplorerKind::Model && currentModel() && currentModel()->id() == id) ||
            (kind == ExplorerKind::Diagram && currentDiagram() && currentDiagram()->id() == id);
        QFont font = item->font();
        // Normal weighs 400 and Bold 700, so 500 separates the two.
        const bool bold = font.weight() > 500;
        // Rows that are already right are not written, which avoids needless change signals. When
        // the current diagram moves from d1 to d2, d1 is bold but not current and turns normal, d2
        // turns bold, and the other diagrams are left alone.
        if (bold != current) {
            font.setWeight(current ? QFont::Bold : QFont::Normal);
            item->setData(font, Qt::FontRole);
        }
    }
    // Folders below a model hold no model or diagram items except the diagrams folder; still walk all,
    // parents before children, as the markers may sit anywhere a later tree puts them.
    for (int row = 0; row < item->rowCount(); ++row)
        markCurrentTreeItems(item->child(row, 0));
}
