#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// Reader of Mermaid erDiagram text: plain, behind front matter, or in the first fenced block of a Markdown
// document. Forgiving by construction: nothing it cannot place stops it. No scene, no state between calls.

// Cardinality numbers, as the diagram JSON holds them.
enum MermaidCardinality { MermaidOne = 0, MermaidMany = 1, MermaidZeroOrOne = 2, MermaidZeroOrMany = 3 };

struct MermaidAttribute {
    QString type;
    QString name;
    bool isPrimaryKey = false;
    bool isForeignKey = false;
    bool isUniqueKey = false;
};

struct MermaidEntity {
    QString name;  // identifier as read
    QString label; // the alias when one was given, else the name; never empty
    QList<MermaidAttribute> attributes;
};

struct MermaidRelationship {
    QString from; // label of the entity at each end, as it stood when the line was read
    QString to;
    int startCard = MermaidMany; // at the `from` end
    int endCard = MermaidMany;   // at the `to` end
    QString label;
    // Entity indexes the line named; -1 when unknown (the conversion then resolves ends by label).
    // Kept because two entities may share a label without regard to letter case.
    int fromIndex = -1;
    int toIndex = -1;
};

struct MermaidCardinalityWord {
    const char* text;
    int cardinality;
};

// The word forms of a cardinality, in the order they are tried (a form before the shorter ones it begins).
const QList<MermaidCardinalityWord>& mermaidCardinalityWords();

// Lookup of entities by case-folded name and label, the lowest index winning (as a linear search would).
struct MermaidEntityIndex {
    QHash<QString, int> byKey;  // names and labels
    QHash<QString, int> byName; // names only
};

void skipMermaidSpace(const QString& text, int& pos);
void skipMermaidComments(const QString& text, int& pos);
void skipMermaidClassShorthand(const QString& text, int& pos);
QString readMermaidWord(const QString& text, int& pos);
// Removes "*" runs and backticks, then trims; underscores stay.
QString stripMermaidEmphasis(const QString& s);
// Decodes the entity codes "#quot;" and "#<decimal>;" that the writer uses for characters the parser
// cannot take inside quotes; anything else stays as written.
QString decodeMermaidEntityCodes(const QString& s);
QString readMermaidName(const QString& text, int& pos);
// Assigns `alias` only when a non-empty alias was read.
void readMermaidAlias(const QString& text, int& pos, QString& alias);
bool parseMermaidCardinalitySymbol(const QString& text, int& pos, int& card);
bool parseMermaidCardinalityWords(const QString& text, int& pos, int& card);
// A symbol or a word form.
bool parseMermaidCardinality(const QString& text, int& pos, int& card);
bool parseMermaidConnector(const QString& text, int& pos);
bool parseMermaidAttribute(const QString& line, MermaidAttribute& out);
// A type as written, with each underscore between two digits inside parentheses turned back into the
// comma the writer could not keep: DECIMAL(7_2) gives DECIMAL(7,2).
QString restoreMermaidTypeCommas(QStringView type);
// Index of the first entity whose label or name equals `key` without regard to letter case; -1 if none.
int findMermaidEntity(const QList<MermaidEntity>& entities, const QString& key);
// The entity's index, added when new; -1 when name and label are both empty. A label that differs from
// the name is an alias: the entity is then sought by its name alone, so an alias never merges two entities.
int findOrAddMermaidEntity(QList<MermaidEntity>& entities, const QString& name, const QString& label);
int findOrAddMermaidEntity(QList<MermaidEntity>& entities, MermaidEntityIndex& index, const QString& name,
                           const QString& label);

// Reads a whole Mermaid file's text. False with a reason in `error` (may be null; written only on failure)
// when there is no erDiagram keyword or no entity; the lists are replaced in every case. A line that holds
// no statement the reader knows gives nothing (no entity, no row) and is counted in `skippedLines` (may be
// null).
bool readMermaidText(const QString& text, QList<MermaidEntity>& entities,
                     QList<MermaidRelationship>& relationships, QString* error, int* skippedLines = nullptr);
