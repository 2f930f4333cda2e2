#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Fixed knowledge of the SQL dialects a model or diagram may be written in. Dialect texts are free
// text everywhere; every lookup canonicalises its argument first, and a text that names no dialect
// answers like "Conceptual ER".

// One dialect-specific table option: stored under `key` in the table's properties, shown as `label`.
struct TableOptionDescriptor {
    QString key;
    QString label;
};

// The display name that `text` names (aliases in any letter case, surrounding white space ignored),
// or `text` trimmed, in its own letter case, when it names no dialect.
QString canonicalDialectName(const QString& text);

// Type text for a new key column; "undefined" for "Conceptual ER" and unknown dialects.
QString defaultIntegerType(const QString& dialect);

// The dialect's table options in display order; empty for dialects without options.
QList<TableOptionDescriptor> tableOptionDescriptors(const QString& dialect);

// The dialect's data-type names in their stored (not alphabetical) order; suggestions only.
QStringList dataTypesForDialect(const QString& dialect);
