/*
 * Follows a theme toggle through the widgets: the application's style sheet and palette, the
 * explorer tree's own palette, and the icons of actions and tool buttons. The theme kind lives in
 * the ThemeManager singleton, which outlives the window built for each test, so no test may assume
 * that it starts in light or dark. A test therefore reads the kind after toggling and chooses its
 * expected values from it, or toggles twice to see both themes. The last three tests call the tint
 * functions and the palettes directly.
 */
#include "TestRegistry.h"

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/WidgetTheme.h"
#include "diagram/scene/ERView.h"
#include "diagram/style/ThemeManager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// A sheet that cannot be opened gives a null string, which compares equal to an empty style sheet;
// toggleAppliesSheetsAndPalettes therefore first checks that both sheets have content.
QString sheet(const char* name)
{
    QFile f(QStringLiteral(":/styles/resources/styles/%1").arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QString();
}

// Renders at one size and in one format, so that icons can be compared by their pixels. Where a
// test needs the very same icon rather than an equal picture, it compares cacheKey() instead.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The widget side of the theme: palettes, style sheets, inverted icons and the toggle.
class WidgetThemeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

private slots:
    void init() { m_window = std::make_unique<MainWindow>(); }
    void cleanup()
    {
        // The window is itself a top-level widget, so it has to go before the check for leftovers.
        m_window.reset();
        QVERIFY(noTopLevelWidgetsLeft());
    }

    void opensInTheOtherTheme()
    {
        // The constructor switched once; a new window switches again.
        const ThemeKind first = ThemeManager::instance().kind();
        // Destroyed first on purpose: a plain assignment would build the new window while the old
        // one still exists.
        m_window.reset();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(ThemeManager::instance().kind() != first);
    }

    void toggleActionAndShortcutSwitchTheKind()
    {
        ThemeManager& tm = ThemeManager::instance();
        const ThemeKind start = tm.kind();
        m_window->form()->actionToggle_Theme->trigger();
        QVERIFY(tm.kind() != start);
        QAction* shortcut = nullptr;
        // The shortcut belongs to an action of the view, not to actionToggle_Theme, so it is
        // looked up by its key sequence. Triggering that action needs neither keyboard focus nor a
        // shown window.
        for (QAction* a : m_window->form()->view->actions()) {
            if (a->shortcut() == QKeySequence(QStringLiteral("Ctrl+T")))
                shortcut = a;
        }
        QVERIFY(shortcut);
        shortcut->trigger();
        QCOMPARE(tm.kind(), start);
        QCOMPARE(qApp->styleSheet(), sheet(start == ThemeKind::Dark ? "app-dark.qss" : "app-light.qss"));
    }

    void toggleAppliesSheetsAndPalettes()
    {
        QVERIFY(!sheet("app-light.qss").isEmpty());
        QVERIFY(!sheet("app-dark.qss").isEmpty());
        // Two passes cover both themes, whichever one the window opened in.
        for (int i = 0; i < 2; ++i) {
            MainWindowTestAccess::toggleTheme(*m_window);
            const bool dark = ThemeManager::instance().kind() == ThemeKind::Dark;
            QCOMPARE(qApp->styleSheet(), sheet(dark ? "app-dark.qss" : "app-light.qss"));
            QCOMPARE(QApplication::palette().color(QPalette::Window),
                     (dark ? darkPalette() : lightPalette()).color(QPalette::Window));
            // The tree is checked apart from the application palette because its colours differ:
            // its dark Base is #313335, while darkPalette() has #2e3133 for active widgets.
            const QColor treeBase = m_window->form()->treeViewProject->palette().color(QPalette::Base);
            QCOMPARE(treeBase, QColor(dark ? "#313335" : "#ffffff"));
        }
    }

    // Every role of the explorer tree's own palette, read back after the style sheet's re-polish of
    // the toggle, in both themes.
    void treePaletteKeepsItsRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        const auto row = [](const char* name, QPalette::ColorRole role, const char* light, const char* dark) {
            // The role travels through the table as an int, and the test casts it back to
            // QPalette::ColorRole.
            QTest::newRow(name) << int(role) << QColor(light) << QColor(dark);
        };
        row("Base", QPalette::Base, "#ffffff", "#313335");
        row("AlternateBase", QPalette::AlternateBase, "#f0f0f0", "#26282a");
        row("Text", QPalette::Text, "#1e1e1e", "#a9b7c6");
        row("WindowText", QPalette::WindowText, "#1e1e1e", "#a9b7c6");
        row("ButtonText", QPalette::ButtonText, "#1e1e1e", "#a9b7c6");
        row("Mid", QPalette::Mid, "#5a5a5a", "#a9b7c6");
        row("Highlight", QPalette::Highlight, "#0078d4", "#4b6eaf");
        row("HighlightedText", QPalette::HighlightedText, "#ffffff", "#ffffff");
    }

    void treePaletteKeepsItsRoles()
    {
        QFETCH(int, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QTreeView* tree = m_window->form()->treeViewProject;
        for (int i = 0; i < 2; ++i) {
            MainWindowTestAccess::toggleTheme(*m_window);
            const bool isDark = ThemeManager::instance().kind() == ThemeKind::Dark;
            // The viewport is a widget of its own, on which the rows are painted, so it must
            // resolve to the same colours as the tree.
            for (QWidget* w : {static_cast<QWidget*>(tree), tree->viewport()}) {
                // One colour is expected for all three groups: the tree does not dim when inactive
                // or disabled, unlike darkPalette(), whose disabled Base differs from the active
                // one.
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                    QCOMPARE(w->palette().color(group, QPalette::ColorRole(role)), isDark ? dark : light);
            }
        }
    }

    void twoTogglesBringBackThePlainIcons()
    {
        const auto& plain = MainWindowTestAccess::actionIconsPlain(*m_window);
        // Nothing has been toggled by the test yet, so the icons were cached while the window was
        // built.
        QVERIFY(plain.size() > 20);
        QAction* save = m_window->form()->action_Save;
        QToolButton* alerts = m_window->alertsButton();
        QVERIFY(MainWindowTestAccess::toolButtonIconsPlain(*m_window).contains(alerts));
        const bool startDark = ThemeManager::instance().kind() == ThemeKind::Dark;
        const QImage saveStart = iconImage(save->icon());
        const QImage alertsStart = iconImage(alerts->icon());

        MainWindowTestAccess::toggleTheme(*m_window);
        QVERIFY(iconImage(save->icon()) != saveStart);
        QVERIFY(iconImage(alerts->icon()) != alertsStart);
        MainWindowTestAccess::toggleTheme(*m_window);
        // Compared by pixels, since the start may be the dark theme, where the icon shown is a
        // tinted copy.
        QCOMPARE(iconImage(save->icon()), saveStart);
        QCOMPARE(iconImage(alerts->icon()), alertsStart);
        // In the light theme the action shows the very icon it was cached with.
        if (!startDark)
            QCOMPARE(save->icon().cacheKey(), plain.value(save).cacheKey());
    }

    void buttonsWithDefaultActionStayOutOfCache()
    {
        const auto& cached = MainWindowTestAccess::toolButtonIconsPlain(*m_window);
        QToolButton* addTable = m_window->form()->toolButtonAddTable;
        QVERIFY(!cached.contains(addTable));
        MainWindowTestAccess::toggleTheme(*m_window);
        // The button shows its default action's icon, so equal keys mean that it followed the
        // action and got no separate tint.
        QCOMPARE(addTable->icon().cacheKey(), m_window->form()->actionAdd_Table->icon().cacheKey());
    }

    void lateActionKeepsItsIconAndLateButtonIsThemed()
    {
        auto* late = new QAction(m_window.get());
        QPixmap pm(16, 16);
        pm.fill(Qt::black);
        late->setIcon(QIcon(pm));
        const qint64 key = late->icon().cacheKey();
        auto* button = new QToolButton(m_window.get());
        button->setIcon(QIcon(pm));
        MainWindowTestAccess::toggleTheme(*m_window);
        // The action was added after the action icons were cached, so the toggle passes it over
        // and its key stays the same. The equally late button is picked up by that same toggle.
        QCOMPARE(late->icon().cacheKey(), key);
        const bool dark = ThemeManager::instance().kind() == ThemeKind::Dark;
        // The pixmap is solid black, so inversion gives 255 - 0 = 255 in each channel, which is
        // white; in the light theme it stays black.
        QCOMPARE(iconImage(button->icon()).pixel(4, 4), dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // A cached button that is gone is forgotten, not themed on the next toggle.
        delete button;
        MainWindowTestAccess::toggleTheme(*m_window);
        QVERIFY(!MainWindowTestAccess::toolButtonIconsPlain(*m_window).contains(button));
    }

    void tintInvertsColoursKeepsAlpha()
    {
        QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, qRgba(0, 0, 0, 255));
        // A premultiplied image stores the colour scaled by alpha: at alpha 128, red 20 is kept as
        // about 20 * 128 / 255 = 10.
        image.setPixel(1, 0, qPremultiply(qRgba(20, 40, 60, 128)));
        tintImageForDarkTheme(image);
        // The image is changed in place and comes back with straight alpha, so the pixels below
        // read as plain colour values.
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
        const QRgb half = image.pixel(1, 0);
        QCOMPARE(qAlpha(half), 128);
        // 255 - 20 = 235, 255 - 40 = 215 and 255 - 60 = 195. The margin of 2 absorbs what rounding
        // lost in the premultiplied form.
        QVERIFY(qAbs(qRed(half) - 235) <= 2 && qAbs(qGreen(half) - 215) <= 2 && qAbs(qBlue(half) - 195) <= 2);
    }

    void tintOfNothingIsNull()
    {
        QVERIFY(tintIconForDarkTheme(QIcon(), QSize(16, 16)).isNull());
        QPixmap pm(8, 8);
        pm.fill(Qt::black);
        // A size with one zero side counts as empty even though the icon has a picture; the next
        // check shows that the same icon works at a real size.
        QVERIFY(tintIconForDarkTheme(QIcon(pm), QSize(0, 16)).isNull());
        QVERIFY(!tintIconForDarkTheme(QIcon(pm), QSize(16, 16)).isNull());
    }

    void darkPaletteDisabledRoles()
    {
        const QPalette dark = darkPalette();
        QCOMPARE(dark.color(QPalette::Disabled, QPalette::Base), QColor("#2b2b2b"));
        QCOMPARE(dark.color(QPalette::Active, QPalette::Base), QColor("#2e3133"));
        QCOMPARE(dark.color(QPalette::Disabled, QPalette::Text), QColor("#7a7e82"));
        // The light palette keeps Base white when disabled, where the dark one changes it.
        QCOMPARE(lightPalette().color(QPalette::Disabled, QPalette::Base), QColor("#ffffff"));
    }
};

TESSVAR_TEST(WidgetThemeTest)
#include "WidgetThemeTest.moc"
