/*
 * Converts a schema given as tables and constraints into a diagram document of entities and edges.
 * Tables get their ids first; one pass over the constraints then fills lookups of key columns and
 * relationships, which the entity rows and the edges are built from. The relationship's id ties
 * the two together: it is the id of the edge and the fkEdgeId of the rows of its columns. Output
 * order comes from the sorted maps, not from the input, while ids are new on each run.
 */
#include "dbimport/SchemaToDiagramJson.h"

#include "model/DiagramDocument.h"
#include "model/EntityBoxGeometry.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QUuid>

#include <map>
#include <unordered_map>
#include <utility>

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Relationship {
    QString id;
    QString table;    // the referencing (child) table
    QString refTable; // the referenced (parent) table
};

using TableColumn = std::pair<QString, QString>;

// The standard library has no hash for a pair. The factor 31 makes the two halves count
// differently: with a plain XOR, a column named like its table would always hash to 0.
struct TableColumnHash {
    size_t operator()(const TableColumn& key) const noexcept
    {
        return qHash(key.first) ^ (qHash(key.second) * 31u);
    }
};

void setColour(QJsonObject& entity, const char* key, const char* colour)
{
    entity.insert(QLatin1String(key), QLatin1String(colour));
}

} // namespace

// Absent keys, or values of another kind, read as empty text or empty arrays, so an incomplete
// schema gives a smaller diagram rather than an error.
QJsonObject schemaToDiagramJson(const QJsonObject& schema)
{
    const QString dialect =
        schema.value(QLatin1String("meta")).toObject().value(QLatin1String("dialect")).toString();
    const QJsonArray tables = schema.value(QLatin1String("tables")).toArray();
    const QJsonArray constraints = schema.value(QLatin1String("constraints")).toArray();

    // Ordered by QString's operator<, which the order of entities shows.
    std::map<QString, QString> tableIds;
    // Ids are given before the constraints are read, and edges later find both ends by name. A
    // name that occurs twice yields one entity.
    for (const QJsonValue& table : tables)
        tableIds[table.toObject().value(QLatin1String("name")).toString()] = newId();

    QHash<QString, QSet<QString>> primaryColumns;
    QHash<QString, QSet<QString>> uniqueColumns;
    // Keyed by (name, table): ordered by name, then table, the order of the edges.
    std::map<std::pair<QString, QString>, Relationship> relationships;
    std::unordered_map<TableColumn, QString, TableColumnHash> foreignColumns;

    // The type is compared in upper case, so "Foreign Key" matches as well. Other types, such as
    // CHECK, add nothing.
    for (const QJsonValue& value : constraints) {
        const QJsonObject constraint = value.toObject();
        const QString type = constraint.value(QLatin1String("type")).toString().toUpper();
        const QString table = constraint.value(QLatin1String("table")).toString();
        const QJsonArray columns = constraint.value(QLatin1String("columns")).toArray();
        if (type == QLatin1String("PRIMARY KEY")) {
            // Several entries for one table add to the same set, so a composite key may come as
            // one entry or as one per column.
            QSet<QString>& set = primaryColumns[table];
            for (const QJsonValue& column : columns)
                set.insert(column.toString());
        } else if (type == QLatin1String("UNIQUE")) {
            // Columns are marked singly: a UNIQUE constraint over a and b marks both a and b.
            QSet<QString>& set = uniqueColumns[table];
            for (const QJsonValue& column : columns)
                set.insert(column.toString());
        } else if (type == QLatin1String("FOREIGN KEY")) {
            const QString refTable = constraint.value(QLatin1String("ref_table")).toString();
            const QString name = constraint.value(QLatin1String("name")).toString();
            // A foreign key split over several entries of the same name and table becomes one
            // relationship. Two entries "fk_item" on "item", for columns a and b, give one edge,
            // and both rows carry its id. The first entry decides the referenced table.
            auto [it, created] = relationships.try_emplace({name, table});
            if (created)
                it->second = Relationship{newId(), table, refTable};
            // A column has room for one id: if it belongs to two foreign keys, the later
            // constraint wins here, though both relationships remain.
            for (const QJsonValue& column : columns)
                foreignColumns[{table, column.toString()}] = it->second.id;
        }
    }

    // Looked up by name because the entities are built in the order of tableIds. For a repeated
    // table name the last list of columns replaces the earlier ones.
    QHash<QString, QJsonArray> tableColumns;
    for (const QJsonValue& value : tables) {
        const QJsonObject table = value.toObject();
        tableColumns.insert(table.value(QLatin1String("name")).toString(),
                            table.value(QLatin1String("columns")).toArray());
    }

    // Stands in for tables without such a constraint. It is a named object so that the references
    // below can bind to it without a copy and stay valid through the loop.
    const QSet<QString> noColumns;

    const QJsonObject rowTemplate = diagramAttributeRow(QString(), QString(), false, false, false);
    QJsonObject foreignRowTemplate = rowTemplate;
    foreignRowTemplate.insert(QLatin1String("fkEdgeId"), QString());
    foreignRowTemplate.insert(QLatin1String("isForeignKey"), true);

    QJsonArray entities;
    for (const auto& [name, id] : tableIds) {
        const auto primary = primaryColumns.constFind(name);
        const QSet<QString>& primarySet = primary == primaryColumns.cend() ? noColumns : *primary;
        const auto unique = uniqueColumns.constFind(name);
        const QSet<QString>& uniqueSet = unique == uniqueColumns.cend() ? noColumns : *unique;

        QJsonArray rows;
        // The rows keep the order of the columns in the input.
        for (const QJsonValue& value : tableColumns.value(name)) {
            const QJsonObject column = value.toObject();
            const QString columnName = column.value(QLatin1String("name")).toString();
            const auto foreign = foreignColumns.find({name, columnName});
            const bool isForeign = foreign != foreignColumns.end();
            // A copy of a row with every key in place takes new values without growing: far fewer
            // allocations than inserting the keys one by one, which large schemas feel.
            QJsonObject row = isForeign ? foreignRowTemplate : rowTemplate;
            // The id was made in the constraint pass, so it can be written here before the edge
            // itself exists.
            if (isForeign)
                row[QLatin1String("fkEdgeId")] = foreign->second;
            row[QLatin1String("isPrimaryKey")] = primarySet.contains(columnName);
            row[QLatin1String("isUniqueKey")] = uniqueSet.contains(columnName);
            row[QLatin1String("name")] = columnName;
            row[QLatin1String("type")] = column.value(QLatin1String("type")).toString();
            rows.append(row);
        }

        QJsonObject entity;
        entity.insert(QLatin1String("attributes"), rows);
        setColour(entity, "bgDark", "#2B2F36");
        setColour(entity, "bgLight", "#F7F7F7");
        setColour(entity, "fgDark", "#C7CED9");
        setColour(entity, "fgLight", "#2E2E2E");
        setColour(entity, "hdrDark", "#2B2F36");
        setColour(entity, "hdrLight", "#F7F7F7");
        entity.insert(QLatin1String("id"), id);
        entity.insert(QLatin1String("title"), name);
        setColour(entity, "txtDark", "#F8FAFC");
        setColour(entity, "txtLight", "#111111");
        entities.append(entity);
    }
    // The entities built above hold no position. Placement gets the whole array, after the last
    // entity has been added.
    placeEntitiesOnGrid(entities, 320, 260);

    QJsonArray edges;
    for (const auto& entry : relationships) {
        const Relationship& relationship = entry.second;
        // An edge runs from the referenced table to the referencing one: if item refers to orders,
        // it goes from orders to item. A table that refers to itself gets an edge with the same
        // entity at both ends.
        const auto from = tableIds.find(relationship.refTable);
        const auto to = tableIds.find(relationship.table);
        // Both ends must be among the tables. A reference to a table outside the schema gives no
        // edge, while the rows of its columns stay marked as foreign keys.
        if (from == tableIds.end() || to == tableIds.end())
            continue;
        QJsonObject edge;
        edge.insert(QLatin1String("id"), relationship.id);
        edge.insert(QLatin1String("from"), from->second);
        edge.insert(QLatin1String("to"), to->second);
        edge.insert(QLatin1String("startCard"), 0);
        edge.insert(QLatin1String("endCard"), 1);
        edges.append(edge);
    }

    QJsonObject diagram = diagramDocument(entities, edges);
    // Written even when the schema names no dialect; the value is then empty text.
    diagram.insert(QLatin1String("dialect"), dialect);
    return diagram;
}
