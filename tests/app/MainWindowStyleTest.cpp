/*
 * Opens the style and edit dialogs of a live MainWindow and checks what they change on the scene's
 * items and in the defaults for new items. init() gives each test, and each data row, a fresh
 * window holding three entities, three text items, three groups and one edge. select() turns a
 * short token string into a selection, and entitiesWith(), textsWith() and groupsWith() turn the
 * outcome back into a string such as "1 0 1". The dialogs run modally, so a test queues its
 * answers on a ModalAnswerer before it triggers the action or emits the request that opens them.
 * applyHandlers() leaves the dialogs out and calls the window's handlers through
 * MainWindowBTestAccess.
 */
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace mainb_test;

namespace {

// colorsStartingScheme() expects the light background of this scheme back as #102030, so changing
// the light colours here means changing that test as well.
DualThemeColorScheme schemeA()
{
    DualThemeColorScheme s;
    s.light = {QColor("#102030"), QColor("#102030"), QColor("#405060"), QColor("#708090")};
    s.dark = {QColor("#a0b0c0"), QColor("#a0b0c0"), QColor("#d0e0f0"), QColor("#010203")};
    return s;
}

// The font is part of what textsWith() compares. QFont equality works on the requested family,
// size and weight, so the family need not be installed for the comparison to hold.
TextItemStyle textStyleA()
{
    QFont font(QStringLiteral("JetBrains Mono"), 19);
    font.setBold(true);
    return TextItemStyle{font, QColor("#123456"), QColor("#abcdef")};
}

// The six colours all differ, so a light value that ends up in a dark field, or a border in a text
// colour, makes a comparison fail.
GroupItemStyle groupStyleA()
{
    return GroupItemStyle{QColor(0x11, 0x22, 0x33, 90), QColor("#445566"), QColor("#778899"),
                          QColor(0x99, 0x88, 0x77, 90), QColor("#665544"), QColor("#332211")};
}

// Types into a dialog's field the way a user would. QLineEdit::setText() does not emit
// editingFinished, which normally comes from Return or loss of focus, so the signal is sent by
// hand for the dialog to take the text.
void setField(QWidget* dialog, const char* name, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
    // On a missing field this returns from the helper alone: the test is marked failed, but its
    // caller runs on.
    QVERIFY2(edit, name);
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

// "Colors and fonts" and the items' style requests: which dialog opens with which starting value and
// target, and what OK, Apply and Cancel change on the items and in the defaults for new items.
class MainWindowStyleTest : public QObject {
    Q_OBJECT

private:
    // Replaced for each test. The item pointers below belong to this window's scene, so they are
    // valid just until cleanup() and are refilled by buildFixture().
    std::unique_ptr<MainWindow> m_window;
    // Sorted by x, like the text and group lists, so index i is the item placed at x = i * 300 and
    // "e2" in a selection string means the entity at 600.
    QList<EntityItem*> m_entities;
    QList<TextItem*> m_texts;
    QList<GroupItem*> m_groups;
    EdgeItem* m_edge = nullptr;

    ERScene* scene() const { return m_window->scene(); }

    // Three tables with an edge between the first two, three text items, three groups.
    void buildFixture()
    {
        for (int i = 0; i < 3; ++i) {
            scene()->createEntityAt(QPointF(i * 300, 0));
            scene()->createTextAt(QPointF(i * 300, 300));
            scene()->createGroupAt(QPointF(i * 300, 500));
        }
        m_entities = entitiesOf(scene());
        // The order in which the scene lists its items is not relied on; sorting by x ties the
        // indexes to the places used above.
        std::sort(m_entities.begin(), m_entities.end(), [](EntityItem* a, EntityItem* b) { return a->x() < b->x(); });
        m_texts.clear();
        m_groups.clear();
        const QList<QGraphicsItem*> all = scene()->items(Qt::AscendingOrder);
        for (QGraphicsItem* item : all) {
            // type() identifies the class, which is what makes the static_cast valid without a
            // runtime check.
            if (item->type() == TextItem::Type)
                m_texts << static_cast<TextItem*>(item);
            if (item->type() == GroupItem::Type)
                m_groups << static_cast<GroupItem*>(item);
        }
        std::sort(m_texts.begin(), m_texts.end(), [](TextItem* a, TextItem* b) { return a->x() < b->x(); });
        std::sort(m_groups.begin(), m_groups.end(), [](GroupItem* a, GroupItem* b) { return a->x() < b->x(); });
        m_edge = scene()->createEdge(m_entities.at(0), m_entities.at(1), true);
        // buildFixture() runs inside init(), and QtTest skips the test function when init() has
        // failed, so no test runs with a null edge.
        QVERIFY(m_edge);
        // The tests expect to start with nothing selected, whatever creating the items left
        // behind.
        scene()->clearSelection();
    }

    // Replaces the selection. A token is a kind letter and an index into the sorted lists, so "e0
    // t2 r" selects the first entity, the third text item and the edge. Indexes must lie between 0
    // and 2; an empty string just clears the selection.
    void select(const QString& spec)
    {
        scene()->clearSelection();
        // Without SkipEmptyParts an empty spec would yield one empty token, and token.at(0) would
        // read past its end.
        for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts)) {
            // For "r" the remainder is empty and toInt() gives 0, which the edge case does not
            // use.
            const int index = token.mid(1).toInt();
            switch (token.at(0).toLatin1()) {
            case 'e':
                m_entities.at(index)->setSelected(true);
                break;
            case 't':
                m_texts.at(index)->setSelected(true);
                break;
            case 'g':
                m_groups.at(index)->setSelected(true);
                break;
            case 'r':
                m_edge->setSelected(true);
                break;
            }
        }
    }

    // "1 0 1" style: which of the three items of a kind carry the value.
    static QString pattern(const QList<bool>& flags)
    {
        // A string makes a failed QCOMPARE readable: {true, false, true} becomes "1 0 1" and shows
        // at once which item is off.
        QStringList parts;
        for (bool f : flags)
            parts << (f ? QStringLiteral("1") : QStringLiteral("0"));
        return parts.join(u' ');
    }
    QString entitiesWith(const DualThemeColorScheme& s) const
    {
        // Covers the three fixture entities alone. Entities that a test places later are not in
        // m_entities and have to be checked separately.
        QList<bool> f;
        for (EntityItem* e : m_entities)
            f << (e->dualColorScheme() == s);
        return pattern(f);
    }
    QString textsWith(const TextItemStyle& s) const
    {
        // A text item counts as styled when its font and both of its colours match; one matching
        // value is not enough.
        QList<bool> f;
        for (TextItem* t : m_texts)
            f << (t->font() == s.font && t->colorLight() == s.colorLight && t->colorDark() == s.colorDark);
        return pattern(f);
    }
    QString groupsWith(const GroupItemStyle& s) const
    {
        // Looks at a light fill, a dark border and a dark text colour, which takes in the three
        // kinds of colour and both themes.
        QList<bool> f;
        for (GroupItem* g : m_groups)
            f << (g->fillLight() == s.fillLight && g->borderDark() == s.borderDark && g->textColorDark() == s.textColorDark);
        return pattern(f);
    }

private slots:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        m_window = std::make_unique<MainWindow>();
        buildFixture();
    }

    void cleanup()
    {
        // The window goes first, so that deletions it defers while being destroyed are carried out
        // before the next test starts.
        m_window.reset();
        flushDeletes();
    }

    // target is the index expected in the dialog's combo box: 0 with one item of the dialog's own
    // kind selected, 1 with several and 2 with none.
    void dialogChoice_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("target");
        QTest::newRow("nothing") << "" << "ColorsDialog" << 2;
        QTest::newRow("one entity") << "e0" << "ColorsDialog" << 0;
        QTest::newRow("two entities") << "e0 e2" << "ColorsDialog" << 1;
        QTest::newRow("edge only") << "r" << "ColorsDialog" << 2;
        QTest::newRow("one text") << "t1" << "TextItemStyleDialog" << 0;
        // The edge neither changes the choice of dialog nor adds to the count: two text items give
        // target 1.
        QTest::newRow("texts and an edge") << "t0 t1 r" << "TextItemStyleDialog" << 1;
        QTest::newRow("one group") << "g2" << "GroupItemStyleDialog" << 0;
        QTest::newRow("three groups") << "g0 g1 g2" << "GroupItemStyleDialog" << 1;
        // Two kinds without an entity fall back to the colours dialog, and as no entity is
        // selected its target is 2.
        QTest::newRow("text and group") << "t0 g0" << "ColorsDialog" << 2;
        // An entity in the selection brings up the colours dialog, which counts entities alone:
        // two items are selected, yet the target is 0.
        QTest::newRow("text and entity") << "t0 e1" << "ColorsDialog" << 0;
        QTest::newRow("group and two entities") << "g0 e0 e1" << "ColorsDialog" << 1;
    }

    // The dialog follows the kinds selected; its target follows how many of its own kind are selected;
    // use-for-new always starts unchecked.
    void dialogChoice()
    {
        QFETCH(QString, selection);
        QFETCH(QString, dialog);
        QFETCH(int, target);
        select(selection);
        ModalAnswerer answers;
        QString seen;
        // The starting values are wrong on purpose. If no dialog opens, the empty name, the -1 and
        // the true below each fail their check.
        int seenTarget = -1;
        bool seenForNew = true;
        // Queued before trigger(), because trigger() does not return until the dialog has been
        // closed.
        answers.then([&](QWidget* modal) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            const QList<QComboBox*> combos = modal->findChildren<QComboBox*>();
            for (QComboBox* combo : combos) {
                // The combo goes by different names in the dialogs;
                // itemRequestsWithMixedSelection() finds it as comboBoxApplyTo in the text and
                // group ones.
                if (combo->objectName() == QLatin1String("comboBoxSelectedChoice")
                    || combo->objectName() == QLatin1String("comboBoxApplyTo"))
                    seenTarget = combo->currentIndex();
            }
            const QList<QCheckBox*> boxes = modal->findChildren<QCheckBox*>();
            // With a single box the result is that box's state. With no box at all it stays true,
            // so a dialog that has lost its checkbox fails too.
            for (QCheckBox* box : boxes)
                seenForNew = seenForNew && box->isChecked();
            // Ends the modal run, which lets trigger() return, and applies nothing.
            static_cast<QDialog*>(modal)->reject();
            return true;
        });
        m_window->form()->actionEntity_Colors->trigger();
        QCOMPARE(seen, dialog);
        QCOMPARE(seenTarget, target);
        QVERIFY(!seenForNew);
        QVERIFY(answers.unexpected().isEmpty());
    }

    // The scene's requests from the items' context menus open the text and group dialogs.
    void sceneRequestsOpenDialogs()
    {
        ModalAnswerer answers;
        QStringList seen;
        // Two dialogs are expected, so two answers are queued; they append to seen in the order in
        // which the dialogs open.
        for (int i = 0; i < 2; ++i) {
            answers.then([&](QWidget* modal) {
                seen << QString::fromLatin1(modal->metaObject()->className());
                static_cast<QDialog*>(modal)->reject();
                return true;
            });
        }
        // The first emit returns after its dialog has closed, so the two dialogs follow one
        // another and the order in seen is fixed.
        emit scene()->textStyleDialogRequested();
        emit scene()->groupStyleDialogRequested();
        QCOMPARE(seen, (QStringList{"TextItemStyleDialog", "GroupItemStyleDialog"}));
    }

    // The Edit commands of an entity and of a relationship open their dialogs over the diagram's view.
    void editCommandsOpenDialogs()
    {
        ModalAnswerer answers;
        QStringList seen;
        for (int i = 0; i < 2; ++i) {
            answers.then([&](QWidget* modal) {
                // A missing or different parent makes the cast give null; the suffix is then left
                // out and the comparison below fails.
                const auto* view = qobject_cast<QGraphicsView*>(modal->parentWidget());
                seen << QString::fromLatin1(modal->metaObject()->className()) +
                            (view && view->scene() == scene() ? QStringLiteral(" over the view") : QString());
                static_cast<QDialog*>(modal)->reject();
                return true;
            });
        }
        m_entities.at(0)->openEditDialog();
        m_edge->openEditDialog();
        QCOMPARE(seen, (QStringList{"EntityEditDialog over the view", "EdgeEditDialog over the view"}));
        QVERIFY(answers.unexpected().isEmpty());
    }

    // The targets are 0 selected item, 1 selected items, 2 all and 3 defaults only. changed is "0
    // 0 0" for target 3 alone, and defaults is true when the target is 3 or forNew is set. Three
    // kinds with seven rows each make 21 runs.
    void applyHandlers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("forNew");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("defaults");
        // Items 0 and 2 of each kind are selected; SelectedItem reaches the whole selection.
        for (const char* kind : {"colors", "text", "group"}) {
            QTest::addRow("%s selected item", kind) << kind << 0 << false << "1 0 1" << false;
            QTest::addRow("%s selected items", kind) << kind << 1 << false << "1 0 1" << false;
            QTest::addRow("%s selected items for new", kind) << kind << 1 << true << "1 0 1" << true;
            QTest::addRow("%s all", kind) << kind << 2 << false << "1 1 1" << false;
            QTest::addRow("%s all for new", kind) << kind << 2 << true << "1 1 1" << true;
            QTest::addRow("%s defaults only", kind) << kind << 3 << false << "0 0 0" << true;
            // With this target the use-for-new flag makes no difference: the expectations equal
            // those of the row before.
            QTest::addRow("%s defaults only for new", kind) << kind << 3 << true << "0 0 0" << true;
        }
    }

    // Items change for every target but DefaultsOnly; defaults change for DefaultsOnly or use-for-new,
    // and then the next item placed takes them.
    void applyHandlers()
    {
        QFETCH(QString, kind);
        QFETCH(int, target);
        QFETCH(bool, forNew);
        QFETCH(QString, changed);
        QFETCH(bool, defaults);
        // All kinds are selected together, so each handler has to pick its own kind out of a mixed
        // selection.
        select(QStringLiteral("e0 e2 t0 t2 g0 g2 r"));
        if (kind == QLatin1String("colors")) {
            MainWindowBTestAccess::applyColors(*m_window, schemeA(), target, forNew);
            QCOMPARE(entitiesWith(schemeA()), changed);
            // Comparing the match with defaults checks both directions: the scheme has to arrive
            // when it is true and must not when it is false.
            QCOMPARE(scene()->defaultEntityColors() == schemeA(), defaults);
            // The window keeps a scheme for new entities beside the one in the scene; the two have
            // to change together.
            QCOMPARE(MainWindowBTestAccess::entityColorScheme(*m_window) == schemeA(), defaults);
            // Placed well to the right of the fixture, which ends at x = 600, so the test for x >=
            // 2000 below picks out exactly this table and this view.
            scene()->createEntityAt(QPointF(2000, 0));
            scene()->createViewAt(QPointF(2400, 0));
            const QList<EntityItem*> all = entitiesOf(scene());
            for (EntityItem* e : all) {
                if (e->x() >= 2000)
                    QCOMPARE(e->dualColorScheme() == schemeA(), defaults);
            }
            // Text items and groups are not touched.
            QCOMPARE(textsWith(textStyleA()), QStringLiteral("0 0 0"));
        } else if (kind == QLatin1String("text")) {
            MainWindowBTestAccess::applyText(*m_window, textStyleA(), target, forNew);
            QCOMPARE(textsWith(textStyleA()), changed);
            QCOMPARE(scene()->hasDefaultTextStyle(), defaults);
            // The value is compared only once a default exists; otherwise the flag checked above
            // says all there is to say.
            if (defaults)
                QCOMPARE(scene()->defaultTextStyle(), textStyleA());
            QCOMPARE(groupsWith(groupStyleA()), QStringLiteral("0 0 0"));
        } else {
            MainWindowBTestAccess::applyGroup(*m_window, groupStyleA(), target, forNew);
            QCOMPARE(groupsWith(groupStyleA()), changed);
            QCOMPARE(scene()->hasDefaultGroupStyle(), defaults);
            if (defaults)
                QCOMPARE(scene()->defaultGroupStyle(), groupStyleA());
            QCOMPARE(entitiesWith(schemeA()), QStringLiteral("0 0 0"));
        }
    }

    // The colours dialog starts from the first selected entity; without a selection from the scheme
    // chosen for new entities, and before any from the built-in scheme.
    void colorsStartingScheme()
    {
        ModalAnswerer answers;
        QStringList bgLight;
        for (int i = 0; i < 3; ++i) {
            answers.then([&](QWidget* modal) {
                // Upper case on both sides, because QColor::name() returns lower-case digits and
                // the case used in the field should not matter.
                bgLight << modal->findChild<QLineEdit*>(QStringLiteral("lineEditBgHexLight"))->text().toUpper();
                static_cast<QDialog*>(modal)->reject();
                return true;
            });
        }
        // First opening: nothing is selected and no scheme has been chosen, so #F7F7F7 from the
        // built-in scheme is expected.
        m_window->form()->actionEntity_Colors->trigger();
        // Target 3 changes the defaults without touching an item, so the second opening has to
        // show #102030 although the selection is still empty.
        MainWindowBTestAccess::applyColors(*m_window, schemeA(), 3, false);
        m_window->form()->actionEntity_Colors->trigger();
        // Gives entity 1 a background that neither earlier opening showed. If the scene lists it
        // first, the third entry has to be #0A0B0C.
        DualThemeColorScheme own = schemeA();
        own.light.background = QColor("#0a0b0c");
        own.light.header = own.light.background;
        m_entities.at(1)->setColorScheme(own);
        select(QStringLiteral("e1 e2"));
        // The first entity in the order the scene lists its selection, whichever that is.
        QString first;
        // The expected value is worked out from the same selection the window will read, so the
        // test does not depend on which entity comes first.
        for (QGraphicsItem* item : scene()->selectedItems()) {
            if (item->type() == EntityItem::Type) {
                first = static_cast<EntityItem*>(item)->dualColorScheme().light.background.name().toUpper();
                break;
            }
        }
        m_window->form()->actionEntity_Colors->trigger();
        QCOMPARE(bgLight, (QStringList{"#F7F7F7", "#102030", first}));
    }

    // Through the dialogs: Apply twice, then OK, each sending what the fields hold.
    void commandsThroughDialogs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("colors") << "colors";
        QTest::newRow("text") << "text";
        QTest::newRow("group") << "group";
    }

    void commandsThroughDialogs()
    {
        QFETCH(QString, kind);
        ModalAnswerer answers;
        // Counts applyRequested over the whole run: two presses of Apply and one of OK have to
        // give 3.
        int emitted = 0;
        const QStringList buttons{"pushButtonApply", "pushButtonApply", "pushButtonOK"};
        if (kind == QLatin1String("colors")) {
            select(QStringLiteral("e0 e1"));
            answers.dialog<ColorsDialog>(
                [&](ColorsDialog* d) {
                    // The dialog is also the context object, so the connection ends with it, while
                    // emitted lives on in this function for the final check.
                    connect(d, &ColorsDialog::applyRequested, d, [&] { ++emitted; });
                    // One field from each theme, so a dialog that sent just the theme on show
                    // would fail one of the checks below.
                    setField(d, "lineEditBgHexLight", "#223344");
                    setField(d, "lineEditTxtHexDark", "#ddeeff");
                },
                buttons);
            m_window->form()->actionEntity_Colors->trigger();
            for (int i = 0; i < 3; ++i) {
                const DualThemeColorScheme s = m_entities.at(i)->dualColorScheme();
                // i < 2 holds for the two selected entities; entity 2 was not selected and must
                // show neither colour.
                QCOMPARE(s.light.background == QColor("#223344"), i < 2);
                QCOMPARE(s.dark.text == QColor("#ddeeff"), i < 2);
            }
            // An incomplete scheme means that none has been chosen for new entities, so applying
            // to a selection must not have filled it.
            QVERIFY(!scene()->defaultEntityColors().isComplete());
        } else if (kind == QLatin1String("text")) {
            select(QStringLiteral("t1"));
            answers.dialog<TextItemStyleDialog>(
                [&](TextItemStyleDialog* d) {
                    connect(d, &TextItemStyleDialog::applyRequested, d, [&] { ++emitted; });
                    setField(d, "lineEditTextHexLight", "#345678");
                },
                buttons);
            m_window->form()->actionEntity_Colors->trigger();
            QCOMPARE(m_texts.at(1)->colorLight(), QColor("#345678"));
            QVERIFY(m_texts.at(0)->colorLight() != QColor("#345678"));
            QVERIFY(!scene()->hasDefaultTextStyle());
        } else {
            // The group between these two stays unselected and is checked below to have kept a
            // different border.
            select(QStringLiteral("g0 g2"));
            answers.dialog<GroupItemStyleDialog>(
                [&](GroupItemStyleDialog* d) {
                    connect(d, &GroupItemStyleDialog::applyRequested, d, [&] { ++emitted; });
                    setField(d, "lineEditGroupBorderHexDark", "#456789");
                },
                buttons);
            m_window->form()->actionEntity_Colors->trigger();
            QCOMPARE(m_groups.at(0)->borderDark(), QColor("#456789"));
            QCOMPARE(m_groups.at(2)->borderDark(), QColor("#456789"));
            QVERIFY(m_groups.at(1)->borderDark() != QColor("#456789"));
            QVERIFY(!scene()->hasDefaultGroupStyle());
        }
        QCOMPARE(emitted, 3);
        QVERIFY(answers.unexpected().isEmpty());
    }

    // With a text item and a group selected, each item's own menu request restyles only its kind.
    void itemRequestsWithMixedSelection()
    {
        select(QStringLiteral("t0 g0 e0"));
        ModalAnswerer answers;
        int textTarget = -1;
        int groupTarget = -1;
        // Answers are used in the order queued, so the text dialog's has to come first, matching
        // the order of the two emits below.
        answers.dialog<TextItemStyleDialog>(
            [&](TextItemStyleDialog* d) {
                textTarget = d->findChild<QComboBox*>(QStringLiteral("comboBoxApplyTo"))->currentIndex();
                setField(d, "lineEditTextHexDark", "#13579b");
            },
            {"pushButtonOK"});
        answers.dialog<GroupItemStyleDialog>(
            [&](GroupItemStyleDialog* d) {
                groupTarget = d->findChild<QComboBox*>(QStringLiteral("comboBoxApplyTo"))->currentIndex();
                setField(d, "lineEditGroupTextHexLight", "#2468ac");
            },
            {"pushButtonOK"});
        // Entity 0 is selected as well, so its scheme is kept to show that neither dialog restyled
        // it.
        const DualThemeColorScheme entityBefore = m_entities.at(0)->dualColorScheme();
        emit scene()->textStyleDialogRequested();
        emit scene()->groupStyleDialogRequested();
        QVERIFY(answers.unexpected().isEmpty());
        // Three items are selected, but each dialog counts its own kind, one text item and one
        // group, and so starts at 0.
        QCOMPARE(textTarget, 0);
        QCOMPARE(groupTarget, 0);
        QCOMPARE(m_texts.at(0)->colorDark(), QColor("#13579b"));
        QVERIFY(m_texts.at(1)->colorDark() != QColor("#13579b"));
        QCOMPARE(m_groups.at(0)->textColorLight(), QColor("#2468ac"));
        QVERIFY(m_groups.at(1)->textColorLight() != QColor("#2468ac"));
        QCOMPARE(m_entities.at(0)->dualColorScheme(), entityBefore);
        QVERIFY(!scene()->hasDefaultTextStyle());
        QVERIFY(!scene()->hasDefaultGroupStyle());
    }

    // Shares the rows of commandsThroughDialogs(), so a kind added there has to be handled in the
    // branches below too.
    void cancelChangesNothing_data() { commandsThroughDialogs_data(); }

    // Cancel after editing the fields and ticking use-for-new leaves the items and the defaults.
    void cancelChangesNothing()
    {
        QFETCH(QString, kind);
        ModalAnswerer answers;
        // With the box ticked, accepting the dialog would change the defaults as well, so Cancel
        // is tested against both possible effects.
        const auto tickForNew = [](QWidget* d) {
            for (QCheckBox* box : d->findChildren<QCheckBox*>())
                box->setChecked(true);
        };
        // One value of each kind is recorded before a dialog opens, and all three are compared
        // afterwards whichever dialog the row uses.
        const DualThemeColorScheme entityBefore = m_entities.at(0)->dualColorScheme();
        const QColor textBefore = m_texts.at(0)->colorLight();
        const QColor groupBefore = m_groups.at(0)->borderDark();
        if (kind == QLatin1String("colors")) {
            select(QStringLiteral("e0"));
            answers.dialog<ColorsDialog>([&](ColorsDialog* d) { setField(d, "lineEditBgHexLight", "#223344"); tickForNew(d); },
                                         {"pushButtonCancel"});
        } else if (kind == QLatin1String("text")) {
            select(QStringLiteral("t0"));
            answers.dialog<TextItemStyleDialog>(
                [&](TextItemStyleDialog* d) { setField(d, "lineEditTextHexLight", "#345678"); tickForNew(d); },
                {"pushButtonCancel"});
        } else {
            select(QStringLiteral("g0"));
            answers.dialog<GroupItemStyleDialog>(
                [&](GroupItemStyleDialog* d) { setField(d, "lineEditGroupBorderHexDark", "#456789"); tickForNew(d); },
                {"pushButtonCancel"});
        }
        // One action serves the three kinds; the selection made above decides which dialog it
        // opens.
        m_window->form()->actionEntity_Colors->trigger();
        QVERIFY(answers.unexpected().isEmpty());
        // Shows that the dialog did open and took its answer. Without this check, a dialog that
        // failed to appear would pass as having changed nothing.
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(m_entities.at(0)->dualColorScheme(), entityBefore);
        QCOMPARE(m_texts.at(0)->colorLight(), textBefore);
        QCOMPARE(m_groups.at(0)->borderDark(), groupBefore);
        QVERIFY(!scene()->defaultEntityColors().isComplete());
        QVERIFY(!MainWindowBTestAccess::entityColorScheme(*m_window).isComplete());
        QVERIFY(!scene()->hasDefaultTextStyle());
        QVERIFY(!scene()->hasDefaultGroupStyle());
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its generated meta-object code has to be
// included below, after the class.
TESSVAR_TEST(MainWindowStyleTest)
#include "MainWindowStyleTest.moc"
