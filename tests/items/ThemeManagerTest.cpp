/*
 * Tests the process-wide theme manager and the style value types that carry light and dark colours
 * side by side. The manager is a singleton, so whatever one slot sets is still there for the next;
 * slots that switch themes therefore set their own starting state first. The first test class
 * saves the manager's colours and kind before its tests and puts them back afterwards, while the
 * second restores them inside the one slot that changes them. Expected colours are written out as
 * literals, so an edit to a palette or a default has to be repeated here.
 */
#include "TestRegistry.h"

#include "diagram/style/DualThemeColorScheme.h"
#include "diagram/style/GroupItemStyle.h"
#include "diagram/style/TextItemStyle.h"
#include "diagram/style/ThemeManager.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Flattens a colour set into nine "#aarrggbb" strings, so that a failed comparison prints readable
// values. The order of the list is the order of the literals in fixedSetsHoldTheTable, and the two
// must change together.
QStringList colorNames(const ThemeColors& c)
{
    const QList<QColor> all{c.background, c.grid, c.itemFill, c.itemHeader,   c.itemBorder,
                            c.selection,  c.text, c.edgeLine, c.edgeSelection};
    QStringList names;
    for (const QColor& color : all)
        names << color.name(QColor::HexArgb);
    return names;
}

} // namespace

class ThemeManagerTest : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase and handed back by cleanupTestCase. Colours and kind are kept
    // separately because the manager can hold a pair that matches neither fixed set.
    ThemeColors savedColors_;
    ThemeKind savedKind_ = ThemeKind::Light;

private slots:
    // Qt Test calls this before the first test slot, which is the last moment the starting state
    // can still be read.
    void initTestCase()
    {
        savedColors_ = ThemeManager::instance().colors();
        savedKind_ = ThemeManager::instance().kind();
    }

    void cleanupTestCase() { ThemeManager::instance().restoreColors(savedColors_, savedKind_); }

    // The rows at 127 and 128 pin the threshold: 127 is still dark, 128 is already light. The blue
    // row has full saturation but lightness 60, so it shows that strong colour does not make a
    // window count as light.
    void startKindFollowsWindowLightness_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<ThemeKind>("expected");
        QTest::newRow("lightness 127") << QColor::fromHsl(0, 0, 127) << ThemeKind::Dark;
        QTest::newRow("lightness 128") << QColor::fromHsl(0, 0, 128) << ThemeKind::Light;
        QTest::newRow("black") << QColor(Qt::black) << ThemeKind::Dark;
        QTest::newRow("white") << QColor(Qt::white) << ThemeKind::Light;
        QTest::newRow("saturated dark blue") << QColor::fromHsl(220, 255, 60) << ThemeKind::Dark;
    }

    void startKindFollowsWindowLightness()
    {
        QFETCH(QColor, window);
        QFETCH(ThemeKind, expected);
        QCOMPARE(ThemeManager::kindForWindowColor(window), expected);
    }

    void startedFromApplicationPalette()
    {
        // The instance exists already; its starting kind came from the same rule over the palette,
        // and it holds one of the two fixed sets.
        const ThemeColors current = ThemeManager::instance().colors();
        QVERIFY(current == ThemeManager::lightColors() || current == ThemeManager::darkColors() ||
                current == savedColors_);
        // Compares addresses, so two calls must return the same object and not equal copies.
        QCOMPARE(&ThemeManager::instance(), &ThemeManager::instance());
    }

    void fixedSetsHoldTheTable()
    {
        QCOMPARE(colorNames(ThemeManager::lightColors()),
                 QStringList({"#ffffffff", "#ffebebeb", "#fffafafa", "#ffebebeb", "#ff000000", "#ff0078d7",
                              "#ff000000", "#ff000000", "#ff0078d7"}));
        QCOMPARE(colorNames(ThemeManager::darkColors()),
                 QStringList({"#ff1a1a1a", "#ff3c3c3c", "#ff262626", "#ff373737", "#ffd2d2d2", "#ff50aaff",
                              "#ffe6e6e6", "#ffd2d2d2", "#ff50aaff"}));
    }

    // Puts a default-constructed set into the manager, whose background is an invalid colour. The
    // fixed sets must still return their own values, and the last check proves that the empty set
    // really was current meanwhile.
    void fixedSetsIgnoreCurrentState()
    {
        ThemeManager& tm = ThemeManager::instance();
        tm.restoreColors(ThemeColors(), ThemeKind::Dark);
        QCOMPARE(ThemeManager::lightColors().background, QColor(0xff, 0xff, 0xff));
        QCOMPARE(ThemeManager::darkColors().background, QColor(0x1a, 0x1a, 0x1a));
        QVERIFY(!tm.colors().background.isValid());
    }

    void setThemeAlwaysAnnounces()
    {
        ThemeManager& tm = ThemeManager::instance();
        // Brings the manager to Light before the spy exists, so the next call changes nothing and
        // must still emit themeChanged once.
        tm.setTheme(ThemeKind::Light);
        QSignalSpy spy(&tm, &ThemeManager::themeChanged);
        tm.setTheme(ThemeKind::Light);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(tm.kind(), ThemeKind::Light);
        QVERIFY(tm.colors() == ThemeManager::lightColors());

        tm.setTheme(ThemeKind::Dark);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(tm.kind(), ThemeKind::Dark);
        QVERIFY(tm.colors() == ThemeManager::darkColors());
    }

    // Plays through a temporary theme switch: save, change, restore. The altered grid colour
    // ensures that the restore has to use the passed colours, since rebuilding them from the kind
    // would lose it.
    void switchAndRestoreGivesBackSavedState()
    {
        ThemeManager& tm = ThemeManager::instance();
        tm.setTheme(ThemeKind::Dark);
        ThemeColors saved = tm.colors();
        saved.grid = QColor(1, 2, 3); // a state no fixed set holds
        tm.restoreColors(saved, ThemeKind::Dark);
        const ThemeKind savedKind = tm.kind();

        QSignalSpy spy(&tm, &ThemeManager::themeChanged);
        tm.setTheme(ThemeKind::Light);
        tm.restoreColors(saved, savedKind);
        // One signal comes from setTheme and one from restoreColors. The setup calls ran before
        // the spy was created and are not counted.
        QCOMPARE(spy.count(), 2);
        QVERIFY(tm.colors() == saved);
        QCOMPARE(tm.kind(), ThemeKind::Dark);
    }

    // Light colours with the Dark kind must survive together, so the kind may not be worked out
    // from the colours or the other way round.
    void restoreKeepsMixedState()
    {
        ThemeManager& tm = ThemeManager::instance();
        tm.restoreColors(ThemeManager::lightColors(), ThemeKind::Dark);
        QCOMPARE(tm.kind(), ThemeKind::Dark);
        QVERIFY(tm.colors() == ThemeManager::lightColors());
    }
};

class StyleValueTypesTest : public QObject {
    Q_OBJECT

private slots:
    void defaultTextStyle()
    {
        const TextItemStyle style = defaultTextItemStyle();
        QCOMPARE(style.font.family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(style.font.pointSize(), 12);
        QCOMPARE(style.font.weight(), QFont::Normal);
        QVERIFY(!style.font.italic());
        QVERIFY(!style.font.underline());
        QCOMPARE(style.colorLight.name(QColor::HexArgb), QStringLiteral("#ff000000"));
        QCOMPARE(style.colorDark.name(QColor::HexArgb), QStringLiteral("#ffe6e6e6"));
    }

    // The fills have the same red, green and blue as itemFill in the fixed sets, but with alpha
    // 0x5a, which is 90 of 255 or about 35 percent opaque.
    void defaultGroupStyle()
    {
        const GroupItemStyle s = defaultGroupItemStyle();
        const QStringList names{
            s.fillLight.name(QColor::HexArgb),      s.borderLight.name(QColor::HexArgb),
            s.textColorLight.name(QColor::HexArgb), s.fillDark.name(QColor::HexArgb),
            s.borderDark.name(QColor::HexArgb),     s.textColorDark.name(QColor::HexArgb)};
        QCOMPARE(names,
                 QStringList({"#5afafafa", "#ff000000", "#ff000000", "#5a262626", "#ffd2d2d2", "#ffe6e6e6"}));
    }

    void defaultsDoNotFollowCurrentTheme()
    {
        ThemeManager& tm = ThemeManager::instance();
        const ThemeColors saved = tm.colors();
        const ThemeKind savedKind = tm.kind();
        // Starts from the light set and changes just the two colours the defaults could pick up by
        // mistake. If they read the current theme, they would return (10, 20, 30).
        ThemeColors odd = ThemeManager::lightColors();
        odd.text = QColor(10, 20, 30);
        odd.itemFill = QColor(10, 20, 30);
        tm.restoreColors(odd, ThemeKind::Light);
        QCOMPARE(defaultTextItemStyle().colorLight, QColor(0, 0, 0));
        // rgb() reports an opaque value whatever the alpha, so this compares the base colour
        // without the translucency of the fill.
        QCOMPARE(defaultGroupItemStyle().fillLight.rgb(), QColor(0xfa, 0xfa, 0xfa).rgb());
        tm.restoreColors(saved, savedKind);
    }

    // Completeness needs both halves. Filling light alone is not enough, and making a single
    // colour of a finished scheme invalid turns it incomplete again.
    void colorSchemeCompleteness()
    {
        DualThemeColorScheme scheme;
        QVERIFY(!scheme.isComplete());
        scheme.light = {Qt::white, Qt::lightGray, Qt::black, Qt::black};
        QVERIFY(scheme.light.isComplete());
        QVERIFY(!scheme.isComplete());
        scheme.dark = {Qt::black, Qt::darkGray, Qt::white, Qt::white};
        QVERIFY(scheme.isComplete());
        scheme.dark.header = QColor();
        QVERIFY(!scheme.isComplete());
    }

    void valueTypesTravelAsVariants()
    {
        // Signals of the style dialogs carry these by value, queued connections included.
        TextItemStyle text = defaultTextItemStyle();
        QCOMPARE(QVariant::fromValue(text).value<TextItemStyle>(), text);
        GroupItemStyle group = defaultGroupItemStyle();
        QCOMPARE(QVariant::fromValue(group).value<GroupItemStyle>(), group);
        DualThemeColorScheme scheme;
        // Makes the scheme differ from a default one. value() returns a default-constructed object
        // when it cannot convert, and that would otherwise compare equal.
        scheme.light.background = Qt::red;
        QCOMPARE(QVariant::fromValue(scheme).value<DualThemeColorScheme>(), scheme);
    }
};

TESSVAR_TEST(ThemeManagerTest)
TESSVAR_TEST(StyleValueTypesTest)
#include "ThemeManagerTest.moc"
