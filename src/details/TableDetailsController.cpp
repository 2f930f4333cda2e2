// The properties panel's frame: models and views, the combo-box cell editor, the connections, binding,
// the refresh with its guards and selection memory, and the enabling of widgets and buttons.
#include "details/TableDetailsController.h"

#include "details/TableDetailsInternal.h"
#include "diagram/items/EntityItem.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/IndexItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "ui_TablePropertiesPanel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include <utility>

using namespace tabledetails;

namespace {

// The cell editor of the panel's choice cells: a combo box offering the provider's choices, with the
// cell's own text first when it is not among them.
class TextComboDelegate : public QStyledItemDelegate {
public:
    using ItemsProvider = std::function<QStringList(const QModelIndex&)>;

    // A provider may be an empty function; createEditor then offers just the cell's own text. The
    // flag decides whether text outside the list can be typed.
    TextComboDelegate(ItemsProvider provider, bool editable, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_itemsProvider(std::move(provider))
        , m_editable(editable)
    {
    }

    // Called each time a cell opens for editing, so the choices are asked for afresh and follow
    // the model's state at that moment. The view fills the returned combo through setEditorData
    // and deletes it when editing ends.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        Q_UNUSED(option);
        auto* combo = new QComboBox(parent);
        combo->setEditable(m_editable);
        QStringList choices = m_itemsProvider ? m_itemsProvider(index) : QStringList();
        const QString current = index.data(Qt::DisplayRole).toString();
        // Keeps a value the provider doesn't know from being replaced just by opening and closing
        // the cell. With choices A and B and the cell text X, the list becomes X, A, B. The
        // comparison respects case, so "int" is added in front even when "INT" is offered. A blank
        // cell adds no entry.
        if (!current.isEmpty() && !choices.contains(current, Qt::CaseSensitive))
            choices.prepend(current);
        combo->addItems(choices);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo)
            return;
        const QString text = index.data(Qt::DisplayRole).toString();
        // MatchFixedString ignores case and the first hit wins. For the cell "int" and the choices
        // "INT" and "TEXT", createEditor built "int", "INT", "TEXT", so index 0 is found and the
        // cell's own spelling is kept.
        const int found = combo->findText(text, Qt::MatchFixedString);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else if (combo->isEditable())
            combo->setCurrentText(text);
    }

    // Writing under EditRole makes the standard item model emit itemChanged, which is how a choice
    // reaches the on...ItemChanged handlers connected in the controller's constructor.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo || !model)
            return;
        const QString text = combo->currentText();
        // An unchanged text writes nothing, so no itemChanged follows.
        if (text != index.data(Qt::DisplayRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

private:
    ItemsProvider m_itemsProvider;
    bool m_editable = false;
};

} // namespace

// The order matters: models first, then setModel on the views, then the connections to the views'
// selection models, and refresh last, when everything it touches exists. With a null form the
// constructor stops after the models, and refresh and updateButtons return at once.
TableDetailsController::TableDetailsController(Ui::TablePropertiesPanel* ui, QObject* parent)
    : QObject(parent)
    , m_ui(ui)
{
    // The models are children of the controller and exist even without a form, so code that reads
    // them needs no null check.
    m_propertiesModel = new QStandardItemModel(this);
    m_columnsModel = new QStandardItemModel(this);
    m_constraintsModel = new QStandardItemModel(this);
    m_constraintColumnsModel = new QStandardItemModel(this);
    m_indexesModel = new QStandardItemModel(this);
    m_indexColumnsModel = new QStandardItemModel(this);
    m_governanceModel = new QStandardItemModel(this);
    m_mappingsModel = new QStandardItemModel(this);
    if (!m_ui)
        return;

    const std::pair<QAbstractItemView*, QStandardItemModel*> grids[] = {
        {m_ui->tableViewPhysical, m_propertiesModel},
        {m_ui->tableViewColumns, m_columnsModel},
        {m_ui->tableViewConstraints, m_constraintsModel},
        {m_ui->tableViewConsColumns, m_constraintColumnsModel},
        {m_ui->tableViewIndexes, m_indexesModel},
        {m_ui->tableViewIndColumns, m_indexColumnsModel},
        {m_ui->tableViewGovernance, m_governanceModel},
        {m_ui->treeViewMappings, m_mappingsModel},
    };
    // setModel gives a view a new selection model. It has to run before the currentRowChanged
    // connections below, which would otherwise be made on the selection model that is replaced
    // here.
    for (const auto& [view, grid] : grids)
        view->setModel(grid);

    QTableView* const tableViews[] = {m_ui->tableViewPhysical,   m_ui->tableViewColumns,
                                      m_ui->tableViewConstraints, m_ui->tableViewConsColumns,
                                      m_ui->tableViewIndexes,     m_ui->tableViewIndColumns,
                                      m_ui->tableViewGovernance};
    for (QTableView* view : tableViews)
        setupTableView(view);

    QTreeView* tree = m_ui->treeViewMappings;
    // The mappings tree is used as a flat list: no branch marks and nothing to expand.
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setAlternatingRowColors(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setWordWrap(false);
    tree->setHeaderHidden(false);
    tree->header()->setStretchLastSection(true);
    tree->header()->setHighlightSections(false);
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);

    // The choice cells: a view and its column (-1: every column), and whether free text is taken too.
    const struct {
        QAbstractItemView* view;
        int column;
        bool editable;
    } choiceCells[] = {
        {m_ui->tableViewColumns, 1, true},       {m_ui->tableViewConstraints, 1, false},
        {m_ui->tableViewIndexes, 1, false},      {m_ui->tableViewIndColumns, 0, false},
        {m_ui->tableViewConsColumns, -1, false}, {m_ui->treeViewMappings, -1, true},
    };
    // The delegates share this one provider. cellChoices tells the grids apart by the index's
    // model, so the delegates need to know nothing about the grid they serve.
    const auto choices = [this](const QModelIndex& i) { return cellChoices(i); };
    for (const auto& cell : choiceCells) {
        // A view doesn't take ownership of its delegate, so the view is made the parent and
        // deletes it. Each entry gets its own delegate because Qt advises against sharing one
        // between views.
        auto* delegate = new TextComboDelegate(choices, cell.editable, cell.view);
        // A delegate set for a column takes precedence over the view's general one, so the other
        // columns of such a grid keep the default text editor.
        if (cell.column < 0)
            cell.view->setItemDelegate(delegate);
        else
            cell.view->setItemDelegateForColumn(cell.column, delegate);
    }

    // editingFinished comes on Return or on loss of focus, so schema and name are handled once per
    // edit. The comment editors below report through textChanged, which comes with every change of
    // text, including one made by code.
    connect(m_ui->lineEditSchema, &QLineEdit::editingFinished, this,
            &TableDetailsController::onSchemaEditingFinished);
    connect(m_ui->lineEditTable, &QLineEdit::editingFinished, this, &TableDetailsController::onNameEditingFinished);
    connect(m_ui->plainTextEditTableComments, &QPlainTextEdit::textChanged, this,
            &TableDetailsController::onCommentsChanged);
    connect(m_ui->plainTextEditColumnComment, &QPlainTextEdit::textChanged, this,
            &TableDetailsController::onColumnCommentChanged);
    using ItemHandler = void (TableDetailsController::*)(QStandardItem*);
    // itemChanged is also emitted when code changes an item already in its model, not just for
    // user edits. The handlers tell the two apart by the updating and refreshing flags, as
    // editableConstraint and editableIndex do.
    const std::pair<QStandardItemModel*, ItemHandler> itemHandlers[] = {
        {m_propertiesModel, &TableDetailsController::onPropertyItemChanged},
        {m_columnsModel, &TableDetailsController::onColumnItemChanged},
        {m_constraintsModel, &TableDetailsController::onConstraintItemChanged},
        {m_constraintColumnsModel, &TableDetailsController::onConstraintColumnItemChanged},
        {m_indexesModel, &TableDetailsController::onIndexItemChanged},
        {m_indexColumnsModel, &TableDetailsController::onIndexColumnItemChanged},
        {m_governanceModel, &TableDetailsController::onGovernanceItemChanged},
        {m_mappingsModel, &TableDetailsController::onMappingItemChanged},
    };
    for (const auto& [grid, handler] : itemHandlers)
        connect(grid, &QStandardItemModel::itemChanged, this, handler);

    // A new current row: what follows the row (its comment, its columns), then the buttons.
    using Step = void (TableDetailsController::*)();
    // A null step means that nothing else depends on the row, and a row change there just updates
    // the buttons.
    const std::pair<QAbstractItemView*, Step> rowFollowers[] = {
        {m_ui->tableViewColumns, &TableDetailsController::updateColumnCommentEditor},
        {m_ui->tableViewConstraints, &TableDetailsController::populateConstraintColumns},
        {m_ui->tableViewConsColumns, nullptr},
        {m_ui->tableViewIndexes, &TableDetailsController::populateIndexColumns},
        {m_ui->tableViewIndColumns, nullptr},
        {m_ui->treeViewMappings, nullptr},
    };
    for (const auto& [view, follow] : rowFollowers) {
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, follow = follow] {
                    if (follow)
                        (this->*follow)();
                    // refresh calls updateButtons itself once everything is filled. Skipping it
                    // here avoids working out the buttons from half-filled grids and stops
                    // updateButtons from being entered again when it sets a current row during a
                    // refresh.
                    if (!m_refreshing)
                        updateButtons();
                });
    }

    const std::pair<QToolButton*, Step> buttons[] = {
        {m_ui->toolButtonAddConstraint, &TableDetailsController::onAddConstraintClicked},
        {m_ui->toolButtonRemoveConstraint, &TableDetailsController::onRemoveConstraintClicked},
        {m_ui->toolButtonAddConstraintColumn, &TableDetailsController::onAddConstraintColumnClicked},
        {m_ui->toolButtonRemoveConstraintColumn, &TableDetailsController::onRemoveConstraintColumnClicked},
        {m_ui->toolButtonAddTableColumn, &TableDetailsController::onAddColumnClicked},
        {m_ui->toolButtonRemoveTableColumn, &TableDetailsController::onRemoveColumnClicked},
        {m_ui->toolButtonAddIndex, &TableDetailsController::onAddIndexClicked},
        {m_ui->toolButtonRemoveIndex, &TableDetailsController::onRemoveIndexClicked},
        {m_ui->toolButtonAddIndexColumn, &TableDetailsController::onAddIndexColumnClicked},
        {m_ui->toolButtonRemoveIndexColumn, &TableDetailsController::onRemoveIndexColumnClicked},
        {m_ui->toolButtonAddMapping, &TableDetailsController::onAddMappingClicked},
        {m_ui->toolButtonRemoveMapping, &TableDetailsController::onRemoveMappingClicked},
    };
    for (const auto& [button, clicked] : buttons)
        connect(button, &QToolButton::clicked, this, clicked);

    // Nothing is shown yet, so this first pass leaves the grids and fields in their empty,
    // disabled state.
    refresh();
}

TableDetailsController::~TableDetailsController() = default;

// Stores the project without filling anything again; the mappings grid and the buttons follow at
// the next refresh, setTable, setView or clear.
void TableDetailsController::setProject(ProjectItem* project)
{
    m_project = project;
}

// Takes effect when effectiveDialect is next asked; cells already filled stay as they are until a
// refresh.
void TableDetailsController::setDefaultDialect(const QString& dialect)
{
    m_defaultDialect = dialect;
}

void TableDetailsController::setEntityResolver(EntityResolver resolver)
{
    m_entityResolver = std::move(resolver);
}

void TableDetailsController::setTable(ModelItem* model, TableItem* table, EntityItem* entity)
{
    show(model, table, nullptr, entity);
}

void TableDetailsController::setView(ModelItem* model, ViewItem* view, EntityItem* entity)
{
    show(model, nullptr, view, entity);
}

void TableDetailsController::clear()
{
    show(nullptr, nullptr, nullptr, nullptr);
}

// The four pointers change together before the one refresh, so the grids aren't filled from a mix
// of old and new objects. Row keys remembered from the previous object usually match nothing in
// the new one, and its first rows are then selected.
void TableDetailsController::show(ModelItem* model, TableItem* table, ViewItem* view, EntityItem* entity)
{
    m_model = model;
    m_table = table;
    m_view = view;
    m_entity = entity;
    refresh();
}

ProjectItem* TableDetailsController::project() const
{
    return m_project;
}

ModelItem* TableDetailsController::model() const
{
    return m_model;
}

TableItem* TableDetailsController::table() const
{
    return m_table;
}

ViewItem* TableDetailsController::view() const
{
    return m_view;
}

EntityItem* TableDetailsController::entity() const
{
    return m_entity;
}

// The model's own dialect wins. The default is used when no model is shown or the model leaves its
// dialect empty.
QString TableDetailsController::effectiveDialect() const
{
    if (m_model && !m_model->dialect().isEmpty())
        return m_model->dialect();
    return m_defaultDialect;
}

// The shown entity is tried before the resolver, so the shown object's own id is found even when
// no resolver was set. Other ids without a resolver give null.
EntityItem* TableDetailsController::resolveEntity(const QString& tableId) const
{
    if (tableId.isEmpty())
        return nullptr;
    if (m_entity && m_entity->id() == tableId)
        return m_entity;
    if (m_entityResolver)
        return m_entityResolver(tableId);
    return nullptr;
}

// The grid is recognised by comparing the index's model pointer with the controller's models. An
// invalid index has no model and gets no choices, and the properties and governance grids fall
// through to the empty list at the end.
QStringList TableDetailsController::cellChoices(const QModelIndex& index) const
{
    const QAbstractItemModel* grid = index.model();
    if (!grid)
        return {};
    if (grid == m_constraintColumnsModel)
        return constraintColumnChoices(index);
    if (grid == m_mappingsModel)
        return mappingChoices(index);
    if (grid == m_indexColumnsModel)
        return index.column() == 0 ? indexColumnChoices(index) : QStringList();
    // From here on column 1 alone has choices: the type column of the columns, constraints and
    // indexes grids. The grids with choices in other columns have to be tested above this line, or
    // their cells in column 0 would be turned away.
    if (index.column() != 1)
        return {};
    if (grid == m_columnsModel)
        return columnTypeChoices(index);
    if (grid == m_constraintsModel)
        return constraintTypeChoices(index);
    if (grid == m_indexesModel)
        return indexTypeChoices(index);
    return {};
}

// The zero timer runs once control is back in the event loop. A cell handler can thus ask for a
// refresh without the grid being cleared while its item and editor are still in use. Each call
// queues its own refresh.
void TableDetailsController::scheduleRefresh()
{
    m_refreshPending = true;
    // With the controller as context object, the timer's call is dropped if the controller is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The flag is lowered before the refresh, so a revert asked for during the refresh queues
        // a new one instead of being swallowed.
        m_refreshPending = false;
        refresh();
    });
}

void TableDetailsController::revert()
{
    if (!m_refreshPending)
        scheduleRefresh();
}

// The key is stored in column 0, so it is read from there whichever cell of the row is current. An
// empty result means no current row or a row that carries no key.
QString TableDetailsController::currentRowKey(QAbstractItemView* view) const
{
    if (!view || !view->model())
        return QString();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QString();
    return view->model()->index(current.row(), 0).data(RowKeyRole).toString();
}

// Selects the row that carries the key, or the first row when the key is empty or gone. With rows
// keyed a, b, c, the key c selects row 2; if c was deleted, row 0 is selected. An empty grid just
// has its selection cleared.
void TableDetailsController::restoreRowSelection(QAbstractItemView* view, const QString& key)
{
    if (!view || !view->model())
        return;
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return;
    if (model->rowCount() == 0) {
        selection->clearSelection();
        return;
    }
    int row = 0;
    if (!key.isEmpty()) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data(RowKeyRole).toString() == key) {
                row = r;
                break;
            }
        }
    }
    // Blocked so that the row followers don't run for each restored grid. The caller has to fill
    // the dependent grids itself afterwards, as refresh does.
    const QSignalBlocker blocker(selection);
    selection->setCurrentIndex(model->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TableDetailsController::setupTableView(QTableView* view)
{
    if (!view)
        return;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // A single click selects without editing; a double click, the platform's edit key or typing
    // opens the cell.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
}

// The constraint is looked up by the key stored in the grid's current row, not by row number, so
// the result doesn't rest on grid and table having the same order.
ConstraintItem* TableDetailsController::currentConstraint() const
{
    if (!m_table || !m_ui)
        return nullptr;
    return withIdOrFirst(m_table->constraints(), currentRowKey(m_ui->tableViewConstraints));
}

IndexItem* TableDetailsController::currentIndexItem() const
{
    if (!m_table || !m_ui)
        return nullptr;
    return withIdOrFirst(m_table->indexes(), currentRowKey(m_ui->tableViewIndexes));
}

ConstraintItem* TableDetailsController::editableConstraint() const
{
    return m_updating || m_refreshing ? nullptr : currentConstraint();
}

IndexItem* TableDetailsController::editableIndex() const
{
    return m_updating || m_refreshing ? nullptr : currentIndexItem();
}

// Runs in a fixed order: remember the current rows, sync the markers, fill the main grids, restore
// the rows, fill the grids that depend on those rows, then enable the widgets. A call made while a
// refresh is running returns at once and isn't queued.
void TableDetailsController::refresh()
{
    if (!m_ui || m_refreshing)
        return;
    m_mappingsDirty = false;
    m_updating = true;
    m_refreshing = true;

    // An id left in an m_select... member overrides the current row for one refresh. With row c1
    // current and m_selectColumnId set to c9, the key is c9 and the member is emptied, so the next
    // refresh follows the current row again. The keys have to be taken before the grids are
    // filled, because clearing a model loses its current row.
    const auto remembered = [this](QAbstractItemView* view, QString& selectId) {
        QString key = currentRowKey(view);
        if (!selectId.isEmpty()) {
            key = selectId;
            selectId.clear();
        }
        return key;
    };
    const QString columnKey = remembered(m_ui->tableViewColumns, m_selectColumnId);
    const QString constraintKey = remembered(m_ui->tableViewConstraints, m_selectConstraintId);
    const QString indexKey = remembered(m_ui->tableViewIndexes, m_selectIndexId);
    const QString mappingKey = remembered(m_ui->treeViewMappings, m_selectMappingId);

    syncKeyMarkers();
    syncForeignKeyMarkers();

    populateGeneral();
    populateProperties();
    populateColumns();
    populateConstraints();
    populateIndexes();
    populateGovernance();
    populateMappings();

    // These three grids end up with a current row whenever they have rows; the dependent grids
    // filled below start from it.
    restoreRowSelection(m_ui->tableViewColumns, columnKey);
    restoreRowSelection(m_ui->tableViewConstraints, constraintKey);
    restoreRowSelection(m_ui->tableViewIndexes, indexKey);

    // Unlike the other grids, the mappings tree doesn't fall back to its first row. With no key,
    // or with a mapping that is gone, no row is selected here.
    if (!mappingKey.isEmpty()) {
        for (int r = 0; r < m_mappingsModel->rowCount(); ++r) {
            const QModelIndex index = m_mappingsModel->index(r, 0);
            if (index.data(RowKeyRole).toString() == mappingKey) {
                if (QItemSelectionModel* selection = m_ui->treeViewMappings->selectionModel()) {
                    const QSignalBlocker blocker(selection);
                    selection->setCurrentIndex(index,
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
                break;
            }
        }
    }

    // The restored selections sent no signals, so what follows the current rows is filled here. It
    // has to come after the restoring, or it would show the columns and comment of the wrong row.
    populateConstraintColumns();
    populateIndexColumns();
    updateColumnCommentEditor();

    // The guarded pointers turn null when their object is destroyed, so a deleted table or view
    // counts as nothing shown. A table takes precedence should both be set.
    const bool table = m_table;
    const bool view = !table && m_view;
    const bool shown = table || view;
    m_ui->lineEditSchema->setEnabled(shown);
    m_ui->lineEditTable->setEnabled(shown);
    m_ui->plainTextEditTableComments->setEnabled(shown);
    m_ui->tableViewPhysical->setEnabled(table);
    m_ui->tableViewColumns->setEnabled(shown);
    m_ui->plainTextEditColumnComment->setEnabled(table && m_ui->tableViewColumns->currentIndex().isValid());
    m_ui->tableViewConstraints->setEnabled(table);
    m_ui->tableViewConsColumns->setEnabled(table);
    m_ui->tableViewIndexes->setEnabled(table);
    m_ui->tableViewIndColumns->setEnabled(table);
    m_ui->tableViewGovernance->setEnabled(table);
    // Mappings belong to the project, so the tree can be used while no table or view is shown.
    m_ui->treeViewMappings->setEnabled(m_project);
    updateButtons();

    m_updating = false;
    m_refreshing = false;
    // The flag was cleared at the start, so being set now means mappings changed during this run.
    // However often it was set, one mappingsChanged follows, sent from the event loop so that
    // listeners don't run inside the refresh. It isn't sent if another refresh is running at that
    // moment.
    if (m_mappingsDirty) {
        m_mappingsDirty = false;
        QTimer::singleShot(0, this, [this] {
            if (!m_refreshing)
                emit mappingsChanged();
        });
    }
}

// Besides enabling the buttons, this gives the two dependent grids a current row, so it has to run
// after they are filled.
void TableDetailsController::updateButtons()
{
    if (!m_ui)
        return;
    const bool tableEditable = m_table;
    // A table's columns can be changed without a diagram entity; a view's columns need one.
    const bool columnsEditable = m_table || (m_view && m_entity);
    ConstraintItem* constraint = currentConstraint();
    IndexItem* index = currentIndexItem();

    // Picks the first row when none is current, so the remove button has a target. Outside a
    // refresh, setting the index emits currentRowChanged and enters updateButtons again; that
    // inner call finds a valid index and ends there.
    if (constraint && m_constraintColumnsModel->rowCount() > 0
        && !m_ui->tableViewConsColumns->currentIndex().isValid())
        m_ui->tableViewConsColumns->setCurrentIndex(m_constraintColumnsModel->index(0, 0));
    if (index && m_indexColumnsModel->rowCount() > 0 && !m_ui->tableViewIndColumns->currentIndex().isValid())
        m_ui->tableViewIndColumns->setCurrentIndex(m_indexColumnsModel->index(0, 0));

    // Without table columns there is nothing to add to a constraint or an index, so both add
    // buttons stay off.
    const bool hasColumns = m_table && !m_table->columns().isEmpty();
    m_ui->toolButtonAddConstraint->setEnabled(tableEditable);
    m_ui->toolButtonRemoveConstraint->setEnabled(tableEditable && constraint);
    m_ui->toolButtonAddConstraintColumn->setEnabled(tableEditable && constraint && hasColumns);
    m_ui->toolButtonRemoveConstraintColumn->setEnabled(tableEditable && constraint
                                                       && m_ui->tableViewConsColumns->currentIndex().isValid());
    m_ui->toolButtonAddTableColumn->setEnabled(columnsEditable);
    m_ui->toolButtonRemoveTableColumn->setEnabled(columnsEditable
                                                  && m_ui->tableViewColumns->currentIndex().isValid());
    m_ui->toolButtonAddIndex->setEnabled(tableEditable);
    m_ui->toolButtonRemoveIndex->setEnabled(tableEditable && index);
    m_ui->toolButtonAddIndexColumn->setEnabled(tableEditable && index && hasColumns);
    m_ui->toolButtonRemoveIndexColumn->setEnabled(tableEditable && index
                                                  && m_ui->tableViewIndColumns->currentIndex().isValid());
    m_ui->toolButtonAddMapping->setEnabled(m_project);
    // The blank row has no mapping behind it, so the button stays off even while that row is
    // current.
    m_ui->toolButtonRemoveMapping->setEnabled(mappingAtRow(m_ui->treeViewMappings->currentIndex().row()) != nullptr);
}

// ---- Shared helpers ---------------------------------------------------------------------------------

namespace tabledetails {

// Setting the flags outright also drops the drag and drop flags a standard item has by default.
// The caller owns the item until it is put into a model.
QStandardItem* makeEditableItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return item;
}

QStandardItem* makeReadOnlyItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The cell has no text and can't be opened for typing. Ticking it still emits itemChanged, so it
// reaches the same handlers as a text edit.
QStandardItem* makeCheckItem(bool checked)
{
    auto* item = new QStandardItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A field with focus is left alone, so a refresh doesn't overwrite what the user is typing. Equal
// text is skipped because setText would move the cursor and drop the undo history. Signals are
// blocked so that filling the field isn't taken for an edit.
void setLineEditTextIfIdle(QLineEdit* edit, const QString& text)
{
    if (!edit || edit->hasFocus() || edit->text() == text)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

// Follows the same rules as setLineEditTextIfIdle. Blocking matters more here: textChanged is
// connected to the comment handlers and would otherwise report the filled-in text as a user's
// edit.
void setPlainTextIfIdle(QPlainTextEdit* edit, const QString& text)
{
    if (!edit || edit->hasFocus() || edit->document()->toPlainText() == text)
        return;
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
}

// A row or column out of range and a cell without an item both read as empty text, so callers
// can't tell them from a blank cell.
QString cellText(QStandardItemModel* model, int row, int column)
{
    if (!model)
        return QString();
    const QStandardItem* item = model->item(row, column);
    return item ? item->text() : QString();
}

QString rowKey(QStandardItemModel* model, int row)
{
    const QStandardItem* item = model ? model->item(row, 0) : nullptr;
    return item ? item->data(RowKeyRole).toString() : QString();
}

// The item must not be null. Set the key before the item goes into a model, since setData on an
// item already there emits itemChanged. The item is returned so that the call can be nested in the
// building of a row.
QStandardItem* withRowKey(QStandardItem* item, const QString& key)
{
    item->setData(key, RowKeyRole);
    return item;
}

// clear also removes the columns and headers, so both are set again. The model object itself
// stays, which keeps the view's selection model and the constructor's connections valid.
void resetGrid(QStandardItemModel* grid, const QStringList& headers)
{
    grid->clear();
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
}

// Searches the models in project order and returns the first hit. An empty id is turned away
// before any model is asked.
TableItem* findTableInProject(ProjectItem* project, const QString& tableId)
{
    if (!project || tableId.isEmpty())
        return nullptr;
    const QList<ModelItem*> models = project->models();
    for (ModelItem* model : models) {
        if (!model)
            continue;
        if (TableItem* table = model->table(tableId))
            return table;
    }
    return nullptr;
}

// Case is ignored, so "orders" finds "ORDERS". If several tables differ just in case, the first in
// the model's order is returned.
TableItem* findTableByName(ModelItem* model, const QString& name)
{
    if (!model || name.isEmpty())
        return nullptr;
    const QList<TableItem*> tables = model->tables();
    for (TableItem* table : tables) {
        if (table && table->name().compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

// Goes through the columns in table order: with columns a, b, c and a already used, the result is
// b. Columns with an empty id are skipped, because an empty result tells the caller that no column
// is left.
QString firstUnusedColumnId(TableItem* table, const QStringList& usedIds)
{
    if (!table)
        return QString();
    const QList<ColumnItem*> columns = table->columns();
    for (const ColumnItem* column : columns) {
        if (column && !column->id().isEmpty() && !usedIds.contains(column->id(), Qt::CaseSensitive))
            return column->id();
    }
    return QString();
}

QStringList columnNames(TableItem* table)
{
    return table ? namesOf(table->columns()) : QStringList();
}

// Because used ids are skipped, repeated calls add each column once at most. On false, which
// includes a null table, the list is unchanged.
bool appendUnusedColumnId(TableItem* table, QStringList& ids)
{
    const QString next = firstUnusedColumnId(table, ids);
    if (next.isEmpty())
        return false;
    ids.append(next);
    return true;
}

// An id whose column no longer exists gives an empty name, the same as a null table.
QString columnNameById(TableItem* table, const QString& columnId)
{
    const ColumnItem* column = table ? table->columnById(columnId) : nullptr;
    return column ? column->name() : QString();
}

// Keeps a column from appearing twice in a list. With ids a, b, c and row 1, placing c returns
// false and changes nothing, placing d gives a, d, c, and placing b again succeeds because the row
// itself isn't compared. The row must be within the list; it isn't checked here.
bool placeColumnId(QStringList& ids, int row, const QString& columnId)
{
    for (int i = 0; i < ids.size(); ++i) {
        if (i != row && ids.at(i) == columnId)
            return false;
    }
    ids[row] = columnId;
    return true;
}

} // namespace tabledetails
