// Widget themes: palette, style sheet, explorer tree palette, icon caches and the theme toggle.
#include "app/MainWindow.h"

#include "app/WidgetTheme.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QGraphicsItem>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// Dark reads the dark sheet and every other kind the light one. The ":/" prefix means Qt's
// built-in resources, so the path must match the resource file entry exactly. A failed open is not
// reported; the caller just gets an empty text.
QString readStyleSheet(ThemeKind kind)
{
    QFile file(kind == ThemeKind::Dark ? QStringLiteral(":/styles/resources/styles/app-dark.qss")
                                       : QStringLiteral(":/styles/resources/styles/app-light.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The about dialog keeps its own painted background: no styled background on it or inside it.
bool belongsToAboutDialog(const QWidget* w)
{
    // window() gives the nearest ancestor that is a window, or w itself, so widgets nested at any
    // depth in the dialog are found. inherits() compares class names as text: renaming the dialog
    // class would make this return false without a compile error.
    const QWidget* top = w->window();
    return w->inherits("AboutDialog") || (top && top->inherits("AboutDialog"));
}

} // namespace

void MainWindow::on_actionToggle_Theme_triggered()
{
    toggleTheme();
}

void MainWindow::onToggleThemeShortcut()
{
    toggleTheme();
}

void MainWindow::toggleTheme()
{
    // The new kind must be stored before adjustThemeColors runs, because that method reads it back
    // from the manager. Any kind other than Dark switches to Dark, so two calls starting from
    // Light give Dark and then Light.
    ThemeManager& tm = ThemeManager::instance();
    tm.setTheme(tm.kind() != ThemeKind::Dark ? ThemeKind::Dark : ThemeKind::Light);
    adjustThemeColors(tm);
}

void MainWindow::adjustThemeColors(ThemeManager& tm)
{
    const ThemeKind kind = tm.kind();
    // Read before the style sheet changes and set again after the re-polish and after the button
    // icons, so the toolbar ends with the size it had before.
    const QSize iconSize = ui->toolBar ? ui->toolBar->iconSize() : QSize(18, 18);

    QApplication::setPalette(kind == ThemeKind::Dark ? darkPalette() : lightPalette());
    // An unreadable sheet gives an empty text, which removes the application style sheet.
    qApp->setStyleSheet(readStyleSheet(kind));

    // The search is recursive and also returns the child widgets of dialogs parented to this
    // window, but not the window itself.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // With this attribute a plain QWidget paints the background the sheet gives it. It is only
        // set here and never cleared, so widgets that must not have it have to be excluded before
        // the call.
        if (!qobject_cast<QToolButton*>(w) && !qobject_cast<QToolBar*>(w) && !belongsToAboutDialog(w))
            w->setAttribute(Qt::WA_StyledBackground);
        // Unpolish followed by polish makes the style evaluate its rules for this widget again;
        // update() then schedules the repaint.
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
    // After the re-polish: the style sheet's unpolish puts back the palette a widget had at its last
    // polish, and its polish builds one from the sheet's colours alone, so the tree's own roles set
    // before it (Mid among them) would be lost.
    applyTableTheme(kind);

    if (ui->toolBar)
        ui->toolBar->setIconSize(iconSize);

    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* action : actions) {
        // An action missing from the caches yields a null icon and keeps the one it has, so
        // actions added after cacheActionIcons ran are not blanked.
        const QIcon icon = kind == ThemeKind::Dark ? m_actionIconsTinted.value(action)
                                                   : m_actionIconsPlain.value(action);
        if (!icon.isNull())
            action->setIcon(icon);
    }

    applyThemedToolButtonIcons(kind);
    if (ui->toolBar)
        ui->toolBar->setIconSize(iconSize);

    if (m_scene) {
        // This repaints the whole scene rectangle. Items the loop below does not name, such as
        // edges, get no call of their own and depend on it.
        m_scene->update(m_scene->sceneRect());
        const QList<QGraphicsItem*> items = m_scene->items(Qt::DescendingOrder);
        for (QGraphicsItem* item : items) {
            // The type is tested first because static_cast checks nothing at run time.
            if (item->type() == EntityItem::Type)
                static_cast<EntityItem*>(item)->refreshColors();
            else if (item->type() == TextItem::Type || item->type() == GroupItem::Type)
                item->update();
        }
    }

    if (ui->dockWidgetExplorer) {
        ui->dockWidgetExplorer->update();
        if (QWidget* inner = ui->dockWidgetExplorer->widget())
            inner->update();
    }
    if (ui->treeViewProject) {
        // Item views draw their rows on the viewport, a separate widget, so updating the tree
        // alone would not redraw them.
        ui->treeViewProject->viewport()->update();
        ui->treeViewProject->update();
        syncTreeSelectionFromScene();
    }
    ui->view->viewport()->update();
    ui->view->update();
}

void MainWindow::applyTableTheme(ThemeKind kind)
{
    QTreeView* tree = ui->treeViewProject;
    if (!tree)
        return;
    const bool light = kind == ThemeKind::Light;
    // One row holds a palette role with its colour for each theme, so both themes always cover the
    // same roles.
    struct RoleColor {
        QPalette::ColorRole role;
        QRgb light;
        QRgb dark;
    };
    static const RoleColor roles[] = {
        {QPalette::Base, 0xffffff, 0x313335},          {QPalette::AlternateBase, 0xf0f0f0, 0x26282a},
        {QPalette::Text, 0x1e1e1e, 0xa9b7c6},          {QPalette::WindowText, 0x1e1e1e, 0xa9b7c6},
        {QPalette::ButtonText, 0x1e1e1e, 0xa9b7c6},    {QPalette::Mid, 0x5a5a5a, 0xa9b7c6},
        {QPalette::Highlight, 0x0078d4, 0x4b6eaf},     {QPalette::HighlightedText, 0xffffff, 0xffffff},
    };
    // Roles not in the table are not set here and come from the application palette, which
    // adjustThemeColors has already switched.
    QPalette palette;
    // The table's values carry no alpha, but QColor built from a QRgb ignores that byte and is
    // opaque: dark Base 0x313335 becomes red 49, green 51, blue 53. QPalette::All covers the
    // active, inactive and disabled groups, so the tree keeps its colours when the window loses
    // focus.
    for (const RoleColor& rc : roles)
        palette.setBrush(QPalette::All, rc.role, QBrush(QColor(light ? rc.light : rc.dark)));
    tree->setPalette(palette);
    tree->viewport()->setPalette(palette);
    tree->viewport()->setAutoFillBackground(true);
    tree->setAutoFillBackground(true);
    tree->update();
    tree->viewport()->update();
}

void MainWindow::cacheActionIcons()
{
    const QSize size = ui->toolBar ? ui->toolBar->iconSize() : QSize(18, 18);
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* action : actions) {
        if (!action || action->icon().isNull())
            continue;
        // The first icon seen is kept. On a later call the action may already show its tinted
        // icon, which must not be stored as the plain one.
        if (!m_actionIconsPlain.contains(action))
            m_actionIconsPlain.insert(action, action->icon());
        if (!m_actionIconsTinted.contains(action))
            m_actionIconsTinted.insert(action, tintIconForDarkTheme(action->icon(), size));
        // A dead action's entry would be given to a new object at the same address.
        connect(action, &QObject::destroyed, this, [this, action] {
            m_actionIconsPlain.remove(action);
            m_actionIconsTinted.remove(action);
        });
    }
}

void MainWindow::ensureToolButtonIconCache()
{
    // Runs on every theme change, so buttons created since the last one are picked up before icons
    // are swapped.
    const QList<QToolButton*> buttons = findChildren<QToolButton*>();
    for (QToolButton* button : buttons) {
        // A button with a default action takes its icon from that action, which the action loop in
        // adjustThemeColors already handles.
        if (!button || button->icon().isNull() || button->defaultAction())
            continue;
        // Skipping known buttons protects the plain icon from being replaced by a tinted one and
        // also keeps the destroyed handler from being connected twice.
        if (m_toolButtonIconsPlain.contains(button))
            continue;
        m_toolButtonIconsPlain.insert(button, button->icon());
        QSize size = button->iconSize();
        // One bad side replaces both: 24 by 0 becomes 16 by 16, not 24 by 16.
        if (size.width() < 1 || size.height() < 1)
            size = QSize(16, 16);
        m_toolButtonIconsTinted.insert(button, tintIconForDarkTheme(button->icon(), size));
        // A button of a dialog that closed must not be set on the next toggle.
        connect(button, &QObject::destroyed, this, [this, button] {
            m_toolButtonIconsPlain.remove(button);
            m_toolButtonIconsTinted.remove(button);
        });
    }
}

void MainWindow::applyThemedToolButtonIcons(ThemeKind kind)
{
    ensureToolButtonIconCache();
    // The walk follows the plain cache. Both caches are filled and emptied together, so each key
    // here also has a tinted entry.
    for (auto it = m_toolButtonIconsPlain.cbegin(); it != m_toolButtonIconsPlain.cend(); ++it) {
        QToolButton* button = it.key();
        if (!button)
            continue;
        const QIcon icon = kind != ThemeKind::Light ? m_toolButtonIconsTinted.value(button) : it.value();
        if (!icon.isNull())
            button->setIcon(icon);
    }
}
