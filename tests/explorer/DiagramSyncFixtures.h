/*
 * Builds project documents in their stored JSON form and reads stored diagrams back as short
 * strings, for tests that edit an entity on one diagram and look at the others. The builders nest:
 * attributes go into an entity, entities into a diagram, and three diagrams go beside the model
 * data that they show. loadSyncFixture puts the result into a MainWindow and opens diagram A.
 * After that, storedRows and storedEntityObject read a diagram's sceneData, while rowIndex looks
 * at the live entity on the scene. Attributes and columns are tied by ids such as c_name, so the
 * ids in the builders and in the model text have to agree.
 */
#pragma once

#include "ExplorerFixtures.h"

#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"

#include <QJsonArray>

namespace explorer_test {

// An empty columnId leaves the key out altogether, which gives a row that has a name but no link
// to a column. The unique and foreign-key flags start as false; a caller that needs another key or
// value edits the returned object.
inline QJsonObject storedAttribute(const QString& name, const QString& type, const QString& columnId, bool pk = false)
{
    QJsonObject a{{"name", name}, {"type", type}, {"isPrimaryKey", pk}, {"isUniqueKey", false}, {"isForeignKey", false}};
    if (!columnId.isEmpty())
        a.insert("columnId", columnId);
    return a;
}

// hidden holds column ids, not names, and without any the hiddenColumns key is left out.
inline QJsonObject storedEntity(const QString& id, const QString& title, const QJsonArray& attributes,
                                const QStringList& hidden = {}, double x = 0)
{
    QJsonObject e{{"id", id}, {"x", x}, {"y", 0}, {"title", title}, {"perspective", "full"}, {"attributes", attributes}};
    if (!hidden.isEmpty())
        e.insert("hiddenColumns", QJsonArray::fromStringList(hidden));
    return e;
}

inline QJsonObject diagramJson(const QJsonArray& entities, const QJsonArray& edges = QJsonArray())
{
    return QJsonObject{{"version", "1.0"},   {"type", "er-diagram"}, {"entities", entities},
                       {"edges", edges},     {"annotations", QJsonArray()}, {"dialect", "PostgreSQL"}};
}

// The attributes of T {id key, name, email} as stored on a diagram.
inline QJsonArray tAttributes(bool withEmail = true)
{
    // Tests address these rows by position: 0 is id, 1 is name and 2 is email, so a new row
    // belongs at the end.
    QJsonArray a{storedAttribute("id", "BIGINT", "c_id", true), storedAttribute("name", "TEXT", "c_name")};
    if (withEmail)
        a.append(storedAttribute("email", "TEXT", "c_email"));
    return a;
}

// Model "Main" (M1, PostgreSQL) with table T {id key, name, email} on diagrams A, B and C (C hides email)
// and a table O shown on A only; model "Second" (M2) with table U {id, label} on its diagram X; model
// "Empty" (M3) without diagrams. A is made current by loadSyncFixture.
inline QJsonObject syncFixtureDocument(const QJsonObject& a, const QJsonObject& b, const QJsonObject& c)
{
    // The diagrams listed under a model carry just id, name and modelId. Their scenes stand in the
    // document's own diagrams array, built below under the same ids.
    const QByteArray data = R"({
      "id": "P", "name": "Sync",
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
         "diagrams": [{"id": "A", "name": "A", "modelId": "M1"}, {"id": "B", "name": "B", "modelId": "M1"},
                      {"id": "C", "name": "C", "modelId": "M1"}]},
        {"id": "M2", "name": "Second", "dialect": "MySQL",
         "tables": [{"id": "U", "name": "U",
                     "columns": [{"id": "u_id", "name": "id", "dataType": "BIGINT"},
                                 {"id": "u_label", "name": "label", "dataType": "TEXT"}]}],
         "diagrams": [{"id": "X", "name": "X", "modelId": "M2"}]},
        {"id": "M3", "name": "Empty", "dialect": "SQLite"}
      ]})";
    QJsonArray diagrams;
    // diagramJson gives no id, so each scene gets its own here. The insert works on a copy and
    // replaces an id that the caller may have set.
    QJsonObject withId = a;
    withId.insert("id", "A");
    diagrams.append(withId);
    withId = b;
    withId.insert("id", "B");
    diagrams.append(withId);
    withId = c;
    withId.insert("id", "C");
    diagrams.append(withId);
    QJsonObject x = diagramJson(QJsonArray{storedEntity("U", "U", QJsonArray{storedAttribute("id", "BIGINT", "u_id"),
                                                                              storedAttribute("label", "TEXT", "u_label")})});
    x.insert("id", "X");
    diagrams.append(x);
    return QJsonObject{{"version", "2.0"}, {"type", "vorta-project"}, {"data", jsonObject(data)}, {"diagrams", diagrams}};
}

// O exists on this diagram alone, which makes its column o_id the example of a column that no
// other diagram shows.
inline QJsonObject defaultA()
{
    return diagramJson(QJsonArray{storedEntity("T", "T", tAttributes()),
                                  storedEntity("O", "O", QJsonArray{storedAttribute("id", "BIGINT", "o_id", true)},
                                               {}, 400)});
}
inline QJsonObject defaultB() { return diagramJson(QJsonArray{storedEntity("T", "T", tAttributes())}); }
inline QJsonObject defaultC()
{
    // email has no row here but is listed as hidden, so C still refers to the column c_email.
    return diagramJson(QJsonArray{storedEntity("T", "T", tAttributes(false), {"c_email"})});
}

// False if the project does not load, if A is not found or does not open, or if another diagram is
// current afterwards. The tests wrap the call in QVERIFY, so they stop before they use a scene
// that is not there.
inline bool loadSyncFixture(MainWindow& w, const QJsonObject& a = defaultA(), const QJsonObject& b = defaultB(),
                            const QJsonObject& c = defaultC())
{
    if (!w.files()->loadProjectOrDiagram(syncFixtureDocument(a, b, c)))
        return false;
    // The project has to be loaded first, since the diagram items are looked up in it.
    DiagramItem* diagramA = w.project()->findDiagram(QStringLiteral("A"));
    return diagramA && w.files()->loadDiagramItem(diagramA) && w.currentDiagram() == diagramA;
}

// "name|type|columnId|flags" per stored attribute of the first table entity with that id; flags P, U, F.
inline QStringList storedRows(const DiagramItem* diagram, const QString& entityId)
{
    QStringList rows;
    const QJsonArray entities = diagram->sceneData().value("entities").toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        // An entity-view can have the same id as the table entity and stand before it, so a match
        // by id alone is not enough; the search goes on to the next entity.
        if (entity.value("id").toString() != entityId || entity.value("kind").toString() == "entity-view")
            continue;
        for (const QJsonValue& a : entity.value("attributes").toArray()) {
            const QJsonObject o = a.toObject();
            QString flags;
            if (o.value("isPrimaryKey").toBool())
                flags += 'P';
            if (o.value("isUniqueKey").toBool())
                flags += 'U';
            if (o.value("isForeignKey").toBool())
                flags += 'F';
            // The key row of T gives "id|BIGINT|c_id|P", and a row without a column id gives
            // "NOTE|INT||". Keys that are missing read as empty text or false.
            rows.append(QStringLiteral("%1|%2|%3|%4").arg(o.value("name").toString(), o.value("type").toString(),
                                                           o.value("columnId").toString(), flags));
        }
        // Stops at the first match even if it has no attributes, so rows of two entities are never
        // mixed.
        break;
    }
    return rows;
}

// Gives an empty object when the entity is not stored, so a value read from it is empty and the
// comparison in the test fails.
inline QJsonObject storedEntityObject(const DiagramItem* diagram, const QString& entityId)
{
    const QJsonArray entities = diagram->sceneData().value("entities").toArray();
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        if (entity.value("id").toString() == entityId && entity.value("kind").toString() != "entity-view")
            return entity;
    }
    return QJsonObject();
}

// Keeps the table's column order, so a comparison checks positions as well as names.
inline QStringList columnNamesOf(const TableItem* table)
{
    QStringList names;
    for (const ColumnItem* c : table->columns())
        names.append(c->name());
    return names;
}

// Compares names exactly and gives -1 when there is none. Callers pass the result straight to an
// edit of the entity, so the row has to exist under that name at that moment.
inline int rowIndex(const EntityItem* e, const QString& name)
{
    for (int i = 0; i < e->attributeCount(); ++i) {
        if (e->attributeName(i) == name)
            return i;
    }
    return -1;
}

} // namespace explorer_test
