/*
 * Checks what the project tree shows under a filter by kind, a search text or both. Every test
 * gets a new window with the three-model fixture, sets the kinds through the real popup and the
 * text through the search box, then reads the rows the view's model still offers, depth first.
 * answerPopup arms its reply before it clicks the filter button, because the popup has to be
 * answered while that click is still being handled. The tests also follow the button's checked
 * state, which stands for hidden kinds and not for a search text.
 */
#include "ExplorerFixtures.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

using namespace explorer_test;

namespace {

// One project row, three models with seven folders each (24 rows) and the nine objects of "Sales"
// make 34. The fixture and this number have to change together.
constexpr int FullTreeRows = 34;

// Opens the filter popup through the filter button and answers it: the boxes whose labels are listed
// are unchecked (all others checked), then `button` is clicked; no button closes it as a click outside
// would.
void answerPopup(MainWindow& w, const QStringList& unchecked, QDialogButtonBox::StandardButton button,
                 QStringList* labels = nullptr, QList<bool>* startChecked = nullptr)
{
    // Everything is captured by value, but labels and startChecked are plain pointers, so the
    // caller's lists must still exist when the popup opens.
    answerNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        // A failing QVERIFY in here leaves only the lambda; the test function itself goes on after
        // the click.
        QVERIFY(dialog);
        QVERIFY(dialog->windowFlags().testFlag(Qt::Popup));
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        for (QCheckBox* box : boxes) {
            // The label and the start state are recorded before the box is changed, so the lists
            // show what the popup opened with.
            if (labels)
                labels->append(box->text());
            if (startChecked)
                startChecked->append(box->isChecked());
            // Each box is set explicitly, also to checked. The result therefore depends on the
            // given list alone and not on kinds hidden by an earlier popup.
            box->setChecked(!unchecked.contains(box->text()));
        }
        if (button == QDialogButtonBox::NoButton) {
            dialog->close();
            return;
        }
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        box->button(button)->click();
    });
    // The click comes last, since the reply above has to be in place when the popup appears.
    filterButton(w)->click();
}

} // namespace

class ExplorerFilterTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init and cleanup around each data row too, so no hidden kind or search
        // text is carried from one case to the next.
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(loadFixture(*m_window));
    }

    void cleanup()
    {
        // The window goes first, so whatever top-level window is found afterwards was left behind
        // by the test.
        delete m_window;
        m_window = nullptr;
        QVERIFY(noTopLevelWindowsLeft());
    }

    void filterCases_data()
    {
        // An empty "shown" list with a row count above zero means that only the count is compared,
        // which spares the full tree a list of 34 texts.
        QTest::addColumn<QStringList>("hiddenLabels");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("rowCount");
        const QStringList all;
        QTest::newRow("nothing hidden, no text") << QStringList() << QString() << all << FullTreeRows;
        QTest::newRow("blanks only count as no text") << QStringList() << QStringLiteral("   ") << all << FullTreeRows;
        // The model row matches through the dialect in its text. Its empty folders stay out, which
        // leaves the project and the model: 2 rows.
        QTest::newRow("dialect finds its models")
            << QStringList() << QStringLiteral("mysql") << QStringList{"Fixture", "Model (MySQL)"} << 2;
        QTest::newRow("one table's name")
            << QStringList() << QStringLiteral("cust")
            << QStringList{"Fixture", "Sales (PostgreSQL)", "Tables", "customer"} << 4;
        QTest::newRow("padded text is trimmed")
            << QStringList() << QStringLiteral("  cust ")
            << QStringList{"Fixture", "Sales (PostgreSQL)", "Tables", "customer"} << 4;
        // The search ignores case and finds text inside a name: "ORDER" matches "order" and
        // "v_orders", and the project, model and two folders above them make 6 rows.
        QTest::newRow("table and view")
            << QStringList() << QStringLiteral("ORDER")
            << QStringList{"Fixture", "Sales (PostgreSQL)", "Tables", "order", "Views", "v_orders"} << 6;
        QTest::newRow("matching model without its folders")
            << QStringList() << QStringLiteral("sales") << QStringList{"Fixture", "Sales (PostgreSQL)"} << 2;
        // The unnamed diagram is displayed as "Diagram" and matches. If folder texts counted, the
        // "Diagrams" folders of the other two models would bring those models in as well.
        QTest::newRow("folder texts do not match")
            << QStringList() << QStringLiteral("Diagram")
            << QStringList{"Fixture", "Sales (PostgreSQL)", "Diagrams", "Diagram"} << 4;
        QTest::newRow("a hidden kind that matches stays hidden")
            << QStringList{"Tables"} << QStringLiteral("cust") << QStringList() << 0;
        QTest::newRow("no match leaves the tree empty") << QStringList() << QStringLiteral("zzz") << QStringList() << 0;
        // Each of the three models loses its "Tables" folder and "Sales" its two tables, so 5 of
        // the 34 rows go and 29 stay.
        QTest::newRow("tables hidden with their folders")
            << QStringList{"Tables"} << QString() << all << FullTreeRows - 5;
        // The project and model rows have no box in the popup and remain. The models are expected
        // in another order than in the fixture, where "Sales" comes first.
        QTest::newRow("every kind hidden")
            << QStringList{"Tables", "Views", "Relationships", "Diagrams", "Sequences", "Mappings", "Documents"}
            << QString() << QStringList{"Fixture", "Model (MySQL)", "Archive", "Sales (PostgreSQL)"} << 4;
        QTest::newRow("hidden diagrams with a view search")
            << QStringList{"Diagrams"} << QStringLiteral("v_")
            << QStringList{"Fixture", "Sales (PostgreSQL)", "Views", "v_orders"} << 4;
    }

    void filterCases()
    {
        QFETCH(QStringList, hiddenLabels);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(int, rowCount);
        // The popup is opened only when the case hides something; otherwise the window's initial
        // filter is what gets tested.
        if (!hiddenLabels.isEmpty())
            answerPopup(*m_window, hiddenLabels, QDialogButtonBox::Apply);
        searchBox(*m_window)->setText(search);
        const QStringList texts = visibleTexts(treeView(*m_window)->model());
        // For an expected count of zero the empty list is compared as well, so a failure prints
        // the rows that should not be there.
        if (!shown.isEmpty() || rowCount == 0)
            QCOMPARE(texts, shown);
        QCOMPARE(texts.size(), rowCount);
        if (hiddenLabels.contains("Tables")) {
            QVERIFY(!texts.contains("Tables"));
            QVERIFY(!texts.contains("customer"));
        }
        // A search alone must leave the button unchecked, as in the "cust" case without hidden
        // labels.
        QCOMPARE(filterButton(*m_window)->isChecked(), !hiddenLabels.isEmpty());
    }

    void applyHidesKindsAndChecksTheButton()
    {
        QStringList labels;
        QList<bool> startChecked;
        answerPopup(*m_window, {"Views", "Documents"}, QDialogButtonBox::Apply, &labels, &startChecked);
        QCOMPARE(labels, (QStringList{"Tables", "Views", "Relationships", "Diagrams", "Sequences", "Mappings",
                                      "Documents"}));
        QCOMPARE(startChecked, QList<bool>(7, true));
        // The popup's labels are plural display texts, while the explorer keeps the kinds of the
        // tree items: unticking "Views" stores "view".
        QCOMPARE(m_window->explorer()->hiddenKinds(), (QSet<QString>{"view", "document"}));
        QVERIFY(filterButton(*m_window)->isChecked());
        const QStringList texts = visibleTexts(treeView(*m_window)->model());
        QVERIFY(!texts.contains("v_orders"));
        QVERIFY(!texts.contains("Views"));
        QVERIFY(texts.contains("customer"));

        // The next popup starts from the hidden kinds; closing it outside changes nothing.
        startChecked.clear();
        // The reply ticks every box and then closes the popup, so the unchanged hidden kinds below
        // show that ticks count only once they are applied.
        answerPopup(*m_window, {}, QDialogButtonBox::NoButton, nullptr, &startChecked);
        // The boxes follow the label order checked above, so the two false values are the second,
        // "Views", and the seventh, "Documents".
        QCOMPARE(startChecked, (QList<bool>{true, false, true, true, true, true, false}));
        QCOMPARE(m_window->explorer()->hiddenKinds(), (QSet<QString>{"view", "document"}));
        QVERIFY(filterButton(*m_window)->isChecked());
    }

    void resetShowsEverythingAndEmptiesTheSearch()
    {
        answerPopup(*m_window, {"Tables"}, QDialogButtonBox::Apply);
        searchBox(*m_window)->setText(QStringLiteral("cust"));
        // "cust" would find only the table "customer", whose kind is hidden, so the tree is empty
        // before the reset.
        QCOMPARE(visibleTexts(treeView(*m_window)->model()).size(), 0);
        // "Views" is unticked just before Reset is clicked. No hidden kind may remain, so Reset
        // has to discard the ticks of the open popup too.
        answerPopup(*m_window, {"Views"}, QDialogButtonBox::Reset);
        QVERIFY(m_window->explorer()->hiddenKinds().isEmpty());
        QVERIFY(searchBox(*m_window)->text().isEmpty());
        QVERIFY(!filterButton(*m_window)->isChecked());
        QCOMPARE(visibleTexts(treeView(*m_window)->model()).size(), FullTreeRows);
    }

    void popupClosedOutsideLeavesTheFilter()
    {
        // The checkable button toggles on its own click; the closed popup sets it back.
        answerPopup(*m_window, {"Tables"}, QDialogButtonBox::NoButton);
        QVERIFY(m_window->explorer()->hiddenKinds().isEmpty());
        QVERIFY(!filterButton(*m_window)->isChecked());
        QCOMPARE(visibleTexts(treeView(*m_window)->model()).size(), FullTreeRows);
    }

    void filterSurvivesARebuild()
    {
        answerPopup(*m_window, {"Tables"}, QDialogButtonBox::Apply);
        // A rebuild creates the tree items anew, so the hidden kinds have to be kept apart from
        // the items.
        m_window->explorer()->rebuildProjectTree();
        QVERIFY(!visibleTexts(treeView(*m_window)->model()).contains("customer"));
    }

    void typingReexpandsTheTree()
    {
        QTreeView* tree = treeView(*m_window);
        // Collapsing first makes the check meaningful: the project row can be expanded afterwards
        // only because the typing did it.
        tree->collapseAll();
        searchBox(*m_window)->setText(QStringLiteral("c"));
        const QModelIndex project = tree->model()->index(0, 0);
        QVERIFY(tree->isExpanded(project));
        tree->collapseAll();
        // The same trimmed text re-filters nothing but still expands.
        searchBox(*m_window)->setText(QStringLiteral("c "));
        QVERIFY(tree->isExpanded(project));
    }

private:
    MainWindow* m_window = nullptr;
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end of this same file.
TESSVAR_TEST(ExplorerFilterTest)
#include "ExplorerFilterTest.moc"
