#pragma once

#include <QJsonObject>

// Turns the schema JSON that the schema inspection script writes into a diagram document: one table
// entity per distinct table name on a square grid (widened where needed so that no two boxes overlap),
// one row per column with its key flags, and one relationship line per foreign key, drawn from the
// referenced table to the referencing one.
//
// Foreign keys are told apart by their table and name together: one database may give the same
// constraint name to keys of several tables, and each of them is a relationship of its own whose id its
// rows carry. Edges stand in order of name, then table.
//
// Cannot fail: every object, the empty one included, gives a document (possibly without entities and
// edges). Makes new ids on every call and touches nothing but its argument.
QJsonObject schemaToDiagramJson(const QJsonObject& schema);
