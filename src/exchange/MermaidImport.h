#pragma once

#include "exchange/MermaidReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

// Mermaid file to diagram JSON: entities on a grid, guessed foreign-key rows, one edge per relationship
// from the referenced entity to the referencing one. Runs on a worker thread; touches no scene item.

// Largest Mermaid file read, the same cap as the draw.io reader's: no hand-written diagram comes near.
constexpr qsizetype kMermaidMaxFileBytes = qsizetype(256) * 1024 * 1024;

// The diagram of the Mermaid file at `path`, or an empty object with the reason in `error` (may be null;
// written only on failure); a file past kMermaidMaxFileBytes is refused with "The Mermaid file is too
// large to import.".
QJsonObject mermaidFileToDiagramJson(const QString& path, QString* error);
// The same, with `notice` (may be null) set on success to what the user should know of the import: the
// lines skipped as unreadable (mermaidSkippedLinesNotice); left untouched when there is nothing to say.
QJsonObject mermaidFileToDiagramJson(const QString& path, QString* error, QString* notice);
// The same for the file's bytes (decoded by their byte-order mark, else as UTF-8; bad sequences and
// unpaired surrogates become replacement characters) and for its text.
QJsonObject mermaidBytesToDiagramJson(const QByteArray& bytes, QString* error, QString* notice = nullptr);
QJsonObject mermaidTextToDiagramJson(const QString& text, QString* error, QString* notice = nullptr);
// What an import says of `lines` skipped lines; empty for none.
QString mermaidSkippedLinesNotice(int lines);
// The conversion of the reader's lists; never fails, never empty. A relationship's ends are its entity
// indexes when set, else its labels looked up without regard to letter case (a later entity winning).
QJsonObject mermaidModelToDiagramJson(const QList<MermaidEntity>& entities,
                                      const QList<MermaidRelationship>& relationships);
// Comparison stem of a name: lower case, letters and digits only, a trailing "id" and then "s" dropped.
QString mermaidNameStem(const QString& s);
// How well a row's stem names a parent's stem: 12 when equal, the shorter length when one begins the
// other, 8 when one holds the other (of more than 3 characters), else 0; 0 when either is shorter than
// 2. A row is taken from 8 on.
int mermaidStemScore(const QString& row, const QString& parent);
