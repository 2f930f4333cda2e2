#pragma once

#include <QAbstractButton>

#include "ModalAnswerer.h"

#include "app/MainWindow.h"
#include "details/TableDetailsController.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ExplorerFilterProxy.h"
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

// Reaches the window's private explorer members for the tests (MainWindow names it a friend).
class MainWindowTestAccess {
public:
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root) { return w.loadProjectOrDiagram(root); }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.loadDiagramItem(d); }
    static void rebuildProjectTree(MainWindow& w) { w.rebuildProjectTree(); }
    static void updateTreeCurrentMarkers(MainWindow& w) { w.updateTreeCurrentMarkers(); }
    static void setCurrent(MainWindow& w, ModelItem* m, DiagramItem* d)
    {
        w.sync()->setCurrentModel(m);
        w.sync()->setCurrentDiagram(d);
    }
    static ProjectTreeModel* treeModel(MainWindow& w) { return w.m_treeModel; }
    static ExplorerFilterProxy* filterProxy(MainWindow& w) { return w.m_filterProxy; }
    static QSet<QString> hiddenKinds(MainWindow& w) { return w.m_hiddenExplorerKinds; }
    static void showExplorerFilterPopup(MainWindow& w) { w.showExplorerFilterPopup(); }
    static bool& syncingSelection(MainWindow& w) { return w.m_syncingSelection; }
    static bool updatingTree(MainWindow& w) { return w.m_updatingTree; }
    static void onDialectChanged(MainWindow& w, const QString& text) { w.onDialectChanged(text); }

    static TableDetailsController* details(MainWindow& w) { return w.m_details; }
    static void selectExplorerItem(MainWindow& w, const QString& kind, const QString& id)
    {
        w.selectExplorerItem(kind, id);
    }
    static ModelItem* modelForTreeIndex(MainWindow& w, const QModelIndex& i) { return w.modelForTreeIndex(i); }
    static void updateTreeItemText(MainWindow& w, const QString& k, const QString& id, const QString& t)
    {
        w.updateTreeItemText(k, id, t);
    }
    static QStandardItem* findTreeItem(MainWindow& w, const QString& k, const QString& id)
    {
        return w.findTreeItem(k, id);
    }
    static void applyModelName(MainWindow& w, const QString& id, const QString& name) { w.applyModelName(id, name); }
    static QLineEdit* modelNameEdit(MainWindow& w) { return w.m_modelNameEdit; }
    static QLineEdit* diagramNameEdit(MainWindow& w) { return w.m_diagramNameEdit; }
    static QLineEdit* projectNameEdit(MainWindow& w) { return w.m_projectNameEdit; }

    static void removeExplorerSelection(MainWindow& w) { w.removeExplorerSelection(); }
    static void deleteSelection(MainWindow& w) { w.deleteSelection(); }
    static void showExplorerAddMenu(MainWindow& w) { w.showExplorerAddMenu(); }
    static void addExplorerTable(MainWindow& w, ModelItem* m) { w.addExplorerTable(m); }
    static void addExplorerView(MainWindow& w, ModelItem* m) { w.addExplorerView(m); }
    static void addExplorerModel(MainWindow& w) { w.addExplorerModel(); }
    static void addExplorerRelationship(MainWindow& w, ModelItem* m) { w.addExplorerRelationship(m); }
    static QString uniqueObjectName(MainWindow& w, ModelItem* m, const QString& p) { return w.uniqueObjectName(m, p); }
    static QString uniqueModelName(MainWindow& w) { return w.uniqueModelName(); }
    static void onExplorerDropRequested(MainWindow& w, const QByteArray& payload, QPointF at)
    {
        w.onExplorerDropRequested(payload, at);
    }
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
