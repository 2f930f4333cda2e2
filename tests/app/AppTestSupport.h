#pragma once

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;

// Reaches the window's private members and slots for the tests (MainWindow names it a friend).
class MainWindowTestAccess {
public:
    static void toggleTheme(MainWindow& w) { w.on_actionToggle_Theme_triggered(); }
    static void newProject(MainWindow& w) { w.on_action_New_triggered(); }
    static void newModel(MainWindow& w) { w.on_action_New_Model_triggered(); }
    static void newDiagram(MainWindow& w) { w.on_action_New_Diagram_triggered(); }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.loadDiagramItem(d); }
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root) { return w.loadProjectOrDiagram(root); }
    static void setFilePathDisplay(MainWindow& w, const QString& path) { w.setFilePathDisplay(path); }
    static QFrame* filenameFrame(MainWindow& w) { return w.m_filenameFrame; }
    static QComboBox* dialectCombo(MainWindow& w) { return w.m_dialectCombo; }
    static const QHash<QAction*, QIcon>& actionIconsPlain(MainWindow& w) { return w.m_actionIconsPlain; }
    static const QHash<QToolButton*, QIcon>& toolButtonIconsPlain(MainWindow& w) { return w.m_toolButtonIconsPlain; }
    static void applyThemedToolButtonIcons(MainWindow& w, ThemeKind kind) { w.applyThemedToolButtonIcons(kind); }
};

// Every test ends with no window left open (a leftover would hide a modal that nobody answered).
inline bool noTopLevelWidgetsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->isWindow() && !w->inherits("QMenu"))
            return false;
    }
    return true;
}
