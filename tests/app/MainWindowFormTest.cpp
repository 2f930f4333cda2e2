/*
 * Pins down what a freshly built main window offers: its actions, shortcuts, menus, tool bar,
 * docks, tabs and status controls. One window is built for the whole class and looked up by object
 * name or through its form, so the names in the tables are part of what is tested. The file path
 * rows change that shared window and come last, because Qt Test runs the functions in the order
 * they are declared and an earlier test expects the untouched state.
 */
#include "TestRegistry.h"

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "details/TablePropertiesPanel.h"
#include "diagram/scene/ERView.h"
#include "ui_MainWindow.h"
#include "ui_TablePropertiesPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The form's vocabulary and the state a new window opens in.
class MainWindowFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

private slots:
    // One window for the class: these tests only read it (the file display rows set their own path).
    void initTestCase() { m_window = WindowFixture::build(); }
    void cleanupTestCase()
    {
        // The window is itself a top level widget, so it has to be destroyed before the check for
        // leftovers.
        m_window.reset();
        QVERIFY(noTopLevelWidgetsLeft());
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("shortcut");
        // One word covers three properties: empty means a plain enabled action, "checkable" one
        // that is off, "checked" one that is checkable and on, and "disabled" a plain action that
        // can't be triggered.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("hasIcon");
        // The single ellipsis character, so an action whose text ends in three full stops would
        // not match its row.
        const QString ell = QString(QChar(0x2026));
        // The first argument serves both as the name of the row and as the object name that the
        // test looks up.
        const auto row = [](const char* name, const QString& text, const QString& tip, const char* shortcut,
                            const char* state, bool icon) {
            QTest::newRow(name) << QString::fromLatin1(name) << text << tip << QString::fromLatin1(shortcut)
                                << QString::fromLatin1(state) << icon;
        };
        // An action without a tooltip of its own shows its text (minus the mnemonic marker).
        row("action_Save_As", "Save As", "Save As", "", "", true);
        // The expected text keeps the mnemonic marker while the tooltip does not: "&Open" against
        // "Open".
        row("action_Open", "&Open", "Open", "", "", true);
        row("action_Exit", "E&xit", "Exit tessvar", "", "", true);
        row("actionAdd_Table", "Add &Table", "Add Table", "", "checkable", true);
        row("actionAdd_View", "Add &View", "Add Entity View", "", "checkable", true);
        // Of all the rows only this one starts switched on, matching the explorer dock that a new
        // window shows.
        row("actionShow_Properties", "Show/Hide Model Explorer", "Show/Hide Model Explorer", "", "checked", true);
        row("actionAdd_Text", "Add Te&xt", "Add Text", "", "checkable", true);
        row("actionAdd_Group", "Add &Group", "Add Group", "", "checkable", true);
        row("actionAdd_Relationship", "Add Relationship", "Add Relationship", "", "checkable", true);
        row("actionAdd_Column", "Add Column", "Add Column", "Ctrl+L", "", true);
        row("action_New", "New Project", "New Project", "Ctrl+N", "", true);
        row("action_New_Model", "New Model", "New Model", "Ctrl+M", "", true);
        row("action_New_Diagram", "New Diagram", "New Diagram", "Ctrl+Shift+N", "", true);
        row("actionExport_to_PDF", "Export to PDF", "Export to PDF", "", "", true);
        row("actionExport_to_SVG", "Export to SVG", "Export to SVG", "", "", true);
        row("actionExport_to_Mermaid", "Export to Mermaid" + ell, "Export erDiagram for Mermaid.js", "Ctrl+Shift+E", "", true);
        row("actionExport_to_Drawio", "Export to Draw.io" + ell, "Export Entity-Relationship diagram for draw.io", "Ctrl+Shift+D", "", true);
        row("actionImport_from_Image", "Import from I&mage" + ell, "Import from BMP, PNG, JPG or SVG", "Ctrl+Shift+M", "", true);
        row("actionImport_from_Mermaid", "Import from Me&rmaid" + ell, "Import from Mermaid.js", "Ctrl+Shift+R", "", true);
        row("actionImport_from_Database", "Import from &Database" + ell, "Import from a database connection", "Ctrl+Shift+I", "disabled", true);
        row("actionImport_from_Drawio", "Import from Draw.io" + ell, "Import Entity-Relationship diagram from draw.io", "Ctrl+Shift+U", "", true);
        row("actionToggle_Theme", "Toggle Theme", "Toggle Theme: Light or Dark", "", "", true);
        // Passing false for the icon only skips the icon check; it does not demand that the icon
        // is absent.
        row("actionSelect_All", "Select All", "Select All", "", "", false);
        row("actionAuto_layout", "Auto-layout", "Auto-layout", "", "", true);
        row("actionEntity_Colors", "Colors and fonts", "Colors of tables and views, or of the selected text item or group", "", "", true);
        row("actionManage_Datasources", "Manage Data Sources", "Manage Data Sources", "", "", true);
        row("action_Save", "&Save", "Save", "", "", true);
        row("actionGenerate_Script", "Generate Script", "Generate Script", "", "", true);
        row("actionGenerate_Data_Dictionary", "Generate Data Dictionary", "Generate Data Dictionary", "", "", true);
        row("actionAbout_tessvar", "About tessvar", "About tessvar", "", "", false);
    }

    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, shortcut);
        QFETCH(QString, state);
        QFETCH(bool, hasIcon);
        auto* action = m_window->findChild<QAction*>(name);
        QVERIFY(action);
        // findChild searches at any depth, so the parent is compared as well: an action owned by a
        // menu or another child widget would be found but fail here.
        QCOMPARE(action->parent(), m_window.get());
        QCOMPARE(action->text(), text);
        QCOMPARE(action->toolTip(), toolTip);
        // Portable text gives the same string on each platform and in each language, for instance
        // "Ctrl+Shift+N". An action without a shortcut gives an empty string, as in the rows that
        // leave it out.
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        // On macOS Qt otherwise guesses a role from the text and may move entries such as About or
        // Exit into the application menu. NoRole keeps them where the form puts them.
        QCOMPARE(action->menuRole(), QAction::NoRole);
        // For "checked" both this line and the next expect true; for "checkable" only this one
        // does; for "disabled" and the empty state neither does.
        QCOMPARE(action->isCheckable(), state == "checkable" || state == "checked");
        QCOMPARE(action->isChecked(), state == "checked");
        QCOMPARE(action->isEnabled(), state != "disabled");
        // Select All takes the platform theme's icon, which this machine may not have.
        if (hasIcon)
            QVERIFY2(!action->icon().isNull(), "the icon's picture is missing from the resource bundle");
    }

    void constructorShortcuts_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("context");
        // Chooses whose action list is searched, the view's or the window's. The rows below all
        // ask for the view.
        QTest::addColumn<bool>("onView");
        QTest::newRow("theme") << QKeySequence(QStringLiteral("Ctrl+T")) << int(Qt::WindowShortcut) << true;
        // The standard key is resolved on the running platform, so the row follows the platform's
        // own binding instead of fixing one.
        QTest::newRow("zoom in") << QKeySequence(QKeySequence::ZoomIn) << int(Qt::WindowShortcut) << true;
        QTest::newRow("zoom out") << QKeySequence(QKeySequence::ZoomOut) << int(Qt::WindowShortcut) << true;
        QTest::newRow("reset zoom") << QKeySequence(QStringLiteral("Ctrl+0")) << int(Qt::WindowShortcut) << true;
        QTest::newRow("fit all") << QKeySequence(QStringLiteral("Ctrl+9")) << int(Qt::WindowShortcut) << true;
    }

    void constructorShortcuts()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, context);
        QFETCH(bool, onView);
        ERView* view = m_window->form()->view;
        const QList<QAction*> actions = onView ? view->actions() : m_window->actions();
        QAction* found = nullptr;
        for (QAction* a : actions) {
            // Only the primary shortcut is compared, so a key that is merely an alternate of some
            // action is not found. If two actions shared the key, the later one would be checked.
            if (a->shortcut() == key)
                found = a;
        }
        QVERIFY(found);
        QCOMPARE(int(found->shortcutContext()), context);
    }

    void zoomActions()
    {
        QAction* fit = m_window->statusControls()->fitAllAction();
        QAction* reset = m_window->statusControls()->resetZoomAction();
        QCOMPARE(fit->text(), QStringLiteral("Fit all"));
        // The shortcut is written out in the tooltip, so changing the key means changing this text
        // as well as the row in constructorShortcuts_data.
        QCOMPARE(fit->toolTip(), QStringLiteral("Fit all (Ctrl+9)"));
        QVERIFY(!fit->icon().isNull());
        QCOMPARE(reset->text(), QStringLiteral("1:1"));
        QCOMPARE(reset->toolTip(), QStringLiteral("Reset zoom (Ctrl+0)"));
        // Zoom in and out have no text and sit in no menu.
        const QList<QAction*> windowActions = m_window->actions();
        int textless = 0;
        for (QAction* a : windowActions) {
            if (a->shortcut() == QKeySequence(QKeySequence::ZoomIn) || a->shortcut() == QKeySequence(QKeySequence::ZoomOut)) {
                QVERIFY(a->text().isEmpty());
                QVERIFY(a->associatedObjects().size() == 2); // the window and the view
                ++textless;
            }
        }
        // The checks in the loop run only for actions that match. This count makes the test fail
        // when one of the two is missing from the window, where the loop alone would pass without
        // checking anything.
        QCOMPARE(textless, 2);
    }

    void menus()
    {
        // Flattens a menu into names: "|" for a separator, the submenu's object name for an entry
        // that opens one, and the action's object name otherwise.
        const auto names = [](const QMenu* menu) {
            QStringList out;
            for (QAction* a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
            return out;
        };
        Ui::MainWindow* ui = m_window->form();
        QStringList bar;
        // Every entry of the bar must open a menu, since its title is read from there. Titles are
        // compared with their mnemonic markers, which "Run" and "Format" do not have.
        for (QAction* a : ui->menubar->actions())
            bar << a->menu()->title();
        QCOMPARE(bar, (QStringList{"&File", "&Edit", "&View", "Run", "Format", "&Help"}));
        // Comparing whole lists fixes the order and the separators too, so a new entry has to be
        // added here at its exact place.
        QCOMPARE(names(ui->menu_File),
                 (QStringList{"action_New", "action_New_Model", "action_New_Diagram", "action_Open", "action_Save",
                              "action_Save_As", "|", "menuExport_to", "|", "menuImport_from", "|",
                              "actionManage_Datasources", "|", "action_Exit"}));
        QCOMPARE(names(ui->menuExport_to), (QStringList{"actionExport_to_PDF", "actionExport_to_SVG",
                                                        "actionExport_to_Mermaid", "actionExport_to_Drawio"}));
        QCOMPARE(names(ui->menuImport_from), (QStringList{"actionImport_from_Image", "actionImport_from_Mermaid",
                                                          "actionImport_from_Drawio", "actionImport_from_Database"}));
        // These titles end in three full stops, unlike the action texts with their single ellipsis
        // character.
        QCOMPARE(ui->menuExport_to->title(), QStringLiteral("Export to..."));
        QCOMPARE(ui->menuImport_from->title(), QStringLiteral("Import from..."));
    }

    void toolBar()
    {
        QToolBar* bar = m_window->form()->toolBar;
        QStringList entries;
        // A tool bar makes a button for ordinary actions too, so having a widget doesn't tell them
        // apart; the "action" prefix does. "action_New" is listed under its own name although it
        // has a button, while the spacer's action lacks the prefix and is listed under its
        // widget's name, "toolBarThemeSpacer".
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                entries << QStringLiteral("|");
            else if (QWidget* w = bar->widgetForAction(a); w && !a->objectName().startsWith("action"))
                entries << w->objectName();
            else
                entries << a->objectName();
        }
        // Two separators in a row after the SVG export; the spacer pushes the last separator and the
        // theme toggle to the right end.
        QCOMPARE(entries, (QStringList{"action_New", "action_New_Model", "action_New_Diagram", "action_Open",
                                       "action_Save", "action_Save_As", "actionExport_to_PDF", "actionExport_to_SVG",
                                       "|", "|", "actionManage_Datasources", "actionGenerate_Script",
                                       "actionGenerate_Data_Dictionary", "|", "actionAuto_layout",
                                       "actionShow_Properties", "toolBarThemeSpacer", "|", "actionToggle_Theme"}));
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(bar->iconSize(), QSize(16, 16));
    }

    void openingState()
    {
        Ui::MainWindow* ui = m_window->form();
        QCOMPARE(ui->propertiesPanel->currentIndex(), 0);
        // The same six pages are listed by title in propertiesPanelBelowDiagram, so a new tab has
        // to be entered in both tests.
        QCOMPARE(ui->propertiesPanel->count(), 6);
        QCOMPARE(ui->comboBoxDatabase->count(), 10);
        QCOMPARE(ui->comboBoxDatabase->currentText(), QStringLiteral("Conceptual ER"));
        QCOMPARE(m_window->dockWidgetArea(ui->dockWidgetExplorer), Qt::LeftDockWidgetArea);
        QCOMPARE(m_window->dockWidgetArea(ui->dockWidgetPrjModDiag), Qt::TopDockWidgetArea);
        // Without features the dock can't be closed, moved or floated by the user.
        QCOMPARE(ui->dockWidgetPrjModDiag->features(), QDockWidget::NoDockWidgetFeatures);
        QVERIFY(ui->actionShow_Properties->isChecked());
        // This holds only while no path has been set on the shared window, so this test has to
        // stay ahead of filePathDisplay, whose rows leave their last path behind.
        QCOMPARE(m_window->statusControls()->fileNameLabel()->text(), QStringLiteral("No file"));
        // The slider counts in percent, so its value of 100 has to agree with the label and the
        // tooltip below.
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 100);
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(m_window->statusControls()->zoomSlider()->toolTip(), QStringLiteral("Zoom 100%"));
        QVERIFY(!m_window->statusControls()->alertsButton()->isEnabled());
        QCOMPARE(ui->editProjectName->text(), QStringLiteral("Untitled Project"));
        QCOMPARE(ui->editModelName->text(), QStringLiteral("Model 1"));
        QCOMPARE(ui->editDiagramName->text(), QStringLiteral("Diagram 1"));
        QVERIFY(!ui->propertiesPanel->form()->lineEditTable->isEnabled());
    }

    // The property tabs are a form of their own, the lower pane of the vertical splitter under the diagram.
    void propertiesPanelBelowDiagram()
    {
        Ui::MainWindow* ui = m_window->form();
        TablePropertiesPanel* panel = ui->propertiesPanel;
        // Comparing the complete list also rules out a second panel elsewhere in the window.
        QCOMPARE(m_window->findChildren<TablePropertiesPanel*>(), QList<TablePropertiesPanel*>{panel});
        // A splitter is the direct parent of its panes, so the cast gives null when the panel sits
        // in some other container, and the check after it ends the test before the pointer is
        // used.
        auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget());
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        // In a vertical splitter index 0 is the upper pane and index 1 the one below it. The next
        // check finds the view at any depth inside the upper pane, which puts the diagram above
        // the tabs.
        QCOMPARE(splitter->indexOf(panel), 1);
        QVERIFY(splitter->widget(0)->isAncestorOf(ui->view));
        QStringList tabs;
        for (int i = 0; i < panel->count(); ++i)
            tabs << panel->tabText(i);
        QCOMPARE(tabs, QStringList({"General", "Columns", "Constraints", "Indexes", "Governance", "Mappings"}));
        // Ties the title to the page: the tab at index 1 is labelled "Columns" and must also hold
        // the form's columns page.
        QCOMPARE(panel->widget(1), panel->form()->tabColumns);
    }

    void diagramToolButtonsCarryActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::newRow("table") << "toolButtonAddTable" << "actionAdd_Table";
        QTest::newRow("view") << "toolButtonAddView" << "actionAdd_View";
        QTest::newRow("relationship") << "toolButtonAddRelationship" << "actionAdd_Relationship";
        QTest::newRow("column") << "toolButtonAddColumn" << "actionAdd_Column";
        QTest::newRow("text") << "toolButtonAddText" << "actionAdd_Text";
        QTest::newRow("group") << "toolButtonAddGroup" << "actionAdd_Group";
        QTest::newRow("colours") << "toolButtonEntityColors" << "actionEntity_Colors";
    }

    void diagramToolButtonsCarryActions()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        auto* b = m_window->findChild<QToolButton*>(button);
        QVERIFY(b);
        // The button must carry the very same action object, so that its text, icon, enabled and
        // checked state follow the action and a click triggers it.
        QCOMPARE(b->defaultAction(), m_window->findChild<QAction*>(action));
        // A click on the button then leaves the keyboard focus where it was.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(b->autoRaise());
    }

    void filePathDisplay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        // An empty path is replaced by the words "No file" in both the label and the tooltip.
        QTest::newRow("none") << "" << "No file" << "No file";
        // The label shows what follows the last slash and the tooltip the full path. The drive
        // letter path is written with forward slashes, so it splits the same way on each platform.
        QTest::newRow("file") << "C:/work/shop.json" << "shop.json" << "C:/work/shop.json";
        // Nothing follows the last slash, so the label is empty; the words "No file" are kept for
        // a path that is itself empty.
        QTest::newRow("ends in separator") << "/tmp/dir/" << "" << "/tmp/dir/";
        QTest::newRow("markup in the name") << "/tmp/<b>bold<b>.json" << "<b>bold<b>.json" << "/tmp/<b>bold<b>.json";
    }

    void filePathDisplay()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        WindowFixture::setFilePathDisplay(*m_window, path);
        QLabel* label = m_window->statusControls()->fileNameLabel();
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->toolTip(), tip);
        // The frame around the label carries the same tooltip, so the full path also appears when
        // the pointer is beside the text.
        QCOMPARE(WindowFixture::filenameFrame(*m_window)->toolTip(), tip);
        // A file name is shown as it is, never as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
};

TESSVAR_TEST(MainWindowFormTest)
#include "MainWindowFormTest.moc"
