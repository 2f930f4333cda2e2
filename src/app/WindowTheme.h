#pragma once

#include "diagram/style/ThemeManager.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>

class ERScene;
class ERView;
class QAction;
class QDockWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

// The light and dark themes of the window's widgets: the application palette and style sheet, the
// explorer tree's palette, and the plain and tinted icons of the actions and tool buttons.
class WindowTheme : public QObject {
    Q_OBJECT

public:
    // The widgets the theme redraws besides every child of `window`.
    struct Widgets {
        QToolBar* toolBar = nullptr;
        ERView* view = nullptr;
        QDockWidget* explorerDock = nullptr;
        QTreeView* explorerTree = nullptr;
    };

    WindowTheme(QWidget* window, const Widgets& widgets, ERScene* scene);

    // The other theme, everywhere.
    void toggleTheme();
    void adjustThemeColors(ThemeManager& tm);
    void applyTableTheme(ThemeKind kind);
    // Remembers the plain icon and its dark tint of every action that has an icon.
    void cacheActionIcons();
    void ensureToolButtonIconCache();
    void applyThemedToolButtonIcons(ThemeKind kind);

    const QHash<QAction*, QIcon>& actionIconsPlain() const { return m_actionIconsPlain; }
    const QHash<QToolButton*, QIcon>& toolButtonIconsPlain() const { return m_toolButtonIconsPlain; }

signals:
    // The tree was redrawn: the explorer shows the scene's selection again.
    void treeSelectionRefreshRequested();

private:
    QWidget* m_window;
    Widgets m_widgets;
    QPointer<ERScene> m_scene;
    QHash<QAction*, QIcon> m_actionIconsPlain;
    QHash<QAction*, QIcon> m_actionIconsTinted;
    QHash<QToolButton*, QIcon> m_toolButtonIconsPlain;
    QHash<QToolButton*, QIcon> m_toolButtonIconsTinted;
};
