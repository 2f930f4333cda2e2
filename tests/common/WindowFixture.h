/*
 * Builds a main window for a test and forwards calls to the objects behind its commands, so that a
 * suite needs only a MainWindow reference. A test first calls build, checks the pointer, and
 * passes the window to the other functions. Those hold no state: each fetches the collaborator
 * anew from the window and returns what it answers, so effects stay in that window.
 */
#pragma once

// The main window as the suites build it, and the reach of the tests into the collaborators that carry
// its commands (all through their public API).

#include "app/CanvasTools.h"
#include "app/DatabaseImportCommand.h"
#include "app/ExchangeCommands.h"
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "app/StyleCommands.h"
#include "app/WindowStatusBar.h"
#include "app/WindowTheme.h"
#include "ui_MainWindow.h"

#include <QJsonObject>
#include <QSize>
#include <QtTest>

#include <memory>

class WindowFixture {
public:
    // A new window of `size` (the form's own size when invalid), shown and exposed when `shown`.
    static std::unique_ptr<MainWindow> build(QSize size = QSize(), bool shown = false)
    {
        // The caller owns the window; it must outlive the raw pointers and references obtained
        // through the functions below.
        auto window = std::make_unique<MainWindow>();
        // A default QSize is -1 by -1 and therefore invalid, which skips the resize. QSize(0, 0)
        // counts as valid and would be applied.
        if (size.isValid())
            window->resize(size);
        if (shown) {
            window->show();
            // The wait runs the event loop until the window system exposes the window or the wait
            // times out. On a timeout the window is destroyed here and the caller gets null, so a
            // test asking for a shown window must check the result before using it.
            if (!QTest::qWaitForWindowExposed(window.get()))
                return nullptr;
        }
        return window;
    }

    // Project commands.
    static void newProject(MainWindow& w) { w.files()->newProject(); }
    static void newModel(MainWindow& w) { w.files()->newModel(); }
    static void newDiagram(MainWindow& w) { w.files()->newDiagram(); }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.files()->loadDiagramItem(d); }
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root)
    {
        return w.files()->loadProjectOrDiagram(root);
    }
    static QComboBox* dialectCombo(MainWindow& w) { return w.form()->comboBoxDatabase; }

    // Status bar.
    static void setFilePathDisplay(MainWindow& w, const QString& path)
    {
        w.statusControls()->setFilePathDisplay(path);
    }
    static QFrame* filenameFrame(MainWindow& w) { return w.statusControls()->filenameFrame(); }

    // Theme.
    static void toggleTheme(MainWindow& w) { w.theme()->toggleTheme(); }
    static const QHash<QAction*, QIcon>& actionIconsPlain(MainWindow& w)
    {
        return w.theme()->actionIconsPlain();
    }
    static const QHash<QToolButton*, QIcon>& toolButtonIconsPlain(MainWindow& w)
    {
        return w.theme()->toolButtonIconsPlain();
    }
    static void applyThemedToolButtonIcons(MainWindow& w, ThemeKind kind)
    {
        w.theme()->applyThemedToolButtonIcons(kind);
    }

    // Canvas tools and style commands.
    static EntityItem* relationshipSource(MainWindow& w) { return w.tools()->relationshipSource(); }
    static QGraphicsPathItem* rubberBand(MainWindow& w) { return w.tools()->rubberBand(); }
    static const DualThemeColorScheme& entityColorScheme(MainWindow& w)
    {
        return w.styles()->entityColorScheme();
    }
    // The target comes as an int, which a test table can hold without registering the enum. The
    // cast checks no range, so the caller must pass the value of an ApplyTarget enumerator.
    static void applyColors(MainWindow& w, const DualThemeColorScheme& s, int target, bool forNew)
    {
        w.styles()->applyColors(s, ApplyTarget(target), forNew);
    }
    static void applyText(MainWindow& w, const TextItemStyle& s, int target, bool forNew)
    {
        w.styles()->applyTextStyle(s, ApplyTarget(target), forNew);
    }
    static void applyGroup(MainWindow& w, const GroupItemStyle& s, int target, bool forNew)
    {
        w.styles()->applyGroupStyle(s, ApplyTarget(target), forNew);
    }
    static void showNotImplemented(MainWindow& w, const QString& f) { w.showNotImplemented(f); }

    // Imports.
    static bool importImageFile(MainWindow& w, const QString& path)
    {
        return w.exchange()->importImageFile(path);
    }
    static void importDatabase(MainWindow& w) { w.databaseImport()->run(); }
    static SchemaImporter* importer(MainWindow& w) { return w.databaseImport()->importer(); }
    static QProgressDialog* progress(MainWindow& w) { return w.databaseImport()->progress(); }
};
