#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The explorer benchmarks' project: one PostgreSQL model of 2,000 tables with 20 columns each (an "id"
// key first), 2,000 relationships (table i+1 references table i/2+... spread over the model), 100 views
// and 20 diagrams (stored empty). Ids are short and readable: t<i>, t<i>c<j>, r<i>, v<i>, d<i>.
namespace explorer_bench {

constexpr int Tables = 2000;
constexpr int ColumnsPerTable = 20;
constexpr int Relationships = 2000;
constexpr int Views = 100;
constexpr int Diagrams = 20;

inline QString tableId(int i) { return QStringLiteral("t%1").arg(i); }
inline QString columnId(int i, int j) { return QStringLiteral("t%1c%2").arg(i).arg(j); }

// The parent of relationship r: every table but the first references an earlier one, and the rest of
// the relationships join random-looking pairs, so hubs and chains both occur.
inline int relationshipParent(int r) { return r < Tables - 1 ? (r * 7919) % (r + 1) : (r * 31) % Tables; }
inline int relationshipChild(int r) { return r < Tables - 1 ? r + 1 : (r * 17 + 5) % Tables; }

inline QJsonObject benchModel()
{
    QJsonArray tables;
    for (int i = 0; i < Tables; ++i) {
        QJsonArray columns;
        for (int j = 0; j < ColumnsPerTable; ++j) {
            columns.append(QJsonObject{{"id", columnId(i, j)},
                                       {"name", j == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(j)},
                                       {"dataType", j == 0 ? "BIGINT" : "VARCHAR"},
                                       {"length", j == 0 ? -1 : 40}});
        }
        QJsonArray constraints;
        constraints.append(QJsonObject{{"id", tableId(i) + "pk"}, {"name", "pk_table_" + QString::number(i)},
                                       {"type", "primaryKey"}, {"columns", QJsonArray{columnId(i, 0)}}});
        tables.append(QJsonObject{{"id", tableId(i)}, {"name", QStringLiteral("table_%1").arg(i, 4, 10, QLatin1Char('0'))},
                                  {"columns", columns}, {"constraints", constraints}});
    }
    QJsonArray relationships;
    for (int r = 0; r < Relationships; ++r) {
        relationships.append(QJsonObject{{"id", QStringLiteral("r%1").arg(r)},
                                         {"name", QStringLiteral("rel_%1").arg(r)},
                                         {"fromTableId", tableId(relationshipParent(r))},
                                         {"toTableId", tableId(relationshipChild(r))}});
    }
    QJsonArray views;
    for (int v = 0; v < Views; ++v)
        views.append(QJsonObject{{"id", QStringLiteral("v%1").arg(v)}, {"name", QStringLiteral("view_%1").arg(v)}});
    QJsonArray diagrams;
    for (int d = 0; d < Diagrams; ++d)
        diagrams.append(QJsonObject{{"id", QStringLiteral("d%1").arg(d)},
                                    {"name", QStringLiteral("Diagram %1").arg(d + 1)},
                                    {"modelId", "M"}});
    return QJsonObject{{"id", "M"},         {"name", "Warehouse"},           {"dialect", "PostgreSQL"},
                       {"tables", tables},  {"relationships", relationships}, {"views", views},
                       {"diagrams", diagrams}};
}

// The project document; `diagramData` (id -> diagram JSON) fills stored diagrams.
inline QJsonObject benchProjectDocument(const QJsonArray& storedDiagrams = QJsonArray())
{
    QJsonObject data{{"id", "P"}, {"name", "Benchmark"}, {"models", QJsonArray{benchModel()}}};
    return QJsonObject{{"version", "2.0"}, {"type", "vorta-project"}, {"data", data}, {"diagrams", storedDiagrams}};
}

// Stored diagram JSON of diagram `d`: about 150 table entities with all their rows, table 0 on every
// diagram, the others spread so each diagram shows a different slice of the model.
inline QJsonObject benchDiagram(int d, int entities = 150)
{
    QJsonArray list;
    for (int k = 0; k < entities; ++k) {
        const int i = k == 0 ? 0 : (d * 97 + k * 13) % Tables;
        if (k > 0 && i == 0)
            continue;
        QJsonArray attributes;
        for (int j = 0; j < ColumnsPerTable; ++j) {
            attributes.append(QJsonObject{{"name", j == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(j)},
                                          {"type", j == 0 ? "BIGINT" : "VARCHAR(40)"},
                                          {"isPrimaryKey", j == 0},
                                          {"isUniqueKey", false},
                                          {"isForeignKey", false},
                                          {"columnId", columnId(i, j)}});
        }
        list.append(QJsonObject{{"id", tableId(i)},
                                {"x", (k % 15) * 260.0},
                                {"y", (k / 15) * 520.0},
                                {"title", QStringLiteral("table_%1").arg(i, 4, 10, QLatin1Char('0'))},
                                {"perspective", "full"},
                                {"attributes", attributes}});
    }
    return QJsonObject{{"id", QStringLiteral("d%1").arg(d)}, {"version", "1.0"}, {"type", "er-diagram"},
                       {"entities", list}, {"edges", QJsonArray()}, {"annotations", QJsonArray()},
                       {"dialect", "PostgreSQL"}};
}

inline QJsonArray benchDiagrams()
{
    QJsonArray diagrams;
    for (int d = 0; d < Diagrams; ++d)
        diagrams.append(benchDiagram(d));
    return diagrams;
}

} // namespace explorer_bench
