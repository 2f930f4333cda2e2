#pragma once

// The panel inside a real MainWindow: a project whose table T is on the current diagram A and in the
// stored diagram B, opened the way the window opens a project file.

#include "DetailsTestSupport.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "explorer/ProjectExplorer.h"
#include "model/DiagramItem.h"
#include "sync/ProjectSync.h"
#include "ui_MainWindow.h"

#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeView>

namespace detailstest {

// The properties panel inside the window, and its form.
inline TablePropertiesPanel* propertiesPanel(MainWindow& w)
{
    return w.form()->propertiesPanel;
}

inline Ui::TablePropertiesPanel* panelForm(MainWindow& w)
{
    return propertiesPanel(w)->form();
}

inline QJsonObject storedAttribute(const QString& name, const QString& type, const QString& columnId, bool pk = false)
{
    return QJsonObject{{"name", name},          {"type", type},           {"isPrimaryKey", pk},
                       {"isUniqueKey", false}, {"isForeignKey", false}, {"columnId", columnId}};
}

inline QJsonObject storedEntity(const QString& id, const QString& title, const QJsonArray& attributes, double x)
{
    return QJsonObject{{"id", id},       {"x", x},           {"y", 0},
                       {"title", title}, {"perspective", "full"}, {"attributes", attributes}};
}

inline QJsonObject diagramJson(const QJsonArray& entities, const QString& id)
{
    return QJsonObject{{"version", "1.0"},   {"type", "er-diagram"},          {"entities", entities},
                       {"edges", QJsonArray()}, {"annotations", QJsonArray()}, {"dialect", "PostgreSQL"},
                       {"id", id}};
}

// Model "Main" (PostgreSQL): T {id key, name, email} on diagrams A and B, O {id key} on A only.
inline QJsonObject windowFixtureDocument()
{
    const QByteArray data = R"({
      "id": "P", "name": "Panel",
      "models": [
        {"id": "M1", "name": "Main", "dialect": "PostgreSQL",
         "tables": [
           {"id": "T", "name": "T",
            "columns": [{"id": "c_id", "name": "id", "dataType": "BIGINT", "nullable": false},
                        {"id": "c_name", "name": "name", "dataType": "TEXT"},
                        {"id": "c_email", "name": "email", "dataType": "TEXT"}],
            "constraints": [{"id": "pk_T", "name": "pk_T", "type": "primaryKey", "columns": ["c_id"]}]},
           {"id": "O", "name": "O",
            "columns": [{"id": "o_id", "name": "id", "dataType": "BIGINT", "nullable": false}],
            "constraints": [{"id": "pk_O", "name": "pk_O", "type": "primaryKey", "columns": ["o_id"]}]}],
         "diagrams": [{"id": "A", "name": "A", "modelId": "M1"}, {"id": "B", "name": "B", "modelId": "M1"}]}
      ]})";
    const QJsonArray tRows{storedAttribute("id", "BIGINT", "c_id", true), storedAttribute("name", "TEXT", "c_name"),
                           storedAttribute("email", "TEXT", "c_email")};
    const QJsonObject a = diagramJson(
        QJsonArray{storedEntity("T", "T", tRows, 0),
                   storedEntity("O", "O", QJsonArray{storedAttribute("id", "BIGINT", "o_id", true)}, 400)},
        "A");
    const QJsonObject b = diagramJson(QJsonArray{storedEntity("T", "T", tRows, 0)}, "B");
    return QJsonObject{{"version", "2.0"},
                       {"type", "vorta-project"},
                       {"data", QJsonDocument::fromJson(data).object()},
                       {"diagrams", QJsonArray{a, b}}};
}

inline EntityItem* entityOnScene(MainWindow& w, const QString& id)
{
    const QList<QGraphicsItem*> items = w.scene()->items();
    for (QGraphicsItem* item : items) {
        if (item->type() == EntityItem::Type) {
            auto* entity = static_cast<EntityItem*>(item);
            if (entity->id() == id)
                return entity;
        }
    }
    return nullptr;
}

// "name|type|columnId" per stored attribute of the entity with that id.
inline QStringList storedRows(const DiagramItem* diagram, const QString& entityId)
{
    QStringList rows;
    const QJsonArray entities = diagram->sceneData().value("entities").toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        if (entity.value("id").toString() != entityId)
            continue;
        const QJsonArray attributes = entity.value("attributes").toArray();
        for (const QJsonValue& a : attributes) {
            const QJsonObject o = a.toObject();
            rows << QStringLiteral("%1|%2|%3").arg(o.value("name").toString(), o.value("type").toString(),
                                                   o.value("columnId").toString());
        }
    }
    return rows;
}

inline QStringList entityRows(const EntityItem* entity)
{
    QStringList rows;
    for (int i = 0; i < entity->attributeCount(); ++i)
        rows << entity->attributeName(i) + QLatin1Char('|') + entity->attributeType(i);
    return rows;
}

// Opens the fixture in the window and selects T's entity on diagram A, which binds the panel.
inline bool openWindowFixture(MainWindow& w)
{
    if (!w.files()->loadProjectOrDiagram(windowFixtureDocument()))
        return false;
    DiagramItem* a = w.project()->findDiagram(QStringLiteral("A"));
    if (!a || !w.files()->loadDiagramItem(a))
        return false;
    EntityItem* t = entityOnScene(w, QStringLiteral("T"));
    if (!t)
        return false;
    w.scene()->clearSelection();
    t->setSelected(true);
    return w.details()->table() != nullptr;
}

// Selects the explorer row of that id (the tree rebuilt first), which binds the panel when no entity is
// current; false when the tree has no such row.
inline bool selectInExplorer(MainWindow& w, const QString& id)
{
    w.explorer()->rebuildProjectTree();
    QTreeView* tree = w.explorer()->treeView();
    QAbstractItemModel* model = tree->model();
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            if (index.data(Qt::UserRole + 1).toString() == id) {
                // As a click does it: the current row first, then the selection.
                tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
            pending.append(index);
        }
    }
    return false;
}

// Starts editing a cell with a double click (in the window, F2 is the canvas's edit shortcut), replaces its
// text by typing (or picks it from a list that takes no free text) and presses Return.
inline void typeIntoCell(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    // A popup menu that just closed may have left the window inactive.
    view->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view->window()));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    view->setCurrentIndex(index);
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    auto* choice = qobject_cast<QComboBox*>(editor);
    if (choice && !choice->isEditable()) {
        // A pick from the list, as the user makes it in the popup.
        const int found = choice->findText(text);
        QVERIFY2(found >= 0, qPrintable(text));
        choice->setCurrentIndex(found);
    } else {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    const QPointer<QWidget> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor from a queued call.
    QTRY_VERIFY(!open || !open->isVisible());
}

} // namespace detailstest
