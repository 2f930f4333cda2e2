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
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStandardItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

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

// Deletes the diagram selection as the Delete key does: through the window's shortcut action.
inline void pressDelete(MainWindow& w)
{
    const QList<QAction*> actions = w.actions();
    for (QAction* action : actions) {
        if (action->shortcut() == QKeySequence(QKeySequence::Delete)) {
            action->trigger();
            return;
        }
    }
    QFAIL("the window has no Delete action");
}

// Shows the model and diagram as current, as opening them does.
inline void setCurrent(MainWindow& w, ModelItem* model, DiagramItem* diagram)
{
    w.sync()->setCurrentModel(model);
    w.sync()->setCurrentDiagram(diagram);
}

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
