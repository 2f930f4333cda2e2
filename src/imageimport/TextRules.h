#pragma once

#include "imageimport/OcrWord.h"
#include "imageimport/RecognitionResult.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Small pure rules with which the picture import cleans recognised text, splits rows into a name and
// a type, guesses keys and scores how well a column name refers to another table.

// The column-type words, in their fixed order.
const QStringList& knownTypeWords();

// Trimmed, no-break spaces made spaces, runs of spaces made one; tabs and line breaks stay.
QString normalizeWhitespace(QString text);
// "id", "id_…" or "…_id", trimmed and in any letter case.
bool isIdLikeName(const QString& name);
// Lower case, only letters and digits.
QString alphanumericLower(QString text);
// The name's stem for matching: a trailing "id" and then a trailing "s" dropped.
QString matchStem(const QString& name);
// Case-sensitive: the shorter length for a prefix, 8 for a containment longer than 3, else 0.
double nameSimilarity(const QString& a, const QString& b);
// How well a column name refers to a table with this title and these (name, type) keys.
double foreignKeyMatchScore(const QString& attributeName, const QString& sourceTitle,
                            const QList<QPair<QString, QString>>& sourceKeys);
// True when the word begins with one of the known type words.
bool isKnownTypeWord(const QString& word);
// A row's text split into a column name and a type (empty when none is recognised).
RecognizedAttribute parseAttributeLine(const QString& line);
// An l before a d that ends a name or comes before a capital ("Customerld"): in a font that draws l and I
// alike, the I of an "Id".
const QRegularExpression& lOfIdPattern();
// Spaces removed and the usual l/I/1 confusions of identifiers mended. Where l and I differ in the font the
// text was read in (`lAndIDiffer`), an l before a capital or at the end stays an l (custom_field).
QString fixOcrConfusions(QString text, bool lAndIDiffer = false);
// The words in left-to-right order joined without separators, then fixOcrConfusions (l and I told apart
// where every word was read in the canvas's font); empty for none.
QString joinLineWords(QList<OcrWord> words);
// Whether every word was read in the canvas's font (false for none).
bool allInCanvasFont(const QList<OcrWord>& words);
// At least four letters and at most one distinct letter: a border read as "IIII".
bool isRepeatedLetterNoise(const QString& text);
