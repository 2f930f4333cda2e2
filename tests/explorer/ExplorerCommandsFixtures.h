/*
 * Builds a small two-model project in memory, opens it in a main window and lets tests answer
 * modal boxes, select tree rows and read back what a diagram has stored. The document describes
 * the models and the diagram scenes separately and links them by ids. A test loads it, selects
 * something, arms an answer and only then triggers the command, because the command waits inside
 * its box. The readers of stored ids look at a diagram's saved JSON and not at the canvas, so they
 * also work for diagrams that are not shown.
 */
#pragma once

#include "DiagramSyncFixtures.h"

#include <QMessageBox>
#include <QPushButton>

namespace explorer_test {

// Clicks the button with that text (or standard button text such as "&Yes") on the next modal box and
// keeps its text; an empty button text closes the box with Escape.
inline void answerBox(const QString& buttonText, std::shared_ptr<QString> seenText = nullptr)
{
    // This only arms the answer, so it has to be called before the action that opens the box. The
    // shared pointer is captured by value, which keeps the text alive until the callback has run.
    answerNextModal([buttonText, seenText](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal of another type is closed so that the code waiting for it can go on. seenText
        // stays unwritten then, so a test comparing the question sees its initial empty string.
        if (!box) {
            modal->close();
            return;
        }
        if (seenText)
            *seenText = box->text();
        if (buttonText.isEmpty()) {
            box->reject();
            return;
        }
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) {
            // The mnemonic sign is removed from a copy of the label: a button "&Yes" is compared
            // as "Yes", which is the form the tests pass.
            if (b->text().remove('&') == buttonText) {
                b->click();
                return;
            }
        }
        // Without a matching button the box is still rejected after the warning. Leaving it open
        // would keep the caller waiting inside it.
        qWarning("answerBox: no button %s", qPrintable(buttonText));
        box->reject();
    });
}

// Runs `call` and reports whether it opened a modal box (which is then closed).
inline bool opensModal(const std::function<void()>& call)
{
    // The flag is shared with the callback by value, so it stays valid even if the callback runs
    // after this function has returned.
    auto asked = std::make_shared<bool>(false);
    QObject guard;
    answerNextModal(
        [asked](QWidget* modal) {
            *asked = true;
            modal->close();
        },
        10000, &guard);
    call();
    // Work that the call only queued gets its turn here, before the flag is read.
    QCoreApplication::processEvents();
    return *asked;
}

inline QJsonObject fkAttribute(const QString& name, const QString& columnId, const QString& edgeId)
{
    // The edge id is what ties this row to a relationship line: stripping edge R from a diagram
    // also drops the rows whose fkEdgeId is R. The data type is fixed to BIGINT.
    QJsonObject a = storedAttribute(name, "BIGINT", columnId);
    a.insert("isForeignKey", true);
    a.insert("fkEdgeId", edgeId);
    return a;
}

inline QJsonObject edgeJson(const QString& id, const QString& from, const QString& to, int start = 0, int end = 1)
{
    // The id has to equal the relationship's id in the model, as with R and RU, because removals
    // look for both under the same id.
    return QJsonObject{{"id", id}, {"from", from}, {"to", to}, {"startCard", start}, {"endCard", end}};
}

// Model "Main" (M1) with parent P {id}, child C {id, p_id} and relationship R (P -> C, foreign key fkC)
// on diagrams A (current) and B, P alone on D; model "Other" (M2) with tables U and W joined by RU on X.
inline QJsonObject commandsFixtureDocument()
{
    // The ids in this text are repeated in the scenes built below: tables as entity ids, columns
    // as column ids, relationships as edge ids. Changing one here without the other breaks the
    // link between model and diagram.
    const QByteArray data = R"({
      "id": "P0", "name": "Commands",
      "models": [
        {"id": "M1", "name": "Main", "dialect": "PostgreSQL",
         "tables": [
           {"id": "P", "name": "parent",
            "columns": [{"id": "p_id", "name": "id", "dataType": "BIGINT", "nullable": false}],
            "constraints": [{"id": "pkP", "name": "pk_parent", "type": "primaryKey", "columns": ["p_id"]}]},
           {"id": "C", "name": "child",
            "columns": [{"id": "c_id", "name": "id", "dataType": "BIGINT", "nullable": false},
                        {"id": "c_pid", "name": "parent_id", "dataType": "BIGINT"}],
            "constraints": [{"id": "pkC", "name": "pk_child", "type": "primaryKey", "columns": ["c_id"]},
                            {"id": "fkC", "name": "fk_parent_child", "type": "foreignKey", "columns": ["c_pid"],
                             "referencedTableId": "P", "referencedColumns": ["p_id"]}]}],
         "relationships": [{"id": "R", "name": "parent_child", "fromTableId": "P", "toTableId": "C",
                            "constraintId": "fkC"}],
         "diagrams": [{"id": "A", "name": "A", "modelId": "M1"}, {"id": "B", "name": "B", "modelId": "M1"},
                      {"id": "D", "name": "D", "modelId": "M1"}]},
        {"id": "M2", "name": "Other", "dialect": "MySQL",
         "tables": [{"id": "U", "name": "u", "columns": [{"id": "u_id", "name": "id", "dataType": "INT"}],
                     "constraints": [{"id": "pkU", "name": "pk_u", "type": "primaryKey", "columns": ["u_id"]}]},
                    {"id": "W", "name": "w", "columns": [{"id": "w_id", "name": "id", "dataType": "INT"},
                                                          {"id": "w_uid", "name": "u_id", "dataType": "INT"}],
                     "constraints": [{"id": "fkW", "name": "fk_u_w", "type": "foreignKey", "columns": ["w_uid"],
                                      "referencedTableId": "U", "referencedColumns": ["u_id"]}]}],
         "relationships": [{"id": "RU", "name": "u_w", "fromTableId": "U", "toTableId": "W", "constraintId": "fkW"}],
         "diagrams": [{"id": "X", "name": "X", "modelId": "M2"}]}
      ]})";
    const auto parent = [](double x) {
        return storedEntity("P", "parent", QJsonArray{storedAttribute("id", "BIGINT", "p_id", true)}, {}, x);
    };
    // One child value serves both A and B, so its stored rows start out identical there and a
    // later difference comes from the command under test.
    const QJsonObject child = storedEntity("C", "child", QJsonArray{storedAttribute("id", "BIGINT", "c_id", true),
                                                                    fkAttribute("parent_id", "c_pid", "R")},
                                           {}, 300);
    QJsonObject a = diagramJson(QJsonArray{parent(0), child}, QJsonArray{edgeJson("R", "P", "C")});
    // The id pairs this scene with the entry of the same id in the model's diagram list. It is
    // added afterwards because diagramJson is given only entities and edges.
    a.insert("id", "A");
    // B stores R with the cards 2 and 3 instead of the defaults 0 and 1, so the two copies of the
    // edge can be told apart.
    QJsonObject b = diagramJson(QJsonArray{parent(0), child}, QJsonArray{edgeJson("R", "P", "C", 2, 3)});
    b.insert("id", "B");
    QJsonObject d = diagramJson(QJsonArray{parent(50)});
    d.insert("id", "D");
    QJsonObject x = diagramJson(
        QJsonArray{storedEntity("U", "u", QJsonArray{storedAttribute("id", "INT", "u_id", true)}),
                   storedEntity("W", "w", QJsonArray{storedAttribute("id", "INT", "w_id"), fkAttribute("u_id", "w_uid", "RU")},
                                {}, 300)},
        QJsonArray{edgeJson("RU", "U", "W")});
    x.insert("id", "X");
    return QJsonObject{{"version", "2.0"}, {"type", "vorta-project"}, {"data", jsonObject(data)},
                       {"diagrams", QJsonArray{a, b, d, x}}};
}

inline bool loadCommandsFixture(MainWindow& w)
{
    // The order matters: the project must be loaded before diagram A can be found in it, and A is
    // opened before the tree is rebuilt. Any failing step returns false, which makes the QVERIFY
    // in a test's init fail.
    if (!w.files()->loadProjectOrDiagram(commandsFixtureDocument()))
        return false;
    DiagramItem* a = w.project()->findDiagram(QStringLiteral("A"));
    if (!a || !w.files()->loadDiagramItem(a))
        return false;
    w.explorer()->rebuildProjectTree();
    return w.currentDiagram() == a;
}

inline QStringList storedEdgeIds(const DiagramItem* d)
{
    // A missing "edges" key reads as an empty array, so the result is an empty list and not an
    // error. The ids keep their stored order; the diagram pointer must not be null.
    QStringList ids;
    for (const QJsonValue& e : d->sceneData().value("edges").toArray())
        ids.append(e.toObject().value("id").toString());
    return ids;
}

inline QStringList storedEntityIds(const DiagramItem* d)
{
    QStringList ids;
    for (const QJsonValue& e : d->sceneData().value("entities").toArray())
        ids.append(e.toObject().value("id").toString());
    return ids;
}

// Selects the tree rows of these "kind:id" keys (through the proxy), replacing the selection.
inline void selectTreeRows(MainWindow& w, const QStringList& keys)
{
    ProjectTreeModel* model = w.explorer()->treeModel();
    ExplorerFilterProxy* proxy = w.explorer()->filterProxy();
    QItemSelection selection;
    for (const QString& key : keys) {
        // The key is split at its first colon: "table:P" gives kind "table" and id "P", while
        // "tables:" gives a folder kind with an empty id. A key without a tree item is skipped
        // silently, so a misspelt one just selects nothing.
        QStandardItem* item = findItem(model->invisibleRootItem(), key.section(':', 0, 0), key.section(':', 1));
        if (!item)
            continue;
        // The item belongs to the source model but the view shows the proxy, so its index has to
        // be mapped before the view's selection model can use it.
        const QModelIndex index = proxy->mapFromSource(item->index());
        selection.select(index, index);
    }
    // All rows are applied in one call. Selecting them one by one with ClearAndSelect would leave
    // only the last one selected.
    treeView(w)->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace explorer_test
