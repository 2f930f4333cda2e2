#pragma once

#include <QString>

class QJsonObject;

// Whether an entity box shows a table or an entity view.
enum class EntityKind : int { Table = 0, EntityView = 1 };

// Which rows an entity box shows. Stored files may carry other numbers; they behave like Full.
enum class EntityPerspective : int { Full = 0, NamePrimaryForeign = 1, NamePrimary = 2, NameOnly = 3 };

// One row of an entity box.
struct EntityAttribute {
    QString name;
    QString type; // free text, "undefined" while not chosen
    bool isPrimaryKey = false;
    bool isUniqueKey = false;
    bool isForeignKey = false;
    QString fkEdgeId;       // relationship edge the foreign-key or inherited row belongs to
    bool inherited = false; // taken by a view from its source entity
    QString columnId;       // model column the row shows; empty when not linked
};

// The fields every stored row has: "name", "type", "isPrimaryKey", "isUniqueKey" and "isForeignKey".
QJsonObject attributeRowJson(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                             bool foreignKey);
