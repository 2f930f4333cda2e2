/*
 * Tests what is particular to the table and view colour dialog: the live preview, headers that
 * follow the fill, and the preset box with its stored presets. The helpers at the top read the
 * form as a list of six texts, write presets into QSettings before a dialog opens and read them
 * back afterwards. The settings are cleared before each test, so a preset saved by one can't turn
 * up in another. The largest test, presets(), replays rows of step strings against the dialog and
 * then compares the box, the fields, the stored entries and the warnings.
 */
#include "TestRegistry.h"

#include "DialogHarness.h"

#include "dialogs/EntityPreviewItem.h"

#include <QGraphicsView>

using namespace dialog_test;

namespace {

// The order matters: fill, border and text for light, then the same for dark. Every list of six
// colours in the tests follows it, so index 4 is the dark border.
const QStringList kFields = {"lineEditBgHexLight", "lineEditFgHexLight", "lineEditTxtHexLight",
                             "lineEditBgHexDark",  "lineEditFgHexDark",  "lineEditTxtHexDark"};
// The Default scheme as the form shows it, in upper case and in the order of kFields.
const QStringList kDefaultFields = {"#F7F7F7", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#F8FAFC"};

// Returns the first preview item in the named view's scene, or null if it holds none. Graphics
// items are not QObjects in general, hence dynamic_cast and not qobject_cast.
EntityPreviewItem* previewIn(const StyleDialogHarness& h, const char* view)
{
    auto* graphicsView = h.child<QGraphicsView>(QString::fromLatin1(view));
    for (QGraphicsItem* item : graphicsView->scene()->items())
        if (auto* preview = dynamic_cast<EntityPreviewItem*>(item))
            return preview;
    return nullptr;
}

QStringList fieldTexts(const StyleDialogHarness& h)
{
    QStringList texts;
    for (const QString& name : kFields)
        texts << h.field(name)->text();
    return texts;
}

QComboBox* presetCombo(const StyleDialogHarness& h)
{
    return h.child<QComboBox>(QStringLiteral("comboBoxPreset"));
}

// Takes eight colours: background, header, border and text for light, then for dark. This is not
// the order of kFields, which has no headers; here they sit at 1 and 5.
DualThemeColorScheme schemeOf(const QStringList& hex)
{
    DualThemeColorScheme s;
    s.light = {QColor::fromString(hex[0]), QColor::fromString(hex[1]), QColor::fromString(hex[2]),
               QColor::fromString(hex[3])};
    s.dark = {QColor::fromString(hex[4]), QColor::fromString(hex[5]), QColor::fromString(hex[6]),
              QColor::fromString(hex[7])};
    return s;
}

// "i/key=value" entries into the settings array, as a person's earlier sessions left them.
void writeStoredPresets(const QStringList& entries)
{
    QSettings settings;
    settings.clear();
    // With no entries the array isn't written at all, so the store looks as it does before any
    // preset was saved.
    if (entries.isEmpty())
        return;
    // Entries are grouped by index first, so each array element is visited once with all its keys.
    // The map is sorted, which makes lastKey() the highest index.
    QMap<int, QList<QPair<QString, QString>>> byIndex;
    for (const QString& entry : entries) {
        const int slash = entry.indexOf(u'/');
        const int equals = entry.indexOf(u'=');
        // For "0/lightBg=#111111" the slash is at 1 and the equals sign at 9. That gives index 0,
        // a key of 9 - 1 - 1 = 7 characters from position 2, "lightBg", and the rest as the value.
        byIndex[entry.left(slash).toInt()].append({entry.mid(slash + 1, equals - slash - 1), entry.mid(equals + 1)});
    }
    // The size is the highest index plus one: entries for 0 and 1 make an array of 2.
    settings.beginWriteArray(QStringLiteral("ColorPresets"), byIndex.lastKey() + 1);
    for (auto it = byIndex.cbegin(); it != byIndex.cend(); ++it) {
        settings.setArrayIndex(it.key());
        for (const auto& [key, value] : it.value())
            settings.setValue(key, value);
    }
    settings.endArray();
}

QString storedValue(int index, const QString& key)
{
    QSettings settings;
    const int count = settings.beginReadArray(QStringLiteral("ColorPresets"));
    // The same marker is returned for an index past the end and for a key that isn't there, so
    // neither can be mistaken for a stored empty text.
    QString value = QStringLiteral("<none>");
    if (index < count) {
        settings.setArrayIndex(index);
        value = settings.value(key, QStringLiteral("<none>")).toString();
    }
    settings.endArray();
    return value;
}

QStringList storedNames()
{
    QSettings settings;
    QStringList names;
    const int count = settings.beginReadArray(QStringLiteral("ColorPresets"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // Names come back just as stored, blanks included, which lets the tests tell a stored name
        // from the trimmed one in the box.
        names << settings.value(QStringLiteral("name")).toString();
    }
    settings.endArray();
    return names;
}

} // namespace

class ColorsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplication();
        // Never the user's own store.
        QVERIFY(!settingsFolder().startsWith(QDir::homePath()) || QDir::homePath() == QDir::tempPath());
        // init() and writeStoredPresets() wipe the whole store, so it has to lie in the temporary
        // folder before any test runs.
        QVERIFY(settingsFolder().startsWith(QDir::tempPath()));
    }
    // Runs before every test function and again before each data row.
    void init() { QSettings().clear(); }

    // abc in a fill field: swatch and preview at once, #AABBCC once editing ends, and "Custom" selected.
    void typedFillRecoloursAtOnce()
    {
        StyleDialogHarness h(Kind::Colors);
        QLineEdit* fill = h.field(QStringLiteral("lineEditBgHexLight"));
        // Starts from a named preset, as the move to "Custom" could not be seen in a box that
        // already shows it.
        presetCombo(h)->setCurrentIndex(2);
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Ocean"));
        // The false leaves the editing open, so the checks up to the Return key see the state in
        // the middle of typing.
        retype(fill, QStringLiteral("abc"), false);
        QCOMPARE(fill->text(), QStringLiteral("abc"));
        QCOMPARE(swatchColor(h.swatchOf(fill->objectName())), QColor(0xAA, 0xBB, 0xCC));
        QCOMPARE(previewIn(h, "graphicsViewLight")->scheme().background, QColor(0xAA, 0xBB, 0xCC));
        QCOMPARE(presetCombo(h)->currentIndex(), 0);
        // Return ends the editing, and that is when the short form is written out in full.
        QTest::keyClick(fill, Qt::Key_Return);
        QCOMPARE(fill->text(), QStringLiteral("#AABBCC"));
    }

    // 12345 keeps the colour of 123 in the swatch and the preview, and OK shows the warning, sends nothing.
    void fiveDigitsBlockOk()
    {
        StyleDialogHarness h(Kind::Colors);
        QLineEdit* border = h.field(QStringLiteral("lineEditFgHexDark"));
        retype(border, QStringLiteral("12345"));
        QCOMPARE(border->text(), QStringLiteral("12345"));
        QCOMPARE(swatchColor(h.swatchOf(border->objectName())), QColor(0x11, 0x22, 0x33));
        QCOMPARE(previewIn(h, "graphicsViewDark")->scheme().border, QColor(0x11, 0x22, 0x33));
        ModalAnswerer answerer;
        // The warning's answer has to be waiting before OK is clicked.
        answerer.acknowledgeMessage();
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(h.emits, 0);
        QCOMPARE(h.finishedCount, 0);
        QCOMPARE(border->text(), QStringLiteral("12345"));
    }

    void previewFollowsTheLastValidText()
    {
        StyleDialogHarness h(Kind::Colors);
        QLineEdit* border = h.field(QStringLiteral("lineEditFgHexDark"));
        retype(border, QStringLiteral("123"), false);
        QCOMPARE(previewIn(h, "graphicsViewDark")->scheme().border, QColor(0x11, 0x22, 0x33));
        // Adds to the text already there, giving 1234 and then 12345. Neither is a colour, so the
        // border stays at that of 123.
        QTest::keyClicks(border, QStringLiteral("45"));
        QCOMPARE(previewIn(h, "graphicsViewDark")->scheme().border, QColor(0x11, 0x22, 0x33));
        // The item is centred in its 260 by 220 scene: 20 + 220 + 20 across and 28 + 164 + 28
        // down.
        QCOMPARE(previewIn(h, "graphicsViewLight")->pos(), QPointF(20, 28));
        QCOMPARE(previewIn(h, "graphicsViewLight")->boundingRect(), QRectF(0, 0, 220, 164));
    }

    // Headers are never shown or sent: a scheme whose headers differ comes back with header = fill.
    void headerFollowsFill()
    {
        StyleDialogHarness h(Kind::Colors);
        auto* dialog = static_cast<ColorsDialog*>(h.dialog());
        // The two headers, ABABAB and CDCDCD, differ from every other colour here, so one that
        // survived would show up in the preview or in the scheme sent.
        const DualThemeColorScheme given =
            schemeOf({"#101010", "#ABABAB", "#202020", "#303030", "#404040", "#CDCDCD", "#505050", "#606060"});
        dialog->setScheme(given);
        QCOMPARE(fieldTexts(h), (QStringList{"#101010", "#202020", "#303030", "#404040", "#505050", "#606060"}));
        QCOMPARE(previewIn(h, "graphicsViewLight")->scheme().header, QColor(0x10, 0x10, 0x10));
        // Loading a scheme leaves the box on "Custom".
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Custom"));
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(h.emits, 1);
        const DualThemeColorScheme expected =
            schemeOf({"#101010", "#101010", "#202020", "#303030", "#404040", "#404040", "#505050", "#606060"});
        QVERIFY(h.scheme == expected);
    }

    void setSchemeIncomplete_data()
    {
        QTest::addColumn<int>("invalidIndex");
        // One row for each of the eight colours of a scheme, in the order of schemeOf.
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    // Any invalid colour, a header included, replaces the whole scheme with the Default scheme.
    void setSchemeIncomplete()
    {
        QFETCH(int, invalidIndex);
        // None of these is a default colour, so a field that kept its given value fails the
        // comparison.
        QStringList hex = {"#101010", "#111111", "#202020", "#303030", "#404040", "#414141", "#505050", "#606060"};
        DualThemeColorScheme given = schemeOf(hex);
        // Same order as schemeOf, so the index picks the same colour in both. 1 and 5 are the
        // headers, which must count as missing even though the form has no field for them.
        QColor* colors[] = {&given.light.background, &given.light.header, &given.light.border, &given.light.text,
                            &given.dark.background,  &given.dark.header,  &given.dark.border,  &given.dark.text};
        *colors[invalidIndex] = QColor();
        StyleDialogHarness h(Kind::Colors);
        static_cast<ColorsDialog*>(h.dialog())->setScheme(given);
        QCOMPARE(fieldTexts(h), kDefaultFields);
    }

    void opensOnCustom()
    {
        writeStoredPresets({"0/name=Mine"});
        StyleDialogHarness h(Kind::Colors);
        QCOMPARE(presetCombo(h)->currentIndex(), 0);
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Custom"));
        // "Custom", the six built-in presets and the stored one.
        QCOMPARE(presetCombo(h)->count(), 8);
        // These are exactly the colours of Forest, yet the box stays on "Custom": a loaded scheme
        // is not matched against the presets.
        static_cast<ColorsDialog*>(h.dialog())->setScheme(ColorsDialog::builtinPreset(3));
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Custom"));
        QCOMPARE(fieldTexts(h), (QStringList{"#EEF7EE", "#3C6E47", "#102014", "#142418", "#7CB88A", "#E8F5E9"}));
    }

    void applyThenCancelSendsNothingMore()
    {
        StyleDialogHarness h(Kind::Colors);
        retype(h.field(QStringLiteral("lineEditTxtHexLight")), QStringLiteral("#123456"));
        h.click(QStringLiteral("pushButtonApply"));
        QCOMPARE(h.emits, 1);
        QCOMPARE(h.scheme.light.text, QColor(0x12, 0x34, 0x56));
        // An edit made after Apply. Cancel drops it, but doesn't take back the value already sent.
        retype(h.field(QStringLiteral("lineEditTxtHexLight")), QStringLiteral("#654321"));
        h.click(QStringLiteral("pushButtonCancel"));
        QCOMPARE(h.emits, 1);
        // Still the value from Apply, so neither the edit nor Cancel reached the receiver.
        QCOMPARE(h.scheme.light.text, QColor(0x12, 0x34, 0x56));
        QCOMPARE(h.finishedResult, int(QDialog::Rejected));
    }

    // A valid end of editing, a valid keystroke and an accepted pick select "Custom"; a cancelled pick not.
    void rowChangesSelectCustom_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("custom");
        QTest::newRow("typed valid") << 0 << true;
        QTest::newRow("typed invalid") << 1 << false;
        QTest::newRow("picked") << 2 << true;
        QTest::newRow("pick cancelled") << 3 << false;
    }

    void rowChangesSelectCustom()
    {
        QFETCH(int, how);
        QFETCH(bool, custom);
        StyleDialogHarness h(Kind::Colors);
        presetCombo(h)->setCurrentIndex(5);
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Rose"));
        const QString field = QStringLiteral("lineEditBgHexDark");
        ModalAnswerer answerer;
        switch (how) {
        case 0:
            // This is Rose's own dark fill, so the field ends up with the text it had. Typing it
            // still counts as a change of the row.
            retype(h.field(field), QStringLiteral("#2A1018"));
            break;
        case 1:
            // Neither 1 nor 12 is a colour, so the preset's name stays although the text has
            // changed.
            retype(h.field(field), QStringLiteral("12"));
            break;
        case 2:
            // The alpha of 100 is dropped, since these rows hold opaque colours: the text becomes
            // #010203 and the preview gets the colour without alpha.
            answerer.pickColor(QColor(1, 2, 3, 100));
            h.pickOf(field)->click();
            QCOMPARE(h.field(field)->text(), QStringLiteral("#010203"));
            QCOMPARE(previewIn(h, "graphicsViewDark")->scheme().background, QColor(1, 2, 3));
            break;
        case 3:
            answerer.cancelColor();
            h.pickOf(field)->click();
            break;
        }
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(presetCombo(h)->currentText(), custom ? QStringLiteral("Custom") : QStringLiteral("Rose"));
    }

    // Leaving a field that holds a valid colour selects "Custom", even when the colour did not change.
    void leavingAValidFieldSelectsCustom()
    {
        StyleDialogHarness h(Kind::Colors);
        h.dialog()->show();
        // Focus moves between fields only in an active window, so being shown is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(h.dialog()));
        presetCombo(h)->setCurrentIndex(2);
        QLineEdit* fill = h.field(QStringLiteral("lineEditBgHexLight"));
        fill->setFocus();
        QTRY_VERIFY(fill->hasFocus());
        // Entering the field changes nothing yet. It is leaving it, below, that ends the editing
        // and selects "Custom".
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Ocean"));
        h.field(QStringLiteral("lineEditFgHexLight"))->setFocus();
        QTRY_VERIFY(!fill->hasFocus());
        QCOMPARE(presetCombo(h)->currentText(), QStringLiteral("Custom"));
        QCOMPARE(fill->text(), QStringLiteral("#EAF4FF"));
        h.dialog()->hide();
    }

    void builtinPresets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields");
        // The indexes start at 1 because entry 0 of the box is "Custom".
        QTest::newRow("Default") << 1 << "Default" << kDefaultFields;
        QTest::newRow("Ocean") << 2 << "Ocean"
                               << QStringList{"#EAF4FF", "#2D5B88", "#0F172A", "#0F2744", "#7EB6E8", "#E2F0FF"};
        QTest::newRow("Forest") << 3 << "Forest"
                                << QStringList{"#EEF7EE", "#3C6E47", "#102014", "#142418", "#7CB88A", "#E8F5E9"};
        QTest::newRow("Amber") << 4 << "Amber"
                               << QStringList{"#FFF6E8", "#8A5A00", "#1F1300", "#2A1C00", "#E8B84A", "#FFF6E8"};
        QTest::newRow("Rose") << 5 << "Rose"
                              << QStringList{"#FFF0F3", "#8B3A57", "#2A0F18", "#2A1018", "#E88AA8", "#FFF0F3"};
        QTest::newRow("Dark") << 6 << "Dark"
                              << QStringList{"#E8EAED", "#3A404A", "#1A1D21", "#2B2F36", "#C7CED9", "#F8FAFC"};
    }

    void builtinPresets()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        StyleDialogHarness h(Kind::Colors);
        // The name is checked before the choice is made, so a changed order of presets is reported
        // by name and not as wrong colours.
        QCOMPARE(presetCombo(h)->itemText(index), name);
        presetCombo(h)->setCurrentIndex(index);
        QCOMPARE(fieldTexts(h), fields);
        QCOMPARE(presetCombo(h)->currentText(), name);
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(h.emits, 1);
        // The built-in presets have no header of their own either: what is sent has the fill in
        // its place.
        QCOMPARE(h.scheme.dark.header, h.scheme.dark.background);
        QCOMPARE(h.scheme.light.header, h.scheme.light.background);
    }

    // One table of preset stories. Steps: "type:FIELD=TEXT", "save:NAME" (accepted), "refused:NAME" and
    // "invalid:NAME" (answered with a warning), "cancelSave", "choose:ENTRY", "reset", "reopen".
    void presets_data()
    {
        // Settings entries in the "index/key=value" form, written before the dialog opens.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("comboText");
        QTest::addColumn<QStringList>("fields");
        // The stored names after the last step, in array order. An empty list also demands that no
        // preset array exists at all.
        QTest::addColumn<QStringList>("names");
        // Single stored entries to look up, in the same form as the first column.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("messages");

        const QString reserved = QStringLiteral("Save preset | That name is reserved for a built-in preset.");
        const QString invalid = QStringLiteral("Invalid colors | Please enter valid hex colors for all fields.");
        const QStringList ocean = {"#EAF4FF", "#2D5B88", "#0F172A", "#0F2744", "#7EB6E8", "#E2F0FF"};

        // The built-in name is Ocean, so the test for reserved names has to ignore case.
        QTest::newRow("ocean is reserved") << QStringList{} << QStringList{"refused:ocean"} << "Custom"
                                           << kDefaultFields << QStringList{} << QStringList{} << QStringList{reserved};
        // The blanks around the name are removed before it is compared.
        QTest::newRow("Dark with blanks is reserved") << QStringList{} << QStringList{"refused:  Dark  "} << "Custom"
                                                      << kDefaultFields << QStringList{} << QStringList{}
                                                      << QStringList{reserved};
        // Names that differ only in case mean the same preset. The third save replaces the
        // colours, so lightBg ends as #222222, while the first spelling, Mine, stays in the store
        // and in the box.
        QTest::newRow("Mine twice, then MINE")
            << QStringList{}
            << QStringList{"type:lineEditBgHexLight=#111111", "save:Mine", "save:Mine",
                           "type:lineEditBgHexLight=#222222", "save:MINE"}
            << "Mine" << QStringList{"#222222", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#F8FAFC"}
            << QStringList{"Mine"} << QStringList{"0/name=Mine", "0/lightBg=#222222"} << QStringList{};
        QTest::newRow("choosing Ocean") << QStringList{} << QStringList{"choose:Ocean"} << "Ocean" << ocean
                                        << QStringList{} << QStringList{} << QStringList{};
        QStringList oceanEdited = ocean;
        // Index 4 is the dark border, the field typed in the row below. The # is added when
        // editing ends.
        oceanEdited[4] = QStringLiteral("#010203");
        QTest::newRow("editing after Ocean") << QStringList{}
                                             << QStringList{"choose:Ocean", "type:lineEditFgHexDark=010203"}
                                             << "Custom" << oceanEdited << QStringList{} << QStringList{}
                                             << QStringList{};
        // Reset selects the Default preset by name; it doesn't fall back to "Custom".
        QTest::newRow("reset to default") << QStringList{} << QStringList{"choose:Forest", "reset"} << "Default"
                                          << kDefaultFields << QStringList{} << QStringList{} << QStringList{};
        // A stored text that is no colour and keys that are missing both take the Default colour
        // for that field alone. The valid dark text beside them is still used.
        QTest::newRow("stored lightBg no colour")
            << QStringList{"0/name=Stored", "0/lightBg=notacolor", "0/darkText=#123456"}
            << QStringList{"choose:Stored"} << "Stored"
            << QStringList{"#F7F7F7", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#123456"} << QStringList{"Stored"}
            << QStringList{} << QStringList{};
        // The store holds lower-case hex while the form shows upper case. The headers are written
        // too, as copies of the fills: ABCDEF for light and 2B2F36 for dark.
        QTest::newRow("saved lower case, header = fill")
            << QStringList{}
            << QStringList{"type:lineEditBgHexLight=#ABCDEF", "type:lineEditTxtHexDark=A1B2C3", "save:Lower"}
            << "Lower" << QStringList{"#ABCDEF", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#A1B2C3"}
            << QStringList{"Lower"}
            << QStringList{"0/lightBg=#abcdef", "0/lightHeader=#abcdef", "0/lightBorder=#2e2e2e",
                           "0/lightText=#111111", "0/darkBg=#2b2f36", "0/darkHeader=#2b2f36",
                           "0/darkBorder=#c7ced9", "0/darkText=#a1b2c3"}
            << QStringList{};
        QStringList broken = kDefaultFields;
        // Index 1 is the light border, the field the next row fills with five digits.
        broken[1] = QStringLiteral("12345");
        QTest::newRow("invalid field refused, nothing written")
            << QStringList{} << QStringList{"type:lineEditFgHexLight=12345", "invalid:Broken"} << "Custom" << broken
            << QStringList{} << QStringList{} << QStringList{invalid};
        // The name given is that of a stored preset, so a refused save must leave it untouched:
        // lightBg is still #010101.
        QTest::newRow("empty field refused, stored presets kept")
            << QStringList{"0/name=Kept", "0/lightBg=#010101"}
            << QStringList{"type:lineEditTxtHexLight=", "invalid:Kept"} << "Custom"
            << QStringList{"#F7F7F7", "#2E2E2E", "", "#2B2F36", "#C7CED9", "#F8FAFC"} << QStringList{"Kept"}
            << QStringList{"0/lightBg=#010101"} << QStringList{invalid};
        QTest::newRow("saved preset restored after another")
            << QStringList{}
            << QStringList{"type:lineEditFgHexLight=#123456", "save:Mine", "choose:Ocean", "choose:Mine"} << "Mine"
            << QStringList{"#F7F7F7", "#123456", "#111111", "#2B2F36", "#C7CED9", "#F8FAFC"} << QStringList{"Mine"}
            << QStringList{} << QStringList{};
        // The second dialog gets the preset from the settings, so saving has to write it at once
        // and not when the dialog is accepted.
        QTest::newRow("next dialog offers it")
            << QStringList{}
            << QStringList{"type:lineEditTxtHexDark=#ABCDEF", "save:Mine", "reopen", "choose:Mine"} << "Mine"
            << QStringList{"#F7F7F7", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#ABCDEF"} << QStringList{"Mine"}
            << QStringList{} << QStringList{};
        // A blank name is treated like a cancelled prompt: nothing is stored and no warning
        // appears.
        QTest::newRow("cancelled or blank name") << QStringList{} << QStringList{"cancelSave", "save:   "} << "Custom"
                                                 << kDefaultFields << QStringList{} << QStringList{} << QStringList{};
        // A stored name of blanks is passed over when the box is filled, and " Real " is offered
        // without its blanks. Opening and choosing leave the store as it was, so both raw names
        // are still there.
        QTest::newRow("nameless entry skipped")
            << QStringList{"0/name=  ", "0/lightBg=#000001", "1/name= Real ", "1/lightBg=#000002"}
            << QStringList{"choose:Real"} << "Real"
            << QStringList{"#000002", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#F8FAFC"}
            << QStringList{"  ", " Real "} << QStringList{} << QStringList{};
        // First is stored with a name and nothing else. Saving Second writes the whole list again,
        // so First gains the full Default colours, which is why 0/lightBg is there afterwards.
        QTest::newRow("save appends after stored")
            << QStringList{"0/name=First"} << QStringList{"save:Second"} << "Second" << kDefaultFields
            << QStringList{"First", "Second"} << QStringList{"0/lightBg=#f7f7f7", "1/lightBg=#f7f7f7"}
            << QStringList{};
    }

    void presets()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, steps);
        QFETCH(QString, comboText);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QStringList, messages);

        // Must come before the dialog is built, because the box is already filled when the dialog
        // opens.
        writeStoredPresets(stored);
        // Held by pointer so that the "reopen" step can put a new dialog in its place.
        auto h = std::make_unique<StyleDialogHarness>(Kind::Colors);
        ModalAnswerer answerer;
        for (const QString& step : steps) {
            // Everything after the first colon, or an empty text for steps without one, such as
            // "reset".
            const QString arg = step.section(u':', 1);
            if (step.startsWith(QLatin1String("type:"))) {
                // "type:lineEditBgHexLight=#111111" splits into the field's name and the keys to
                // type. With nothing after the equals sign the field is emptied.
                retype(h->field(arg.section(u'=', 0, 0)), arg.section(u'=', 1));
            } else if (step.startsWith(QLatin1String("save:"))) {
                answerer.enterText(arg);
                h->click(QStringLiteral("pushButtonSavePreset"));
            } else if (step.startsWith(QLatin1String("refused:")) || step.startsWith(QLatin1String("invalid:"))) {
                // Two answers in the order they are needed: the name is asked for first, and the
                // warning comes after it. This holds for bad colours too.
                answerer.enterText(arg);
                answerer.acknowledgeMessage();
                h->click(QStringLiteral("pushButtonSavePreset"));
            } else if (step == QLatin1String("cancelSave")) {
                answerer.cancelText();
                h->click(QStringLiteral("pushButtonSavePreset"));
            } else if (step.startsWith(QLatin1String("choose:"))) {
                const int index = presetCombo(*h)->findText(arg);
                // -1 means the box doesn't offer that entry, and the step's text is then shown as
                // the failure message.
                QVERIFY2(index >= 0, qPrintable(arg));
                presetCombo(*h)->setCurrentIndex(index);
            } else if (step == QLatin1String("reset")) {
                h->click(QStringLiteral("pushButtonResetPreset"));
            } else if (step == QLatin1String("reopen")) {
                // The new dialog is built before the old one is destroyed, so what it offers can't
                // depend on the old one saving as it goes.
                h = std::make_unique<StyleDialogHarness>(Kind::Colors);
            }
            // Checked after each step, so an answer nobody asked for is caught where it was queued
            // and can't be used up by a later step.
            QCOMPARE(answerer.pending(), 0);
        }
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join(u'\n')));
        QCOMPARE(answerer.messages(), messages);
        QCOMPARE(presetCombo(*h)->currentText(), comboText);
        QCOMPARE(fieldTexts(*h), fields);
        QCOMPARE(storedNames(), names);
        for (const QString& value : values) {
            // "0/lightBg=#222222" is taken apart into index 0, key lightBg and the expected value.
            const int index = value.section(u'/', 0, 0).toInt();
            const QString key = value.section(u'/', 1).section(u'=', 0, 0);
            QCOMPARE(storedValue(index, key), value.section(u'=', 1));
        }
        // A story without a saved preset must not leave even an empty array behind.
        if (names.isEmpty())
            QVERIFY(!QSettings().childGroups().contains(QStringLiteral("ColorPresets")));
        // Saving, choosing and resetting presets change the form and the store, but send no
        // scheme. That takes OK or Apply.
        QCOMPARE(h->emits, 0);
    }

    void formShape()
    {
        StyleDialogHarness h(Kind::Colors);
        QCOMPARE(h.dialog()->windowTitle(), QStringLiteral("Table and view colors"));
        // The dialog opens at its minimum size and can grow to 1200 by 800.
        QCOMPARE(h.dialog()->size(), QSize(920, 600));
        QCOMPARE(h.dialog()->minimumSize(), QSize(920, 600));
        QCOMPARE(h.dialog()->maximumSize(), QSize(1200, 800));
        const QStringList items = {"Selected entity", "Selected entities", "All entities in current diagram",
                                   "Current defaults only"};
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(h.applyCombo()->itemText(i), items.at(i));
        // "Custom" and the six built-in presets, as the store was cleared before the test.
        QCOMPARE(presetCombo(h)->count(), 7);
        QVERIFY(h.child<QPushButton>(QStringLiteral("pushButtonOK"))->isDefault());
    }
};

TESSVAR_TEST(ColorsDialogTest)
#include "ColorsDialogTest.moc"
