#pragma once

#include "ExplorerTestSupport.h"

#include <QByteArray>
#include <QJsonArray>

namespace explorer_test {

// A project of three models: "Sales" (PostgreSQL) with two tables, a view, an unnamed relationship,
// sequence, mapping and document and the diagrams "Main" and an unnamed one; an unnamed model with the
// dialect MySQL and empty folders; "Archive" without dialect.
inline QJsonObject fixtureProject(const QString& projectName = QStringLiteral("Fixture"))
{
    const QByteArray data = R"({
      "id": "P", "name": "@NAME@",
      "models": [
        {"id": "M1", "name": "Sales", "dialect": "PostgreSQL",
         "tables": [{"id": "T1", "name": "customer"}, {"id": "T2", "name": "order"}],
         "views": [{"id": "V1", "name": "v_orders"}],
         "relationships": [{"id": "R1", "name": "", "fromTableId": "T1", "toTableId": "T2"}],
         "sequences": [{"id": "S1", "name": ""}],
         "diagrams": [{"id": "D1", "name": "Main", "modelId": "M1"}, {"id": "D2", "name": "", "modelId": "M1"}],
         "mappings": [{"id": "MP1", "name": ""}],
         "documents": [{"id": "DOC1", "fileName": ""}]},
        {"id": "M2", "name": "", "dialect": "MySQL"},
        {"id": "M3", "name": "Archive", "dialect": ""}
      ]})";
    QJsonObject root;
    root.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    root.insert(QStringLiteral("type"), QStringLiteral("vorta-project"));
    root.insert(QStringLiteral("data"),
                jsonObject(QByteArray(data).replace("@NAME@", projectName.toUtf8())));
    root.insert(QStringLiteral("diagrams"), QJsonArray());
    return root;
}

// Loads the fixture into the window and makes "Main" (D1) of "Sales" current.
inline bool loadFixture(MainWindow& w, const QString& projectName = QStringLiteral("Fixture"))
{
    if (!w.files()->loadProjectOrDiagram(fixtureProject(projectName)))
        return false;
    DiagramItem* main = w.project()->findDiagram(QStringLiteral("D1"));
    if (!main || !w.files()->loadDiagramItem(main))
        return false;
    w.explorer()->rebuildProjectTree();
    return true;
}

// Display texts of the rows the view shows, depth first.
inline QStringList visibleTexts(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts.append(index.data(Qt::DisplayRole).toString());
        texts.append(visibleTexts(model, index));
    }
    return texts;
}

} // namespace explorer_test
