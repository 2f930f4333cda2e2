/*
 * Checks the project tree of a window: row order, texts, flags, bold markers, the in-place editor,
 * row heights, drag data and rebuilds. Each test works on its own window, with the fixture already
 * loaded and cleanup checking that nothing stays open. Comparisons of the whole tree flatten it
 * into one string per row, so that a mismatch can be read as text. The other tests look up single
 * items of the source model by kind and id, and map them through the filter proxy before they ask
 * the view about them.
 */
#include "ExplorerFixtures.h"
#include "TestRegistry.h"

#include "explorer/ProjectTreeItemDelegate.h"
#include "model/TableItem.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace explorer_test;

namespace {

// One tree row as the explorer shows it.
struct Row {
    // 0 for the project, 1 for models, 2 for folders and 3 for what lies in them.
    int depth;
    QString kind;
    QString text;
    // Empty for the folder rows, which stand for no object of the project.
    QString id;
    bool editable;
    bool draggable;
    // True in the fixture for the current model and the current diagram alone.
    bool bold;
};

// Turns a row into one line, indented by two spaces per level; the flags print as 1 or 0. The
// table T1 at depth 3 becomes six spaces and then: table "customer" id=T1 edit=1 drag=1 bold=0.
QString describe(const Row& r)
{
    return QStringLiteral("%1%2 \"%3\" id=%4 edit=%5 drag=%6 bold=%7")
        .arg(QString(r.depth * 2, QLatin1Char(' ')), r.kind, r.text, r.id)
        .arg(r.editable)
        .arg(r.draggable)
        .arg(r.bold);
}

// Appends a parent's rows depth first, each row before its children, which is the order in which
// an expanded tree shows them. It needs only the abstract model interface, so the source model and
// the proxy can go through the same code and be compared with the same list.
void collectRows(const QAbstractItemModel* model, const QModelIndex& parent, int depth, QStringList& out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const Qt::ItemFlags flags = model->flags(index);
        const QFont font = qvariant_cast<QFont>(index.data(Qt::FontRole));
        // The font role must be set for a row to count as bold: without it the cast yields a
        // default font, whose weight says nothing about the row. The limit of 500 lies between the
        // weights 400 and 700 that the marker test expects.
        out.append(describe({depth, index.data(KindRole).toString(), index.data(Qt::DisplayRole).toString(),
                             index.data(IdRole).toString(), flags.testFlag(Qt::ItemIsEditable),
                             flags.testFlag(Qt::ItemIsDragEnabled),
                             index.data(Qt::FontRole).isValid() && font.weight() > 500}));
        collectRows(model, index, depth + 1, out);
    }
}

// The seven folders that a model shows even when it holds nothing, in tree order. The kind of a
// folder is its text in lower case, so "Tables" gives the kind "tables".
QStringList emptyFolders(int depth)
{
    QStringList rows;
    const QStringList texts{"Tables", "Views", "Relationships", "Sequences", "Diagrams", "Mappings", "Documents"};
    for (const QString& text : texts)
        rows.append(describe({depth, text.toLower(), text, QString(), false, false, false}));
    return rows;
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each data row of
// dragPayload as well, so no test sees the changes of another.
class ExplorerTreeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = new MainWindow;
        m_window->show();
        // When this fails, Qt Test does not run the test function, so the tests can rely on the
        // fixture being there.
        QVERIFY(loadFixture(*m_window));
    }

    void cleanup()
    {
        // The window has to go before the check below, which would otherwise count it as left
        // open.
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void treeRowsOfFixture()
    {
        QStringList expected;
        expected << describe({0, "project", "Fixture", "P", true, false, false});
        // Models by name: the unnamed one first.
        expected << describe({1, "model", "Model (MySQL)", "M2", true, false, false}) << emptyFolders(2);
        // Sorting goes by the stored name: the unnamed model comes before this one, although its
        // shown text "Model" would sort after "Archive".
        expected << describe({1, "model", "Archive", "M3", true, false, false}) << emptyFolders(2);
        // Only tables and views can be dragged. Relationships, sequences, mappings and documents
        // cannot be renamed in the tree, unlike the project, models, tables, views and diagrams.
        expected << describe({1, "model", "Sales (PostgreSQL)", "M1", true, false, true})
                 << describe({2, "tables", "Tables", "", false, false, false})
                 << describe({3, "table", "customer", "T1", true, true, false})
                 << describe({3, "table", "order", "T2", true, true, false})
                 << describe({2, "views", "Views", "", false, false, false})
                 << describe({3, "view", "v_orders", "V1", true, true, false})
                 << describe({2, "relationships", "Relationships", "", false, false, false})
                 << describe({3, "relationship", QStringLiteral("T1 \u2192 T2"), "R1", false, false, false})
                 << describe({2, "sequences", "Sequences", "", false, false, false})
                 << describe({3, "sequence", "Sequence", "S1", false, false, false})
                 << describe({2, "diagrams", "Diagrams", "", false, false, false})
                 << describe({3, "diagram", "Diagram", "D2", true, false, false})
                 << describe({3, "diagram", "Main", "D1", true, false, true})
                 << describe({2, "mappings", "Mappings", "", false, false, false})
                 << describe({3, "mapping", "Mapping", "MP1", false, false, false})
                 << describe({2, "documents", "Documents", "", false, false, false})
                 << describe({3, "document", "Document", "DOC1", false, false, false});
        QStringList actual;
        collectRows(m_window->explorer()->treeModel(), QModelIndex(), 0, actual);
        QCOMPARE(actual, expected);
        // The view shows the same rows through the proxy.
        QStringList shown;
        collectRows(treeView(*m_window)->model(), QModelIndex(), 0, shown);
        QCOMPARE(shown, expected);
    }

    void dialectSuffixOnlyForDisplay()
    {
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        QStandardItem* sales = findItem(model->invisibleRootItem(), "model", "M1");
        QStandardItem* unnamed = findItem(model->invisibleRootItem(), "model", "M2");
        QVERIFY(sales && unnamed);
        QCOMPARE(sales->index().data(Qt::EditRole).toString(), QStringLiteral("Sales"));
        // text() asks the item itself, while index().data() goes through the model. The suffix
        // seen in the row test is thus added by the model on display and is not part of the stored
        // name; if it were stored, a rename would start from "Sales (PostgreSQL)".
        QCOMPARE(sales->text(), QStringLiteral("Sales"));
        QCOMPARE(unnamed->index().data(Qt::EditRole).toString(), QStringLiteral("Model"));
        QCOMPARE(sales->index().data(DialectRole).toString(), QStringLiteral("PostgreSQL"));

        // The in-place editor starts from the bare name.
        QTreeView* tree = treeView(*m_window);
        // The view accepts only indexes of its own model, which is the proxy, so the source index
        // is mapped first.
        const QModelIndex proxyIndex = m_window->explorer()->filterProxy()->mapFromSource(sales->index());
        tree->setCurrentIndex(proxyIndex);
        tree->edit(proxyIndex);
        // Item views create their editor as a child of the viewport, which is why it is searched
        // there.
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Sales"));
        QCOMPARE(editor->textMargins(), QMargins(2, 1, 2, 1));
        const QRect cell = tree->visualRect(proxyIndex);
        // The editor sits one pixel inside the cell on each side: a cell of 200 by 24 gives an
        // editor of 198 by 22.
        QCOMPARE(editor->geometry(), cell.adjusted(1, 1, -1, -1));
    }

    void emptyProjectNameStaysEditable()
    {
        // Loads a second time over the fixture from init. The single top row checked at the end
        // shows that the new project replaces the old one instead of joining it.
        QVERIFY(loadFixture(*m_window, QString()));
        QStandardItem* top = m_window->explorer()->treeModel()->item(0);
        QVERIFY(top);
        QCOMPARE(top->text(), QString());
        QVERIFY(top->isEditable());
        QCOMPARE(m_window->explorer()->treeModel()->rowCount(), 1);
    }

    void currentMarkersFollowTheCurrentModelAndDiagram()
    {
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        ProjectItem* project = m_window->project();
        QSignalSpy changed(model, &QStandardItemModel::itemChanged);
        // The fixture starts with M1 and D1 as current, so these two lose their bold font while M3
        // and D2 gain it. The spy already listens, so an item changed by this call would count
        // too.
        explorer_test::setCurrent(*m_window, project->model("M3"), project->findDiagram("D2"));
        m_window->explorer()->updateTreeCurrentMarkers();
        // Only the four items whose state changed are touched.
        QCOMPARE(changed.count(), 4);
        const auto weight = [&](const char* kind, const char* id) {
            // A missing item gives -1, which fails the comparison instead of crashing on a null
            // pointer.
            QStandardItem* item = findItem(model->invisibleRootItem(), kind, id);
            return item ? qvariant_cast<QFont>(item->data(Qt::FontRole)).weight() : -1;
        };
        QCOMPARE(weight("model", "M3"), 700);
        QCOMPARE(weight("diagram", "D2"), 700);
        QCOMPARE(weight("model", "M1"), 400);
        QCOMPARE(weight("diagram", "D1"), 400);
        QVERIFY(!m_window->explorer()->isUpdatingTree());
        // With the count reset, a second update without any change of the current objects must
        // touch no item.
        changed.clear();
        m_window->explorer()->updateTreeCurrentMarkers();
        QCOMPARE(changed.count(), 0);
    }

    void rowsAreAtLeast24PixelsHigh()
    {
        QTreeView* tree = treeView(*m_window);
        const QModelIndex first = tree->model()->index(0, 0);
        QVERIFY(tree->visualRect(first).height() >= 24);
        ProjectTreeItemDelegate delegate;
        QStyleOptionViewItem option;
        QFont small;
        small.setPixelSize(4);
        // The style option keeps font and metrics as separate members, so both are set together;
        // otherwise the hint could be measured with the old font. Four pixels of text leave the
        // minimum of 24 to decide.
        option.font = small;
        option.fontMetrics = QFontMetrics(small);
        QVERIFY(delegate.sizeHint(option, first).height() >= 24);
        QFont large;
        large.setPixelSize(40);
        option.font = large;
        option.fontMetrics = QFontMetrics(large);
        // Here the text is higher than the minimum, so the hint has to grow with the font and
        // leave ten pixels around it.
        QVERIFY(delegate.sizeHint(option, first).height() >= QFontMetrics(large).height() + 10);
    }

    // Each entry of "rows" is "kind:id". The payload is compared byte by byte, so the order of
    // items, the order of keys and the absence of spaces all count. An empty payload means that no
    // mime data is made at all.
    void dragPayload_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("two tables, a view and a diagram give three items")
            << QStringList{"table:T1", "diagram:D1", "table:T2", "view:V1"}
            << QByteArray(R"({"items":[{"id":"T1","kind":"table"},{"id":"T2","kind":"table"},{"id":"V1","kind":"view"}]})");
        QTest::newRow("one table through two indexes gives it once")
            << QStringList{"table:T2", "table:T2"} << QByteArray(R"({"items":[{"id":"T2","kind":"table"}]})");
        QTest::newRow("folders and diagrams alone give no data")
            << QStringList{"tables:", "views:", "diagram:D1", "model:M1", "project:P"} << QByteArray();
    }

    void dragPayload()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, payload);
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        QModelIndexList indexes;
        for (const QString& row : rows) {
            const QString kind = row.section(':', 0, 0);
            // Folders have no id: "tables:" gives the kind "tables" and an empty id, and findItem
            // then returns the first such folder in the tree.
            const QString id = row.section(':', 1);
            QStandardItem* item = findItem(model->invisibleRootItem(), kind, id);
            QVERIFY2(item, qPrintable(row));
            indexes.append(item->index());
        }
        // mimeData hands its object over to the caller, so the test has to delete it.
        std::unique_ptr<QMimeData> mime(model->mimeData(indexes));
        if (payload.isEmpty()) {
            QVERIFY(!mime);
            return;
        }
        QVERIFY(mime);
        QCOMPARE(mime->formats(), QStringList{"application/x-tessvar-explorer"});
        QCOMPARE(mime->data("application/x-tessvar-explorer"), payload);
        QCOMPARE(model->mimeTypes(), QStringList{"application/x-tessvar-explorer"});
        QCOMPARE(model->supportedDragActions(), Qt::CopyAction);
    }

    void rebuildFollowsTheProject()
    {
        // The edits go to the project's objects, and the tree is checked only after the explicit
        // rebuild.
        ModelItem* sales = m_window->project()->model("M1");
        TableItem* added = sales->addTable();
        added->setName(QStringLiteral("address"));
        sales->removeDiagram(QStringLiteral("D2"));
        m_window->explorer()->rebuildProjectTree();
        ProjectTreeModel* model = m_window->explorer()->treeModel();
        // Child 0 of a model is its Tables folder. It now holds address, customer and order: the
        // table added last comes first because the rows are sorted by name.
        QStandardItem* tables = findItem(model->invisibleRootItem(), "model", "M1")->child(0);
        QCOMPARE(tables->rowCount(), 3);
        QCOMPARE(tables->child(0)->text(), QStringLiteral("address"));
        QVERIFY(!findItem(model->invisibleRootItem(), "diagram", "D2"));
        // The whole tree is expanded after a rebuild.
        QTreeView* tree = treeView(*m_window);
        const QModelIndex proxyTables = m_window->explorer()->filterProxy()->mapFromSource(tables->index());
        QVERIFY(tree->isExpanded(proxyTables));
    }

    void withoutProjectTheTreeIsEmpty()
    {
        // Clears the current model and diagram first, so that no model is current while it is
        // being removed.
        explorer_test::setCurrent(*m_window, nullptr, nullptr);
        // A rebuild without models still shows the project alone.
        const QList<ModelItem*> models = m_window->project()->models();
        // Walks its own copy of the list, which stays the same while removeModel takes models out
        // of the project.
        for (ModelItem* model : models)
            m_window->project()->removeModel(model->id());
        m_window->explorer()->rebuildProjectTree();
        QCOMPARE(m_window->explorer()->treeModel()->rowCount(), 1);
        QCOMPARE(m_window->explorer()->treeModel()->item(0)->rowCount(), 0);
    }

private:
    // Created by init and deleted by cleanup, so it is valid only inside a test.
    MainWindow* m_window = nullptr;
};

TESSVAR_TEST(ExplorerTreeTest)
#include "ExplorerTreeTest.moc"
