/*
 * Holds small diagrams as plain structs, each chosen for titles, rows, labels or cardinalities
 * that are hard to carry through Mermaid text. A test takes the list from fixtures(), turns an
 * entry into the writer's input with diagram(), and compares what is read back with
 * expectedTitle() and expectedRows(). Edges name their ends by entity id, and ids such as "a" are
 * local to one fixture. The expected rows go through the writer's own name functions, so they show
 * that rows survive the trip, not that the spelling is right.
 */
#pragma once

// Diagram JSON fixtures that the writer must turn into text which both our reader and the real Mermaid
// parser read back to the same titles, rows, keys and cardinalities.

#include "exchange/MermaidWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace mermaid_test {

// The order of the fields matters: the fixtures fill them by position, so {"id", "int", true} is a
// primary key and {"x", "int", false, true} a foreign key. A new field belongs at the end.
struct Row {
    QString name;
    QString type;
    bool pk = false;
    bool fk = false;
    bool uk = false;
};

struct Entity {
    QString id;
    QString title;
    QList<Row> rows;
};

struct Edge {
    QString from;
    QString to;
    // Cardinality codes run from 0 to 3: 0 is exactly one, 1 one or many, 2 zero or one, 3 zero or
    // many. The pair 0, 3 is therefore written ||--o{.
    int start = 1;
    int end = 1;
    QString label;
};

struct Fixture {
    QString name;
    QList<Entity> entities;
    QList<Edge> edges;

    // Builds the JSON the writer reads. Edges get no "id", so an empty label stays empty: the
    // writer has no edge id by which to find foreign-key rows to name it after.
    QJsonObject diagram() const
    {
        QJsonArray entityArray;
        for (const Entity& e : entities) {
            QJsonArray rowArray;
            for (const Row& r : e.rows)
                rowArray.append(QJsonObject{{"name", r.name}, {"type", r.type}, {"isPrimaryKey", r.pk},
                                            {"isForeignKey", r.fk}, {"isUniqueKey", r.uk}});
            entityArray.append(QJsonObject{{"id", e.id}, {"title", e.title}, {"attributes", rowArray}});
        }
        QJsonArray edgeArray;
        for (const Edge& g : edges)
            edgeArray.append(QJsonObject{{"from", g.from}, {"to", g.to}, {"startCard", g.start},
                                         {"endCard", g.end}, {"label", g.label}});
        return QJsonObject{{"entities", entityArray}, {"edges", edgeArray}};
    }

    // Turns an edge's end into a position in the entity list. The first match counts, and -1 means
    // that no entity has the id, so check it before using it as an index.
    int entityIndex(const QString& id) const
    {
        for (int i = 0; i < entities.size(); ++i) {
            if (entities.at(i).id == id)
                return i;
        }
        return -1;
    }
};

// The title the writer must carry: trimmed, the id when empty.
inline QString expectedTitle(const Entity& e)
{
    // A title of blanks counts as empty: "   " with the id "not valid id!" is expected back as
    // that id, while " Customer " comes back as "Customer".
    const QString t = e.title.trimmed();
    return t.isEmpty() ? e.id : t;
}

// The rows as written: sanitised names and types, rows whose name vanishes left out.
inline QList<Row> expectedRows(const Entity& e)
{
    QList<Row> out;
    for (const Row& r : e.rows) {
        const QString name = mermaidAttributeName(r.name);
        if (!name.isEmpty())
            out.append({name, mermaidTypeName(r.type), r.pk, r.fk, r.uk});
    }
    return out;
}

// An entity with a single primary-key row, for cases where only the title matters.
inline Entity plain(const QString& id, const QString& title)
{
    return {id, title, {{"id", "int", true}}};
}

inline QList<Fixture> fixtures()
{
    QList<Fixture> list;

    // The title that ends in a backslash would put it right before the closing quote if it were
    // written raw.
    list.append({"quote and backslash in titles and labels",
                  {plain("a", "say \"hi\""), plain("b", "back\\slash"), plain("c", "end\\"),
                   {"d", "Rows", {{"a\"b", "int"}, {"c\\d%e#f*g`h", "var\"char"}, {"tab\there", "line\nfeed"}}}},
                  {{"a", "b", 0, 3, "the \"best\" \\ worst"}, {"b", "c", 0, 1, "\\\""}}});

    // Text that already looks like a character code must come back as typed. Because # itself is
    // encoded, "#quot;" is written as "#35;quot;" and does not turn into a quote.
    list.append({"percent hash star backtick",
                  {plain("a", "50% off"), plain("b", "#1 *bold* `code`"), plain("c", "#quot; and #92; literal"),
                   plain("d", "%%{init}%% x")},
                  {{"a", "b", 0, 3, "%% not a comment"}, {"c", "d", 0, 3, "**strong** __under__ #35;"}}});

    list.append(
        {"underscores that Markdown would take for emphasis",
         {plain("a", "My _x_ table"), plain("b", "__init__"), plain("c", "a_b _c d_"), plain("d", "_ _")},
         {{"a", "b", 0, 3, "_under_ and snake_case"}, {"c", "d", 0, 3, "__x__"}}});

    // The blank after \x07 ends the hex escape. Without it the c of "cr" would join in and "\x07c"
    // would be the single character 0x7C, a vertical bar.
    list.append({"control characters and line breaks",
                  {plain("a", "line\nbreak"), plain("b", "tab\there"), plain("c", "bell\x07 cr\r x"),
                   plain("d", QString::fromUtf8("sep\u2028next\u0085nel\u00a0nbsp")),
                   plain("e", QString::fromUtf8("bom\ufeffinside"))},
                  {{"a", "b", 0, 3, "first\nsecond"}, {"c", "d", 0, 1, "x\ty\rz"}, {"d", "e", 2, 3, "del\x7f"}}});

    // A direction word followed by a blank and LR, RL, TB or BT is at risk even inside quotes, so
    // blanks after the word are encoded. The cases vary letter case, the number of blanks, tabs
    // and line breaks, with "directionLR" as the one without a gap.
    list.append({"direction in quoted text",
                  {plain("a", "Sort direction LR"), plain("b", "x DIRECTION\ttb y"), plain("c", "direction rl"),
                   plain("d", "Direction   BT"), plain("e", "directionLR")},
                  {{"a", "b", 0, 3, "direction TB"}, {"c", "d", 0, 3, "go direction  lr now"},
                   {"d", "e", 0, 3, "direction\nBT"}}});

    // The edges pair up the titles, and the last one leads from "o" back to "a", so each name is
    // tried on a relationship line as well as in its declaration. "end" and "END" also clash with
    // each other, as names are told apart without letter case.
    list.append({"reserved words as titles",
                  {plain("a", "end"), plain("b", "one"), plain("c", "many"), plain("d", "to"), plain("e", "subgraph"),
                   plain("f", "class"), plain("g", "style"), plain("h", "classDef"), plain("i", "erDiagram"),
                   plain("j", "direction"), plain("k", "END"), plain("l", "accTitle"), plain("m", "accDescr"),
                   plain("n", "title"), plain("o", "u")},
                  {{"a", "b", 0, 3, ""}, {"c", "d", 0, 3, ""}, {"e", "f", 0, 3, ""}, {"g", "h", 0, 3, ""},
                   {"i", "j", 0, 3, ""}, {"k", "l", 0, 3, ""}, {"m", "n", 0, 3, ""}, {"o", "a", 0, 3, ""}}});

    // Titles such as "to-do" and "U-turn" both fall back to the identifier Entity, so this also
    // needs numbered names to keep them apart.
    list.append({"reserved words before a dash",
                  {plain("a", "to-do"), plain("b", "u-x"), plain("c", "class-x"), plain("d", "End-x"),
                   plain("e", "one-two"), plain("f", "U-turn"), plain("g", "x-end"), plain("h", "style-"),
                   plain("i", QString::fromUtf8("end\u00e9")), plain("j", QString::fromUtf8("to\u00e9x"))},
                  {{"a", "b", 0, 3, ""}, {"c", "d", 0, 3, ""}, {"e", "f", 0, 3, ""}, {"g", "h", 0, 3, ""},
                   {"i", "j", 0, 3, ""}}});

    // The entity titled "sort_direction" has no rows and comes right before "RL", so the two words
    // could meet as a direction statement.
    list.append({"names near direction",
                  {plain("a", "directions"), plain("b", "direction_x"), plain("c", "A_direction"),
                   plain("d", "LR_table"), {"e", "sort_direction", {}}, {"f", "RL", {}}, plain("g", "Directional"),
                   {"h", "Rows", {{"direction", "int"}, {"x", "LR"}, {"y direction", "TB x"}, {"end", "one"}, {"to", "many"}}}},
                  {{"a", "b", 0, 3, ""}, {"c", "d", 0, 3, ""}, {"e", "f", 0, 3, ""}, {"g", "a", 0, 3, ""}}});

    // The second title is written as CUSTOMER_2, which is the fourth title in another letter case.
    // That one has to take a further suffix although no other entity has its title.
    list.append({"equal titles in other letter case",
                  {plain("a", "Customer"), plain("b", "CUSTOMER"), plain("c", "customer"), plain("d", "Customer_2"),
                   plain("e", "Order")},
                  {{"a", "e", 0, 3, "first"}, {"b", "e", 0, 3, "second"}, {"c", "e", 0, 3, "third"},
                   {"d", "e", 0, 3, "fourth"}, {"b", "c", 0, 0, ""}}});

    list.append({"underscores stay",
                  {{"a", "order_item", {{"order_id", "int", true}, {"_private", "int"}, {"a__b", "t_x"}}},
                   plain("b", "__init__"), plain("c", "_x"), plain("d", "snake case_name")},
                  {{"a", "b", 0, 3, "has_part"}, {"c", "d", 0, 3, "_"}}});

    // One row per hazard: leading digits, key words as name or type, brackets, commas and
    // characters beyond ASCII. A few names vanish altogether, which is where expectedRows()
    // differs in length from the input.
    list.append({"row names and types the parser would misread",
                  {{"a",
                    "Rows",
                    {{"1st", "int"},
                     {"9", "int"},
                     {"PK", "int"},
                     {"fk", "int"},
                     {"Uk-x", "int"},
                     {"pk(a)", "int"},
                     {"PKey", "int"},
                     {"pk_x", "int"},
                     {"x", "PK"},
                     {"y", "fk-x"},
                     {"z", "uk"},
                     {"w", "1int"},
                     {"v", "(x)"},
                     {"amount", "decimal(10, 2)"},
                     {"price", "DECIMAL(7,2)"},
                     {"rate", "NUMERIC(15,2) UNSIGNED"},
                     {"order id", "varchar"},
                     {"[x]", "int"},
                     {"???", "int"},
                     {"-dash", "int"},
                     {"(p)", "int"},
                     {QString::fromUtf8("\u00b5s"), QString::fromUtf8("x\u00b2")},
                     {QString::fromUtf8("gr\u00f6\u00dfe"), QString::fromUtf8("\u00dfint")},
                     {"", "int"},
                     {"untyped", ""},
                     {"dots.and,commas", "a.b"}}}},
                  {}});

    list.append({"key flags",
                  {{"a",
                    "Keys",
                    {{"both", "int", true, true},
                     {"all", "int", true, true, true},
                     {"fk_only", "int", false, true},
                     {"uk_only", "int", false, false, true},
                     {"none", "int"},
                     {"pk_uk", "int", true, false, true}}}},
                  {}});

    {
        // Sixteen edges join the same pair, so only the label tells them apart: start 0 and end 3
        // give "c03". If edges between one pair were merged or reordered, the labels would show
        // it.
        Fixture f{"every cardinality at each end", {plain("a", "Left"), plain("b", "Right")}, {}};
        for (int s = 0; s < 4; ++s) {
            for (int e = 0; e < 4; ++e)
                f.edges.append({"a", "b", s, e, QStringLiteral("c%1%2").arg(s).arg(e)});
        }
        list.append(f);
    }

    list.append({"self relationship and entity without rows",
                  {{"a", "Employee", {{"id", "int", true}, {"manager_id", "int", false, true}}}, {"b", "Lonely", {}}},
                  {{"a", "a", 2, 3, "manages"}}});

    // Both edges join the same two tables and must stay two. They differ in label and in start
    // cardinality, 0 against 2.
    list.append({"two keys from one table to another",
                  {{"l", "language", {{"language_id", "int", true}, {"name", "text"}}},
                   {"f",
                    "film",
                    {{"film_id", "int", true},
                     {"language_id", "int", false, true},
                     {"original_language_id", "int", false, true}}}},
                  {{"l", "f", 0, 3, "language"}, {"l", "f", 2, 3, "original language"}}});

    // The emoji lies outside the 16-bit range and takes two QChars, so code that handles one QChar
    // at a time could split it. The last title consists of digits that are not ASCII.
    list.append({"unicode titles",
                  {plain("a", QString::fromUtf8("Gr\u00f6\u00dfe")), plain("b", QString::fromUtf8("\u540d\u524d \u8868")),
                   plain("c", QString::fromUtf8("\U0001F600 smile")), plain("d", QString::fromUtf8("x\u00b2")),
                   plain("e", QString::fromUtf8("\u0661\u0662"))},
                  {{"a", "b", 0, 3, QString::fromUtf8("\u00fcber")}, {"c", "d", 0, 3, ""}, {"d", "e", 1, 1, ""}}});

    list.append({"empty titles take the id",
                  {plain("e1", ""), plain("not valid id!", "   "), plain("x", " Customer ")},
                  {{"e1", "not valid id!", 0, 3, ""}, {"x", "e1", 0, 1, ""}}});

    // Different titles can shrink to one identifier: "Order Item" and "Order_Item" both give
    // Order_Item, and both "!!!" give Entity. The later one needs a suffix, while the quoted title
    // still shows the original.
    list.append({"names the sanitiser reshapes",
                  {plain("a", "Order Item"), plain("b", "Order_Item"), plain("c", "123"), plain("d", "--x"),
                   plain("e", "!!!"), plain("f", "!!!"), plain("g", "a.b"), plain("h", "(paren)")},
                  {{"a", "b", 0, 3, ""}, {"c", "d", 0, 3, ""}, {"e", "f", 0, 3, ""}, {"g", "h", 0, 3, ""}}});

    return list;
}

} // namespace mermaid_test
