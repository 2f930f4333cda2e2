#pragma once

#include <QAbstractButton>

#include "ModalAnswerer.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "details/TableDetailsController.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectExplorer.h"
#include "explorer/ProjectTreeModel.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "sync/ProjectSync.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

// Reaches the window's private members for the tests (MainWindow names it a friend); the explorer's own
// members are reached through MainWindow::explorer().
class MainWindowTestAccess {
public:
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root)
    {
        return w.files()->loadProjectOrDiagram(root);
    }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.loadDiagramItem(d); }
    static void setCurrent(MainWindow& w, ModelItem* m, DiagramItem* d)
    {
        w.sync()->setCurrentModel(m);
        w.sync()->setCurrentDiagram(d);
    }
    static void onDialectChanged(MainWindow& w, const QString& text) { w.onDialectChanged(text); }
    static TableDetailsController* details(MainWindow& w) { return w.m_details; }
    static QLineEdit* modelNameEdit(MainWindow& w) { return w.m_modelNameEdit; }
    static QLineEdit* diagramNameEdit(MainWindow& w) { return w.m_diagramNameEdit; }
    static QLineEdit* projectNameEdit(MainWindow& w) { return w.m_projectNameEdit; }
    static void deleteSelection(MainWindow& w) { w.deleteSelection(); }
};

namespace explorer_test {

inline QTreeView* treeView(MainWindow& w)
{
    return w.findChild<QTreeView*>(QStringLiteral("treeViewProject"));
}

inline QLineEdit* searchBox(MainWindow& w)
{
    return w.findChild<QLineEdit*>(QStringLiteral("lineEditSearch"));
}

inline QToolButton* filterButton(MainWindow& w)
{
    return w.findChild<QToolButton*>(QStringLiteral("toolButtonFilter"));
}

inline QJsonObject jsonObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// The source item of the first row (depth first) with that kind and id; null when none.
inline QStandardItem* findItem(QStandardItem* parent, const QString& kind, const QString& id)
{
    for (int row = 0; parent && row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row);
        if (child->data(KindRole).toString() == kind && child->data(IdRole).toString() == id)
            return child;
        if (QStandardItem* found = findItem(child, kind, id))
            return found;
    }
    return nullptr;
}

using tessvar_test::answerNextModal;

// Every test ends with no window left open (a leftover would hide a modal nobody answered).
inline bool noTopLevelWindowsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->isWindow() && w->isVisible() && !w->inherits("QMenu"))
            return false;
    }
    return true;
}

} // namespace explorer_test
