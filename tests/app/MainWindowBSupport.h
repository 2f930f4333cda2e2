/*
 * Lets the window tests call slots and read members of the main window that are not open to them,
 * and adds helpers for looking through a scene and for driving the event loop. The access class
 * only forwards to the window it is given and keeps no state of its own. Tests wait with waitUntil
 * for work that finishes later and call flushDeletes between test functions.
 */
#pragma once

#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "dialogs/ColorsDialog.h"
#include "dialogs/GroupItemStyleDialog.h"
#include "dialogs/TextItemStyleDialog.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QGraphicsItem>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

// Reaches the members of the tool modes, style commands, exports and Auto layout for the tests.
class MainWindowBTestAccess {
public:
    static EntityItem* relationshipSource(MainWindow& w) { return w.m_relationshipSource; }
    // Hands out the window's own pointer; the screenshots test takes a non-null value as proof
    // that a relationship is being drawn.
    static QGraphicsPathItem* rubberBand(MainWindow& w) { return w.m_rubberBand; }
    static const DualThemeColorScheme& entityColorScheme(MainWindow& w) { return w.m_entityColorScheme; }
    static void newProject(MainWindow& w) { w.on_action_New_triggered(); }
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root) { return w.loadProjectOrDiagram(root); }
    static void newDiagram(MainWindow& w) { w.on_action_New_Diagram_triggered(); }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.loadDiagramItem(d); }
    static void toggleTheme(MainWindow& w) { w.on_actionToggle_Theme_triggered(); }
    static void applyColors(MainWindow& w, const DualThemeColorScheme& s, int target, bool forNew)
    {
        // The int is cast straight to ApplyTarget, so callers must pass the value of one of its
        // enumerators. The text and group variants below follow the same rule.
        w.onColorsApplyRequested(s, ApplyTarget(target), forNew);
    }
    static void applyText(MainWindow& w, const TextItemStyle& s, int target, bool forNew)
    {
        w.onTextStyleApplyRequested(s, ApplyTarget(target), forNew);
    }
    static void applyGroup(MainWindow& w, const GroupItemStyle& s, int target, bool forNew)
    {
        w.onGroupStyleApplyRequested(s, ApplyTarget(target), forNew);
    }
    static void showNotImplemented(MainWindow& w, const QString& f) { w.showNotImplemented(f); }
};

namespace mainb_test {

using ModalAnswerer = tessvar_test::ModalAnswerer;

// Returns the entities from the bottom of the stack to the top, which says nothing about their
// position; callers that need a layout order sort the list themselves. The exact type match is
// what makes the static_cast valid.
inline QList<EntityItem*> entitiesOf(QGraphicsScene* scene)
{
    QList<EntityItem*> out;
    const QList<QGraphicsItem*> all = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : all) {
        if (item->type() == EntityItem::Type)
            out << static_cast<EntityItem*>(item);
    }
    return out;
}

inline int countOfType(QGraphicsScene* scene, int type)
{
    int n = 0;
    const QList<QGraphicsItem*> all = scene->items();
    for (const QGraphicsItem* item : all)
        n += item->type() == type ? 1 : 0;
    return n;
}

// Runs the event loop until `done` or a generous limit; the loop also serves the deferred tasks.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    // The condition is tested before any waiting, so one that already holds returns at once. The
    // result is false when the time runs out.
    return QTest::qWaitFor(done, ms);
}

// Deletes what deleteLater queued, so that the next test starts clean.
inline void flushDeletes()
{
    // processEvents does not deliver deferred deletions by itself, so they are sent explicitly,
    // for all receivers. The second call then handles events that the destructors left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace mainb_test
