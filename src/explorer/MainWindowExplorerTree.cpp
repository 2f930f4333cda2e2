// The explorer tree of MainWindow: set-up of the view, the build of the tree from the project and the
// bold markers of the current model and diagram; also the explorer's stubs of commands that come later.
#include "app/MainWindow.h"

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
#include "ui_MainWindow.h"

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
    // A null text counts as empty here and gets the fallback as well.
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

// Builds the chain from source model through filter proxy to view, then connects the signals. Each
// call creates new objects and connects the buttons again, so a second call would make one click
// run its slot twice.
void MainWindow::initializeTreeModel()
{
    m_treeModel = new ProjectTreeModel(this);
    m_treeModel->setColumnCount(1);

    m_filterProxy = new ExplorerFilterProxy(this);
    // A row stays visible when something below it matches, so a matching table keeps its folder,
    // model and project in view.
    m_filterProxy->setRecursiveFilteringEnabled(true);
    // The filter is applied again when source rows change, so a renamed item can appear or vanish
    // without a new search.
    m_filterProxy->setDynamicSortFilter(true);
    m_filterProxy->setSourceModel(m_treeModel);

    QTreeView* tree = ui->treeViewProject;
    tree->setModel(m_filterProxy);
    tree->setItemDelegate(new ProjectTreeItemDelegate(tree));
    // The view measures one row and uses its height for all, so the delegate must not give rows
    // different heights.
    tree->setUniformRowHeights(true);
    // Several rows can be selected at once, which the mirroring to and from the canvas relies on.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSortingEnabled(false);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(false);
    tree->setDropIndicatorShown(false);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    // A copy drop leaves the dragged rows in place; after a move drop the view would remove them
    // from the tree.
    tree->setDefaultDropAction(Qt::CopyAction);
    // These triggers open an editor only on items that makeTreeItem marked editable.
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Section 0 exists at this point because the source model was given its one column before it
    // was attached.
    if (QHeaderView* header = tree->header())
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // setModel gives the view a new selection model, so this connection must come after it.
    // Setting another model on the view later would leave the connection on the old selection
    // model.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::onProjectTreeSelectionChanged);
    // itemChanged comes for changes made by code as well as for edits by the user. Code that
    // alters items already in the tree therefore sets m_updatingTree around the change.
    connect(m_treeModel, &QStandardItemModel::itemChanged, this, &MainWindow::onProjectTreeItemChanged);
    connect(ui->lineEditSearch, &QLineEdit::textChanged, this, &MainWindow::onExplorerSearchTextChanged);
    connect(ui->toolButtonFilter, &QToolButton::clicked, this, &MainWindow::showExplorerFilterPopup);
    connect(ui->toolButtonAdd, &QToolButton::clicked, this, &MainWindow::showExplorerAddMenu);
    connect(ui->toolButtonDel, &QToolButton::clicked, this, &MainWindow::removeExplorerSelection);

    ui->toolButtonFilter->setCheckable(true);
}

// The kind and id stored here are what the tree lookups match, while the text is only for display.
// The caller owns the item until appendRow hands it to a parent.
QStandardItem* MainWindow::makeTreeItem(const QString& text, const QString& kind, const QString& id, bool editable)
{
    auto* item = new QStandardItem(text);
    item->setEditable(editable);
    item->setDragEnabled(kind == ExplorerKind::Table || kind == ExplorerKind::View);
    item->setData(kind, KindRole);
    item->setData(id.isNull() ? QString(QLatin1String("")) : id, IdRole);
    return item;
}

// Throws the tree away and builds it anew from the project. Item pointers and indexes held from
// before are invalid afterwards, so look items up again by kind and id.
void MainWindow::rebuildProjectTree()
{
    if (!m_treeModel || !ui || !ui->treeViewProject)
        return;
    QTreeView* tree = ui->treeViewProject;
    // The rebuild may run inside another selection sync, so the old value is kept and put back on
    // both ways out. Resetting it to false would end the outer guard too early.
    const bool previousSyncing = m_syncingSelection;
    m_syncingSelection = true;
    m_treeModel->clear();
    // clear() also drops the columns, so the single column has to be set again.
    m_treeModel->setColumnCount(1);

    // Without a project the tree stays empty, and only the name editors are refreshed.
    if (!project()) {
        m_syncingSelection = previousSyncing;
        refreshNameEditors();
        return;
    }

    {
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
            modelItem->setData(model->dialect(), DialectRole);
            // The current model and diagram are bold from the start. updateTreeCurrentMarkers
            // later moves the markers without a rebuild.
            if (model == currentModel()) {
                QFont font = modelItem->font();
                font.setWeight(QFont::Bold);
                modelItem->setFont(font);
            }
            projectItem->appendRow(modelItem);

            // The seven folders are added even when they stay empty, so the layout below each
            // model is the same.
            const auto appendFolderItem = [&](const QString& text, const QString& kind) {
                QStandardItem* folder = makeTreeItem(text, kind);
                modelItem->appendRow(folder);
                return folder;
            };

            // The folder variable is reused for one folder after another, so each loop must
            // directly follow the call that creates its folder.
            QStandardItem* folder = appendFolderItem(QStringLiteral("Tables"), ExplorerKind::Tables);
            const QList<TableItem*> tables = model->tables();
            for (const TableItem* table : tables) {
                // Null entries are skipped. Table and view names have no fallback text, so an
                // unnamed one shows as a blank row.
                if (table)
                    folder->appendRow(makeTreeItem(table->name(), ExplorerKind::Table, table->id(), true));
            }
            folder = appendFolderItem(QStringLiteral("Views"), ExplorerKind::Views);
            const QList<ViewItem*> views = model->views();
            for (const ViewItem* view : views) {
                if (view)
                    folder->appendRow(makeTreeItem(view->name(), ExplorerKind::View, view->id(), true));
            }
            folder = appendFolderItem(QStringLiteral("Relationships"), ExplorerKind::Relationships);
            const QList<RelationshipItem*> relationships = model->relationships();
            for (const RelationshipItem* rel : relationships) {
                if (rel)
                    folder->appendRow(makeTreeItem(rel->displayName(), ExplorerKind::Relationship, rel->id()));
            }
            folder = appendFolderItem(QStringLiteral("Sequences"), ExplorerKind::Sequences);
            const QList<SequenceItem*> sequences = model->sequences();
            for (const SequenceItem* seq : sequences) {
                if (seq)
                    folder->appendRow(
                        makeTreeItem(orFallback(seq->name(), "Sequence"), ExplorerKind::Sequence, seq->id()));
            }
            folder = appendFolderItem(QStringLiteral("Diagrams"), ExplorerKind::Diagrams);
            const QList<DiagramItem*> diagrams = model->diagrams();
            for (DiagramItem* diagram : diagrams) {
                if (!diagram)
                    continue;
                // An unnamed diagram shows as "Diagram" but keeps its own id, so lookups still
                // tell several of them apart.
                QStandardItem* item = makeTreeItem(orFallback(diagram->name(), "Diagram"), ExplorerKind::Diagram,
                                                   diagram->id(), true);
                if (diagram == currentDiagram()) {
                    QFont font = item->font();
                    font.setWeight(QFont::Bold);
                    item->setFont(font);
                }
                folder->appendRow(item);
            }
            folder = appendFolderItem(QStringLiteral("Mappings"), ExplorerKind::Mappings);
            const QList<MappingItem*> mappings = model->mappings();
            for (const MappingItem* mapping : mappings) {
                if (mapping)
                    folder->appendRow(
                        makeTreeItem(orFallback(mapping->name(), "Mapping"), ExplorerKind::Mapping, mapping->id()));
            }
            folder = appendFolderItem(QStringLiteral("Documents"), ExplorerKind::Documents);
            const QList<DocumentItem*> documents = model->documents();
            for (const DocumentItem* document : documents) {
                if (document)
                    folder->appendRow(makeTreeItem(orFallback(document->fileName(), "Document"),
                                                   ExplorerKind::Document, document->id()));
            }
        }
        // The model takes ownership of the project item and everything below it.
        m_treeModel->appendRow(projectItem);
        // clear() lost the expansion state, so folders the user had collapsed are open again after
        // a rebuild.
        tree->expandAll();
    }

    // The flag must be back before the sync below, which returns at once while it is set. If an
    // outer sync is running, the flag stays true and the canvas selection is not copied to the
    // tree here.
    m_syncingSelection = previousSyncing;
    refreshNameEditors();
    if (!m_syncingSelection)
        syncTreeSelectionFromScene();
    // Clearing the tree also lost its current index, which the panel falls back to when no entity
    // is current.
    refreshTableDetails();
}

// Moves the bold markers in the existing tree, so selection and expansion survive. The font
// changes make the model emit itemChanged, hence the flag.
void MainWindow::updateTreeCurrentMarkers()
{
    if (!m_treeModel)
        return;
    const QScopedValueRollback<bool> updating(m_updatingTree, true);
    markCurrentTreeItems(m_treeModel->invisibleRootItem());
}

void MainWindow::markCurrentTreeItems(QStandardItem* item)
{
    if (!item)
        return;
    const QString kind = item->data(KindRole).toString();
    if (kind == ExplorerKind::Model || kind == ExplorerKind::Diagram) {
        const QString id = item->data(IdRole).toString();
        // Without a current model or diagram this is false for its kind, so an old marker is
        // removed.
        const bool current =
            (kind == ExplorerKind::Model && currentModel() && currentModel()->id() == id) ||
            (kind == ExplorerKind::Diagram && currentDiagram() && currentDiagram()->id() == id);
        QFont font = item->font();
        // On Qt 6's weight scale Normal is 400 and Bold is 700, so 500 lies between the two
        // weights set below.
        const bool bold = font.weight() > 500;
        // Only items whose state differs are written. Going from diagram A to B in one model sets
        // A to Normal and B to Bold, and the other items emit no change.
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
