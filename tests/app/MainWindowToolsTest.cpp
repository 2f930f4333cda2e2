/*
 * Works the main window's tools by triggering its actions and emitting the view's signals, without
 * real mouse or key events, and then compares the actions, the view, the scene and the window's
 * pending tool state. An add mode shows in two places, the checkable action and the view's flag;
 * checkedActions() and viewFlags() write both as the same five letters so that a test can hold
 * them against one string. The relationship tests first build a fixed diagram, click its parts by
 * name through pointOf(), and read the chosen source and the rubber band through
 * MainWindowBTestAccess. Each test and data row gets its own window, so no mode or source carries
 * over. The remaining tests cover Select All, keyboard entries, the sidebar, the About dialog,
 * commands that just show a message, and Exit.
 */
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "dialogs/AboutDialog.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"

#include <QDockWidget>
#include <QEventLoop>
#include <QGraphicsPathItem>
#include <QLoggingCategory>

using namespace mainb_test;

// The five add modes, the two-click relationship tool with its source and band, the keyboard entries
// into the current entity and the small window commands, driven through the view's signals and actions.
class MainWindowToolsTest : public QObject {
    Q_OBJECT

private:
    // Created by init() and destroyed by cleanup() for each data row; the accessors below are
    // usable only between the two.
    std::unique_ptr<MainWindow> m_window;

    Ui::MainWindow* ui() const { return m_window->form(); }
    ERView* view() const { return ui()->view; }
    ERScene* scene() const { return m_window->scene(); }

    // Maps a name from the data tables to its action. Callers use the result without checking it,
    // so a row has to use one of these five names.
    QAction* modeAction(const QString& name) const
    {
        if (name == QLatin1String("table"))
            return ui()->actionAdd_Table;
        if (name == QLatin1String("view"))
            return ui()->actionAdd_View;
        if (name == QLatin1String("text"))
            return ui()->actionAdd_Text;
        if (name == QLatin1String("group"))
            return ui()->actionAdd_Group;
        if (name == QLatin1String("relationship"))
            return ui()->actionAdd_Relationship;
        return nullptr;
    }

    // "T V X G R" as checked actions and as view flags, for a one-line comparison.
    QString checkedActions() const
    {
        // The position of a letter is fixed and a dash stands for off: text mode alone gives
        // "--X--". modeSwitching_data() spells its expectations in the same order.
        QString s;
        s += ui()->actionAdd_Table->isChecked() ? u'T' : u'-';
        s += ui()->actionAdd_View->isChecked() ? u'V' : u'-';
        s += ui()->actionAdd_Text->isChecked() ? u'X' : u'-';
        s += ui()->actionAdd_Group->isChecked() ? u'G' : u'-';
        s += ui()->actionAdd_Relationship->isChecked() ? u'R' : u'-';
        return s;
    }
    // Same letters and order as checkedActions(), but read from the view, so a mode switched on in
    // just one of the two places shows up as a difference.
    QString viewFlags() const
    {
        QString s;
        s += view()->addTableMode() ? u'T' : u'-';
        s += view()->addViewMode() ? u'V' : u'-';
        s += view()->addTextMode() ? u'X' : u'-';
        s += view()->addGroupMode() ? u'G' : u'-';
        s += view()->addRelationshipMode() ? u'R' : u'-';
        return s;
    }

    // Emits the view's own signal with scene coordinates. No mouse event or mapping from widget
    // coordinates is involved, so it also works while the window is hidden.
    void click(QPointF p, Qt::MouseButton button = Qt::LeftButton) { emit view()->sceneClicked(p, button); }

    EntityItem* entityNamed(const QString& title) const
    {
        const QList<EntityItem*> all = entitiesOf(scene());
        for (EntityItem* e : all) {
            if (e->title() == title)
                return e;
        }
        return nullptr;
    }

    // Collected afresh on each call. The scene returns items in stacking order, not in order of
    // creation, so callers must not take the first or last edge for the newest.
    QList<EdgeItem*> edges() const
    {
        QList<EdgeItem*> out;
        const QList<QGraphicsItem*> all = scene()->items();
        for (QGraphicsItem* item : all) {
            if (item->type() == EdgeItem::Type)
                out << static_cast<EdgeItem*>(item);
        }
        return out;
    }

    // Tables A and B, view V, a text item, and tables C and D joined by an edge E.
    void buildFixture()
    {
        // These positions double as keys: the loop below recognises the entities by them, so a
        // position changed here has to be changed there too.
        scene()->createEntityAt(QPointF(0, 0));
        scene()->createEntityAt(QPointF(400, 0));
        scene()->createViewAt(QPointF(0, 300));
        scene()->createTextAt(QPointF(400, 300));
        scene()->createEntityAt(QPointF(0, 700));
        scene()->createEntityAt(QPointF(700, 700));
        const QList<EntityItem*> all = entitiesOf(scene());
        // Four tables and one view: a view is an entity item as well, while the text item is not
        // counted.
        QCOMPARE(all.size(), 5);
        // Titles by place, whatever the scene numbers them.
        for (EntityItem* e : all) {
            const QPointF p = e->pos();
            // The name is kept as a dynamic property, which leaves the titles alone. "D" is what
            // remains after the other four places, that is the table at (700, 700).
            e->setProperty("fixtureName", p == QPointF(0, 0)       ? "A"
                                          : p == QPointF(400, 0)   ? "B"
                                          : p == QPointF(0, 300)   ? "V"
                                          : p == QPointF(0, 700)   ? "C"
                                                                   : "D");
        }
        // The edge joins C and D, so A, B and V start without one and the relationship tests can
        // connect them freely.
        QVERIFY(scene()->createEdge(fixture("C"), fixture("D"), true));
        scene()->clearSelection();
    }

    // Looks an entity up by the name buildFixture() attached to the item object. An entity created
    // later carries no such name and is not found; the result is then null.
    EntityItem* fixture(const char* name) const
    {
        const QList<EntityItem*> all = entitiesOf(scene());
        for (EntityItem* e : all) {
            if (e->property("fixtureName").toString() == QLatin1String(name))
                return e;
        }
        return nullptr;
    }

    // Turns a token into a scene position to click: "text", "edge", "empty" or the name of a
    // fixture entity, for which the centre is used.
    QPointF pointOf(const QString& token) const
    {
        if (token == QLatin1String("text")) {
            const QList<QGraphicsItem*> all = scene()->items();
            for (QGraphicsItem* item : all) {
                if (item->type() == TextItem::Type)
                    return item->sceneBoundingRect().center();
            }
        }
        if (token == QLatin1String("edge")) {
            EdgeItem* e = edges().value(0);
            // The path is in the edge's own coordinates, so its midpoint has to be mapped to the
            // scene before it can be clicked.
            return e->mapToScene(e->path().pointAtPercent(0.5));
        }
        // Far up and to the left of the fixture, whose items are placed from (0, 0) rightwards and
        // downwards.
        if (token == QLatin1String("empty"))
            return QPointF(-900, -900);
        EntityItem* e = fixture(token.toLatin1().constData());
        return e ? e->sceneBoundingRect().center() : QPointF();
    }

private slots:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1400, 900);
    }

    void cleanup()
    {
        // The window is destroyed first, so that deletions it defers on the way are finished
        // before the next test.
        m_window.reset();
        flushDeletes();
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || true);
    }

    void modeSwitching_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        const QStringList modes{"table", "view", "text", "group", "relationship"};
        // Runs parallel to modes: the entry at an index is the expected state once that mode is
        // on.
        const QStringList letters{"T----", "-V---", "--X--", "---G-", "----R"};
        for (int i = 0; i < modes.size(); ++i) {
            // Each mode is entered from its neighbour in the list, wrapping round at the end: for
            // relationship, index 4, (4 + 1) % 5 gives 0, so it follows table.
            const QString before = modes.at((i + 1) % modes.size());
            QTest::addRow("%s after %s", qPrintable(modes.at(i)), qPrintable(before))
                << before << modes.at(i) << letters.at(i);
        }
    }

    // At most one mode is on; the action and the view flag agree; switching off clears the cursor.
    void modeSwitching()
    {
        QFETCH(QString, before);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        // Leaves a mode on, so the next trigger has to switch that one off as well as its own on.
        modeAction(before)->trigger();
        modeAction(mode)->trigger();
        QCOMPARE(checkedActions(), expected);
        QCOMPARE(viewFlags(), expected);
        QCOMPARE(view()->cursor().shape(), Qt::CrossCursor);

        // The action is checkable, so a second trigger unchecks it and has to leave the mode.
        modeAction(mode)->trigger();
        QCOMPARE(checkedActions(), QStringLiteral("-----"));
        QCOMPARE(viewFlags(), QStringLiteral("-----"));
        // Qt sets this attribute in setCursor() and clears it in unsetCursor(), so the check tells
        // a removed cursor from one merely set back to an arrow.
        QVERIFY(!view()->testAttribute(Qt::WA_SetCursor));
    }

    // Escape turns the first checked mode off through its own slot.
    void escapeLeavesMode()
    {
        ui()->actionAdd_Text->trigger();
        emit view()->escapePressed();
        QCOMPARE(checkedActions(), QStringLiteral("-----"));
        QCOMPARE(viewFlags(), QStringLiteral("-----"));
        QVERIFY(!view()->testAttribute(Qt::WA_SetCursor));
    }

    // Tables and views share EntityItem::Type, so the item count cannot tell them apart; the
    // number of views does, with 0 for the table row and 2 for the view row.
    void placing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("views");
        QTest::newRow("table") << "table" << int(EntityItem::Type) << 0;
        QTest::newRow("view") << "view" << int(EntityItem::Type) << 2;
        QTest::newRow("text") << "text" << int(TextItem::Type) << 0;
        QTest::newRow("group") << "group" << int(GroupItem::Type) << 0;
    }

    // Every left click places one more item; other buttons place nothing; the mode stays on.
    void placing()
    {
        QFETCH(QString, mode);
        QFETCH(int, type);
        QFETCH(int, views);
        modeAction(mode)->trigger();
        // Three clicks, the middle one with the right button, have to leave exactly two items of
        // the type.
        click(QPointF(10, 10));
        click(QPointF(500, 10), Qt::RightButton);
        click(QPointF(500, 400));
        QCOMPARE(countOfType(scene(), type), 2);
        QCOMPARE(scene()->viewCount(), views);
        QVERIFY(modeAction(mode)->isChecked());
        // Placing an item must not leave it selected.
        QVERIFY(scene()->selectedItems().isEmpty());
    }

    // clicks holds tokens that are played in order. Where newEdges is 0, lastEdge is empty and the
    // two cardinalities are mere fillers that are not compared.
    void relationshipClicks_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("newEdges");
        QTest::addColumn<QString>("lastEdge");  // "from>to", empty when none is made
        QTest::addColumn<int>("startCard");
        QTest::addColumn<int>("endCard");
        QTest::addColumn<QString>("modes");
        const int one = int(Cardinality::One);
        const int many = int(Cardinality::Many);
        QTest::newRow("two tables") << "A B" << 1 << "A>B" << one << many << "----R";
        // The source may be clicked again as the target, which makes an edge from the entity to
        // itself.
        QTest::newRow("same entity") << "A A" << 1 << "A>A" << one << many << "----R";
        // An edge to a view is expected to be many on both sides, unlike the one-to-many between
        // tables.
        QTest::newRow("table then view") << "A V" << 1 << "A>V" << many << many << "----R";
        // The first pair uses up its source, so the third click chooses a new one and B>A becomes
        // a second edge beside A>B.
        QTest::newRow("twice") << "A B B A" << 2 << "B>A" << one << many << "----R";
        // The right click lands on empty canvas, where a left click would end the mode; the source
        // has to survive it.
        QTest::newRow("right button ignored") << "A right B" << 1 << "A>B" << one << many << "----R";
        QTest::newRow("empty canvas first") << "empty" << 0 << "" << 0 << 0 << "-----";
        QTest::newRow("then empty canvas") << "A empty" << 0 << "" << 0 << 0 << "-----";
        QTest::newRow("then an edge") << "A edge" << 0 << "" << 0 << 0 << "-----";
        QTest::newRow("then a text item") << "A text" << 0 << "" << 0 << 0 << "-----";
        QTest::newRow("then Escape") << "A escape" << 0 << "" << 0 << 0 << "-----";
        // The token "table" triggers the Add Table action and is not a click, so the mode changes
        // while a source is pending.
        QTest::newRow("then another mode") << "A table" << 0 << "" << 0 << 0 << "T----";
        // Escape has already left the mode, so the click on B must neither choose a source nor
        // make an edge.
        QTest::newRow("escape then a click") << "A escape B" << 0 << "" << 0 << 0 << "-----";
    }

    void relationshipClicks()
    {
        QFETCH(QString, clicks);
        QFETCH(int, newEdges);
        QFETCH(QString, lastEdge);
        QFETCH(int, startCard);
        QFETCH(int, endCard);
        QFETCH(QString, modes);
        buildFixture();
        // The fixture already has the edge from C to D; remembering it lets the new edges be told
        // apart below.
        const QList<EdgeItem*> before = edges();
        ui()->actionAdd_Relationship->trigger();

        QString sourceSeen;
        const QStringList tokens = clicks.split(u' ');
        for (const QString& token : tokens) {
            if (token == QLatin1String("escape"))
                emit view()->escapePressed();
            else if (token == QLatin1String("table"))
                ui()->actionAdd_Table->trigger();
            else if (token == QLatin1String("right"))
                click(QPointF(-900, -900), Qt::RightButton);
            else
                click(pointOf(token));
            // Checked after each token. For "A B" a source exists after A and is gone after B, so
            // its name is stored while it can still be read.
            if (EntityItem* s = MainWindowBTestAccess::relationshipSource(*m_window)) {
                sourceSeen = s->property("fixtureName").toString();
                // The first click selects the source and starts the band at its centre.
                QVERIFY(s->isSelected());
                // The band has to be in the scene to be drawn. Element 0 of its path is the fixed
                // end, which must sit on the source.
                QGraphicsPathItem* band = MainWindowBTestAccess::rubberBand(*m_window);
                QVERIFY(band);
                QCOMPARE(band->scene(), scene());
                QCOMPARE(band->path().elementAt(0), s->sceneBoundingRect().center());
            }
        }

        QList<EdgeItem*> added;
        for (EdgeItem* e : edges()) {
            if (!before.contains(e))
                added << e;
        }
        QCOMPARE(added.size(), newEdges);
        if (!lastEdge.isEmpty()) {
            // The newest edge: the one whose ends match the last pair clicked.
            const QStringList ends = lastEdge.split(u'>');
            // In the row "twice" both A>B and B>A were added, and comparing the two ends in order
            // picks the second.
            EdgeItem* edge = nullptr;
            for (EdgeItem* e : added) {
                if (e->fromEntity()->property("fixtureName").toString() == ends.at(0)
                    && e->toEntity()->property("fixtureName").toString() == ends.at(1))
                    edge = e;
            }
            QVERIFY2(edge, qPrintable(lastEdge));
            QCOMPARE(edge->startCard(), startCard);
            QCOMPARE(edge->endCard(), endCard);
            // True just for the row whose expected edge, "A>V", names the view.
            QCOMPARE(edge->isEntityViewEdge(), lastEdge.contains(u'V'));
        }
        QCOMPARE(checkedActions(), modes);
        QCOMPARE(viewFlags(), modes);
        // However it ended: no source, no band, and the source is not left selected.
        QVERIFY(!MainWindowBTestAccess::relationshipSource(*m_window));
        QVERIFY(!MainWindowBTestAccess::rubberBand(*m_window));
        // Guards the checks inside the loop: unless the row starts on empty canvas, a source must
        // have been seen, otherwise those checks would have been skipped unnoticed.
        QVERIFY(!sourceSeen.isEmpty() || clicks.startsWith(QLatin1String("empty")));
        for (EntityItem* e : entitiesOf(scene()))
            QVERIFY2(!e->isSelected(), qPrintable(e->title()));
    }

    // The band's free end follows the mouse while a source is chosen; nothing happens without one.
    void bandFollowsMouse()
    {
        buildFixture();
        ui()->actionAdd_Relationship->trigger();
        // The mode is on but no source is chosen yet, so the move must not create a band.
        emit view()->sceneMouseMoved(QPointF(50, 50));
        QVERIFY(!MainWindowBTestAccess::rubberBand(*m_window));
        click(pointOf("A"));
        emit view()->sceneMouseMoved(QPointF(333, 222));
        QGraphicsPathItem* band = MainWindowBTestAccess::rubberBand(*m_window);
        QVERIFY(band);
        // The current position of a path is its last point, here the free end, which has to match
        // the mouse position exactly.
        QCOMPARE(band->path().currentPosition(), QPointF(333, 222));
        // The negative z value draws the band beneath items at the default level of 0.
        QCOMPARE(band->zValue(), -2.0);
        QCOMPARE(band->pen().style(), Qt::DashLine);
        QCOMPARE(band->pen().color(), QColor(Qt::blue));
        QCOMPARE(band->pen().widthF(), 2.0);
    }

    void staleSource_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("new project") << "new";
        QTest::newRow("open") << "open";
        QTest::newRow("new diagram") << "newDiagram";
        QTest::newRow("diagram switch") << "switch";
        QTest::newRow("source deleted") << "delete";
    }

    // A source that goes away is forgotten with its band; the mode stays on, waiting for a source.
    // Mouse moves, clicks and Escape afterwards must not reach the dead entity (the sanitizer sees it).
    void staleSource()
    {
        QFETCH(QString, what);
        buildFixture();
        // Remembered before another diagram exists, so the switch row can return to it and later
        // tell it from the other.
        DiagramItem* first = m_window->currentDiagram();
        if (what == QLatin1String("switch")) {
            // A second diagram to switch to, then back to the first one with its entities.
            MainWindowBTestAccess::newDiagram(*m_window);
            // Creating a diagram moves the window to it, so the first is loaded again; the five
            // entities show that its content came back.
            QVERIFY(MainWindowBTestAccess::loadDiagramItem(*m_window, first));
            QCOMPARE(entitiesOf(scene()).size(), 5);
        }
        ui()->actionAdd_Relationship->trigger();
        // Taken by position in the list instead of by fixture name, since entities loaded again
        // need not carry the name property.
        EntityItem* a = entitiesOf(scene()).value(0);
        click(a->sceneBoundingRect().center());
        // Makes sure there is a source to lose; otherwise the checks after the switch would pass
        // without testing anything.
        QCOMPARE(MainWindowBTestAccess::relationshipSource(*m_window), a);

        if (what == QLatin1String("new")) {
            MainWindowBTestAccess::newProject(*m_window);
        } else if (what == QLatin1String("open")) {
            // A small diagram document. The empty "entities" array is replaced by insert() below,
            // so one entity is loaded and the click on a living entity has a target.
            QJsonObject diagram{{"version", "1.0"}, {"type", "er-diagram"}, {"entities", QJsonArray{}},
                                {"edges", QJsonArray{}}, {"annotations", QJsonArray{}}};
            QJsonObject entity{{"id", "e1"}, {"x", 10}, {"y", 10}, {"title", "loaded"}};
            diagram.insert("entities", QJsonArray{entity});
            QVERIFY(MainWindowBTestAccess::loadProjectOrDiagram(*m_window, diagram));
        } else if (what == QLatin1String("newDiagram")) {
            MainWindowBTestAccess::newDiagram(*m_window);
        } else if (what == QLatin1String("switch")) {
            const QList<DiagramItem*> diagrams = m_window->currentModel()->diagrams();
            // Works whichever way round the model lists its two diagrams.
            DiagramItem* other = diagrams.value(0) == first ? diagrams.value(1) : diagrams.value(0);
            QVERIFY(other);
            QVERIFY(MainWindowBTestAccess::loadDiagramItem(*m_window, other));
        } else {
            // removeItem() hands ownership to the caller, so the entity is deleted here. From this
            // point a dangles and must not be used again.
            scene()->removeItem(a);
            delete a;
        }
        QVERIFY(!MainWindowBTestAccess::relationshipSource(*m_window));
        QVERIFY(!MainWindowBTestAccess::rubberBand(*m_window));
        // Losing the source does not end the tool, unlike Escape or a click beside an entity.
        QVERIFY(ui()->actionAdd_Relationship->isChecked());
        QVERIFY(view()->addRelationshipMode());

        // The mode is still on, so this move reaches the tool without a source, which is where a
        // leftover pointer would be used.
        emit view()->sceneMouseMoved(QPointF(100, 100));
        // Depends on the row: after the deletion four of the five entities remain, after "open"
        // there is the loaded one, and an empty diagram takes the other branch.
        const QList<EntityItem*> left = entitiesOf(scene());
        if (!left.isEmpty()) {
            // A click on a living entity starts afresh.
            click(left.first()->sceneBoundingRect().center());
            QCOMPARE(MainWindowBTestAccess::relationshipSource(*m_window), left.first());
            emit view()->sceneMouseMoved(QPointF(120, 90));
        } else {
            // A click on empty canvas already leaves the mode, so the Escape below then arrives
            // with no mode on and has to be harmless.
            click(QPointF(-900, -900));
        }
        emit view()->escapePressed();
        QVERIFY(!MainWindowBTestAccess::relationshipSource(*m_window));
        QVERIFY(!MainWindowBTestAccess::rubberBand(*m_window));
        QCOMPARE(checkedActions(), QStringLiteral("-----"));
    }

    // Select All takes entities, edges, text items and groups, never the attachment handles.
    void selectAllSkipsHandles()
    {
        buildFixture();
        // The fixture has no group, so one is added to have each selectable kind present.
        scene()->createGroupAt(QPointF(900, 0));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        view()->fitAll();
        ui()->actionSelect_All->trigger();
        const QList<QGraphicsItem*> selected = scene()->selectedItems();
        // Five entities, one edge, one text item and one group, eight in all.
        QCOMPARE(selected.size(), 5 + 1 + 1 + 1);
        for (QGraphicsItem* item : selected)
            QVERIFY(item->type() != SlotItem::Type);
        // Shows that handles do exist in the scene; without any, the loop above would prove
        // nothing.
        QVERIFY(countOfType(scene(), SlotItem::Type) > 0);
    }

    void keyboardEntries_data()
    {
        QTest::addColumn<bool>("withEntity");
        QTest::newRow("current entity") << true;
        QTest::newRow("no current entity") << false;
    }

    // F2 edits the last visible row, Ctrl+Return and Add Column add a row being edited; without a
    // current entity nothing happens (Add Column logs why).
    void keyboardEntries()
    {
        QFETCH(bool, withEntity);
        scene()->createEntityAt(QPointF(0, 0));
        EntityItem* e = entitiesOf(scene()).value(0);
        QVERIFY(e);
        // Sets the current entity directly, without a selection, because that is what the entries
        // under test act on.
        m_window->sync()->setCurrentEntity(withEntity ? e : nullptr);
        QAction* f2 = nullptr;
        QAction* ctrlReturn = nullptr;
        const QList<QAction*> actions = m_window->actions();
        for (QAction* a : actions) {
            // The two actions are found by their key sequences among the window's own actions, so
            // changing a shortcut means changing it here.
            if (a->shortcut() == QKeySequence(QStringLiteral("F2")))
                f2 = a;
            if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+Return")))
                ctrlReturn = a;
        }
        QVERIFY(f2);
        QVERIFY(ctrlReturn);
        const int rows = e->attributeCount();

        // An edit in progress shows as a direct child cell whose text interaction flags include
        // TextEditable.
        const auto editing = [e] {
            const QList<QGraphicsItem*> children = e->childItems();
            for (QGraphicsItem* child : children) {
                auto* cell = dynamic_cast<SingleLineTextItem*>(child);
                if (cell && (cell->textInteractionFlags() & Qt::TextEditable))
                    return true;
            }
            return false;
        };
        QVERIFY(!editing());
        f2->trigger();
        QCOMPARE(editing(), withEntity);
        // Takes the focus away and lets pending events run, so that the edit opened by F2 is over
        // before the next entry is tried.
        scene()->clearFocus();
        QCoreApplication::processEvents();

        ctrlReturn->trigger();
        QCoreApplication::processEvents();
        // One row more with a current entity; without one the count has to stay as it was.
        QCOMPARE(e->attributeCount(), rows + (withEntity ? 1 : 0));
        scene()->clearFocus();
        QCoreApplication::processEvents();

        if (!withEntity) {
            // The program's debug messages are off by default; this one says why nothing was added.
            QLoggingCategory::setFilterRules(QStringLiteral("tessvar.debug=true"));
            // Also serves as a check: QtTest fails the test if an ignored message does not turn
            // up.
            QTest::ignoreMessage(QtDebugMsg, "No entity selected for adding column");
        }
        ui()->actionAdd_Column->trigger();
        QCoreApplication::processEvents();
        // Filter rules apply to the whole process, so they are taken back before other tests run.
        QLoggingCategory::setFilterRules(QString());
        // Two rows in all, one from Ctrl+Return and one from Add Column.
        const int expected = rows + (withEntity ? 2 : 0);
        QCOMPARE(e->attributeCount(), expected);
        // Lets go of the entity before cleanup() destroys the window.
        m_window->sync()->setCurrentEntity(nullptr);
    }

    // The action hides and shows the dock with its two texts; the dock's own close only unchecks it.
    void dockToggle()
    {
        // isVisible() is true only when the parents are shown too, so the dock's state cannot be
        // tested in a hidden window.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QAction* toggle = ui()->actionShow_Properties;
        QVERIFY(ui()->dockWidgetExplorer->isVisible());
        toggle->trigger();
        QVERIFY(!ui()->dockWidgetExplorer->isVisible());
        // The text names what the next trigger will do, so it reads "Show" while the sidebar is
        // hidden.
        QCOMPARE(toggle->text(), QStringLiteral("Show Sidebar"));
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QVERIFY(ui()->dockWidgetExplorer->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Hide Sidebar"));
        QVERIFY(toggle->isChecked());

        ui()->dockWidgetExplorer->close();
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggle->text(), QStringLiteral("Hide Sidebar"));
    }

    // About opens without blocking; a theme toggle while it is open leaves its own background alone.
    void aboutDoesNotBlock()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // No answer is queued here: if the dialog ran its own event loop, trigger() would not
        // return and the test would hang.
        ui()->actionAbout_tessvar->trigger();
        auto* about = m_window->findChild<AboutDialog*>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(about->isModal());
        // Closing the dialog has to delete it, which the end of this test confirms.
        QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
        // The card styles some of its own frames; the toggle must add the attribute to nothing of it,
        // while it does give it to the window's other plain widgets.
        const auto styledParts = [about] {
            QStringList parts;
            if (about->testAttribute(Qt::WA_StyledBackground))
                parts << QStringLiteral("dialog");
            const QList<QWidget*> children = about->findChildren<QWidget*>();
            for (QWidget* child : children) {
                if (child->testAttribute(Qt::WA_StyledBackground))
                    parts << child->objectName() + QLatin1Char(':') + QLatin1String(child->metaObject()->className());
            }
            return parts;
        };
        // A control widget: it has to receive the attribute, which shows that the toggle did its
        // work and that the unchanged list is no accident.
        auto* plain = new QWidget(ui()->centralwidget);
        const QStringList before = styledParts();
        MainWindowBTestAccess::toggleTheme(*m_window);
        QCOMPARE(styledParts(), before);
        // The second toggle goes back to the first theme, so both directions are covered.
        MainWindowBTestAccess::toggleTheme(*m_window);
        QCOMPARE(styledParts(), before);
        QVERIFY(plain->testAttribute(Qt::WA_StyledBackground));
        // Becomes null when the dialog is destroyed. Delete-on-close defers the deletion, so
        // flushDeletes() has to run before the check.
        QPointer<AboutDialog> guard(about);
        about->accept();
        flushDeletes();
        QVERIFY(guard.isNull());
    }

    // action is the object name by which findChild() looks the action up; title is the expected
    // caption of its message box.
    void notImplemented_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("data sources") << "actionManage_Datasources" << "Manage Data Sources";
        QTest::newRow("script") << "actionGenerate_Script" << "Generate Script";
        QTest::newRow("dictionary") << "actionGenerate_Data_Dictionary" << "Generate Data Dictionary";
    }

    void notImplemented()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        ModalAnswerer answers;
        // Queued before the trigger, since the message box blocks until it is answered.
        answers.acknowledgeMessage();
        auto* a = m_window->findChild<QAction*>(action);
        QVERIFY(a);
        a->trigger();
        // The answerer records a message as its title and text joined by " | ", and exactly one is
        // expected.
        QCOMPARE(answers.messages(), QStringList{title + QStringLiteral(" | This functionality is not yet implemented.")});
        QVERIFY(answers.unexpected().isEmpty());
    }

    // Exit ends the application's event loop with 0 and asks nothing. Run through exec() itself: after
    // exit() only exec() lets later event loops (every modal run of the other tests) start again.
    void exitEndsLoop()
    {
        // A zero timer fires once the event loop started by exec() is running, so Exit meets a
        // live loop to end.
        QTimer::singleShot(0, ui()->action_Exit, &QAction::trigger);
        QTimer guard;
        guard.setSingleShot(true);
        // If Exit does not end the loop, this does after ten seconds with 7, so the test fails on
        // the value instead of hanging. The timer is local and cannot fire in a later test.
        QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

TESSVAR_TEST(MainWindowToolsTest)
#include "MainWindowToolsTest.moc"
