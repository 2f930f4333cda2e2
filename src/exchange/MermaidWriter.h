#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

// Mermaid writer: diagram JSON to erDiagram text that the real Mermaid parser accepts and our reader
// reads back to the same titles, rows, keys and cardinalities. No scene, no state between calls.

// The whole text; a diagram without entities and edges gives "erDiagram\n". Cannot fail. An edge without
// a label is labelled with the names of the foreign-key rows that carry its id, joined by ", ".
QString diagramJsonToMermaid(const QJsonObject& diagram);
// Converts and writes the file whole (fenced when the suffix is "md" or "markdown"); false with the
// reason in `error` (may be null; written only on failure). A failed write leaves an existing file as it was.
bool exportDiagramJsonToMermaidFile(const QJsonObject& diagram, const QString& path, QString* error);

// The identifier made from a title; never empty.
QString mermaidEntityName(const QString& title);
// `name` or its first free form name_2, name_3, ...; adds the lower-case form of the result to `used`.
QString uniqueMermaidName(const QString& name, QSet<QString>& used);
// The same, remembering in `nextSuffix` the first suffix of each name that may still be free, so that
// many equal names cost no more than different ones. `used` may only grow between calls.
QString uniqueMermaidName(const QString& name, QSet<QString>& used, QHash<QString, int>& nextSuffix);
// True when `text` may stand as an entity name unchanged.
bool isValidMermaidIdentifier(const QString& text);
// The written forms of a row's name (may be empty: the row is then left out) and type (never empty).
QString mermaidAttributeName(const QString& name);
QString mermaidTypeName(const QString& type);
// The text in double quotes; characters the parser cannot take inside quotes become entity codes
// ("#quot;", "#92;", ...), which the reader decodes.
QString quoteMermaidLabel(const QString& text);
