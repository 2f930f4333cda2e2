/*
 * Feeds short diagram texts to readMermaidText and to the lookup, cardinality and entity-code
 * helpers, and compares what comes back with expectations written out by hand. The reader fills
 * lists of structs, so two summary functions flatten them into one string that a table row can
 * state as text. Slots ending in _data fill a Qt Test table, and the slot of the same name without
 * that ending runs once per row, fetching the columns by name. Cardinalities are plain ints
 * throughout: 0 is exactly one, 1 is one or more, 2 is zero or one, 3 is zero or more.
 */
#include "TestRegistry.h"

#include "exchange/MermaidReader.h"

#include <QtTest>

namespace {

// "name|label{type name flags,...}" per entity joined by ";", flags P F U.
QString entitySummary(const QList<MermaidEntity>& entities)
{
    QStringList out;
    for (const MermaidEntity& e : entities) {
        QString s = e.name + QLatin1Char('|') + e.label;
        // An entity without rows gets no braces, so an expected "A|A" also states that no
        // attribute was read, and an empty block looks the same as no block.
        if (!e.attributes.isEmpty()) {
            QStringList rows;
            for (const MermaidAttribute& a : e.attributes) {
                QString flags;
                if (a.isPrimaryKey)
                    flags += QLatin1Char('P');
                if (a.isForeignKey)
                    flags += QLatin1Char('F');
                if (a.isUniqueKey)
                    flags += QLatin1Char('U');
                // The flags bring their own leading space, so a row without keys ends at its name.
                // Their order is fixed by the code above, not by the text: "fk,uk" and "uk,fk"
                // both give FU.
                rows << (a.type + QLatin1Char(' ') + a.name + (flags.isEmpty() ? QString() : QLatin1Char(' ') + flags));
            }
            s += QLatin1Char('{') + rows.join(QLatin1Char(',')) + QLatin1Char('}');
        }
        out << s;
    }
    return out.join(QLatin1Char(';'));
}

// "from>to start,end label" per relationship joined by ";".
QString relationshipSummary(const QList<MermaidRelationship>& relationships)
{
    QStringList out;
    // The label goes in last, so no later arg() call can take a percent sign in it for a place
    // marker. trimmed() drops the space left behind by an empty label, which gives "A>B 0,3".
    for (const MermaidRelationship& r : relationships)
        out << QStringLiteral("%1>%2 %3,%4 %5").arg(r.from, r.to).arg(r.startCard).arg(r.endCard).arg(r.label).trimmed();
    return out.join(QLatin1Char(';'));
}

} // namespace

// Qt Test runs the private slots and pairs a test with its table by name alone, so renaming one of
// a pair means renaming the other. Q_OBJECT in a .cpp file also needs the .moc include at the end.
class MermaidReaderTest : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void reasons_data();
    void reasons();
    void equalTitlesKeepTheirEntities();
    void entityLookup();
    void cardinalityWords_data();
    void cardinalityWords();
    void entityCodes_data();
    void entityCodes();
};

void MermaidReaderTest::statements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entities");
    QTest::addColumn<QString>("relationships");
    QTest::addColumn<int>("skipped");
    // Values are streamed in the order of the addColumn calls above. The count of skipped lines
    // defaults to 0, so a row that leaves it out still asserts that nothing was dropped.
    const auto row = [](const char* name, const QString& text, const QString& entities, const QString& rels,
                        int skipped = 0) { QTest::newRow(name) << text << entities << rels << skipped; };
    row("one to many", "erDiagram\nCUSTOMER ||--o{ ORDER : places", "CUSTOMER|CUSTOMER;ORDER|ORDER",
        "CUSTOMER>ORDER 0,3 places");
    // When the left end is many (1 or 3) and the right end is one (0 or 2), the reader swaps them
    // so that from is the one side. Here ORDER has 3 and CUSTOMER 0, which becomes CUSTOMER>ORDER
    // 0,3. The entity list keeps the order of the text.
    row("many to one exchanges the ends", "erDiagram\nORDER }o--|| CUSTOMER : placed by", "ORDER|ORDER;CUSTOMER|CUSTOMER",
        "CUSTOMER>ORDER 0,3 placed by");
    // After the exchange both statements have the same ends and cardinalities and differ in their
    // text alone, yet neither replaces the other.
    row("other text between one pair is kept", "erDiagram\nCUSTOMER ||--o{ ORDER : places\nORDER }o--|| CUSTOMER : placed by",
        "CUSTOMER|CUSTOMER;ORDER|ORDER", "CUSTOMER>ORDER 0,3 places;CUSTOMER>ORDER 0,3 placed by");
    // Mermaid draws every line: two keys between one pair of tables often share a verb or have no text.
    row("repeat in either order, any case, is kept",
        "erDiagram\nA ||--o{ B : Has\nB }|--|| A :  has \nA ||--o{ B : has", "A|A;B|B",
        "A>B 0,3 Has;A>B 0,1 has;A>B 0,3 has");
    // The third line already has its one side on the left, so it stays B>A. Its empty quoted text
    // reads the same as no text.
    row("repeat without text is kept", "erDiagram\nA ||--o{ B\nA ||--|| B\nB ||--o{ A : \"\"", "A|A;B|B",
        "A>B 0,3;A>B 0,0;B>A 0,3");
    // Ends of the same kind, one to one or many to many, are never exchanged, so from is simply
    // the name written first.
    row("one to one runs as written", "erDiagram\nPERSON ||--|| PASSPORT : has", "PERSON|PERSON;PASSPORT|PASSPORT",
        "PERSON>PASSPORT 0,0 has");
    row("many to many runs as written", "erDiagram\nSTUDENT }|..|{ COURSE : takes", "STUDENT|STUDENT;COURSE|COURSE",
        "STUDENT>COURSE 1,1 takes");
    // Words follow the same exchange rule as symbols: A has 1 (one or more) and B has 2 (zero or
    // one), so B comes first with 2,1.
    row("words exchange the ends", "erDiagram\nA one or more to zero or one B", "A|A;B|B", "B>A 2,1");
    row("words with optionally", "erDiagram\nA 1 optionally to many(0) B", "A|A;B|B", "A>B 0,3");
    row("only one to 1+", "erDiagram\nA only one to 1+ B", "A|A;B|B", "A>B 0,1");
    // A line that is no statement gives nothing, not even the entities it names, and is counted.
    row("words must end a word", "erDiagram\nA one or moreX to 1 B\nC", "C|C", "", 1);
    row("no connector", "erDiagram\nCUSTOMER || ORDER\nX", "X|X", "", 1);
    // "A B" and "C  D" are neither a name nor a relationship, which makes two skipped lines. A and
    // B are in the list because of the middle line alone.
    row("two names", "erDiagram\nA B\nA ||--o{ B : x\n  C  D  \n", "A|A;B|B", "A>B 0,3 x", 2);
    // A 1 may touch the line that follows it, with dashes or dots, while the hyphen in LINE-ITEM
    // stays part of the name. In the last statement A has 1 and B has 0, so the ends are
    // exchanged.
    row("1 before the line",
        "erDiagram\nCUSTOMER 1--1 ORDER : x\nORDER 1--o{ LINE-ITEM : y\nUSER 1..1 PROFILE\nA 1+--1 B",
        "CUSTOMER|CUSTOMER;ORDER|ORDER;LINE-ITEM|LINE-ITEM;USER|USER;PROFILE|PROFILE;A|A;B|B",
        "CUSTOMER>ORDER 0,0 x;ORDER>LINE-ITEM 0,3 y;USER>PROFILE 0,0;B>A 0,1");
    row("symbols and words mixed", "erDiagram\nA ||--one or more B\nC zero or one..}| D", "A|A;B|B;C|C;D|D",
        "A>B 0,1;C>D 2,1");
    // A bare "many" counts as 3. T5 is listed before T6 although the relationship runs T6>T5,
    // since entities are listed by first appearance.
    row("many and one",
        "erDiagram\nT5 many optionally to one T6 : test\nT7 one to many T8\nT9 many to many T10",
        "T5|T5;T6|T6;T7|T7;T8|T8;T9|T9;T10|T10", "T6>T5 0,3 test;T7>T8 0,3;T9>T10 3,3");
    // These statements are consumed without being counted as skipped, and the lines a and b inside
    // the block do not become entities.
    row("accessibility statements", "erDiagram\naccTitle: Shop\naccDescr: the shop\naccDescr {\n a\n b\n}\nA",
        "A|A", "");
    row("a block opens on the next line", "erDiagram\nA\n{\n int x\n}", "A|A{int x}", "");
    row("underscores stay in names", "erDiagram\norder_item { int order_id PK }", "order_item|order_item{int order_id P}",
        "");
    // Asterisks and backticks around a name go even without quotes, so *a_b* gives a_b, but an
    // unquoted _x_ keeps its underscores.
    row("emphasis goes, underscores stay",
        "erDiagram\n**Bold** ||--o{ `code` : x\n\"snake_case_name\"\n*a_b*\n_x_",
        "Bold|Bold;code|code;snake_case_name|snake_case_name;a_b|a_b;_x_|_x_", "Bold>code 0,3 x");
    // Markdown's underscore emphasis opens and closes words; quoted titles only.
    row("markdown title", "erDiagram\n\"This **is** _Markdown_\"\nA[\"__Strong__ and a_b _c\"]\n\"_x_y_\"",
        "This is Markdown|This is Markdown;A|Strong and a_b _c;x_y|x_y", "");
    // Keys match in any case, with or without a space after the comma, and an asterisk before the
    // name means primary key. The quoted "PK" on the last row is comment text, so e gets F and U
    // but not P.
    row("key lists", "erDiagram\nA {\n string a PK, FK\n string b PK,FK\n string c pk\n string *d\n string e fk,uk \"PK\"\n}",
        "A|A{string a PF,string b PF,string c P,string d P,string e FU}", "");
    // The row without a name counts as skipped, while the blank lines in the block do not.
    row("lone asterisk is no row", "erDiagram\nA {\n int *\n int x\n\n  \n}", "A|A{int x}", "", 1);
    row("a word alone is no row", "erDiagram\nA {\n id\n int x %% c\n %% c\n} B {\n}", "A|A{int x};B|B", "",
        1);
    // The brace ends the block even inside the quoted comment. What follows is read as statements:
    // b becomes an entity, and "int y" and the last brace are the two skipped lines.
    row("brace in a comment closes the block", "erDiagram\nA {\n int x \"a } b\n int y\n}", "A|A{int x};b|b",
        "", 2);
    // The first alias wins, so "Other" is ignored. The relationship finds the entity through its
    // label Client, and from holds that label rather than the name CUSTOMER.
    row("alias names the entity", "erDiagram\nCUSTOMER[Client]\nCUSTOMER[\"Other\"]\nClient ||--o{ ORDER : x",
        "CUSTOMER|Client;ORDER|ORDER", "Client>ORDER 0,3 x");
    // Style statements are known and passed over, so they add nothing to the skipped count. The
    // next row shows that class is still a name when a connector follows it.
    row("style lines create nothing", "erDiagram\nstyle A fill:#f00\nclassDef foo fill:#f00\nclass A foo\nB", "B|B", "");
    row("entity named class", "erDiagram\nclass ||--o{ B : x", "class|class;B|B", "class>B 0,3 x");
    row("comments and directives vanish", "erDiagram\n%% c\n%%{init: {\n}}%%\nA\n%%{ unclosed", "A|A", "");
    row("direction statement", "erDiagram\ndirection LR\nA\nDirection\ttb\nB", "A|A;B|B", "");
    row("names beginning with direction", "erDiagram\ndirections\nB\ndirection_x ||--o{ B : y",
        "directions|directions;B|B;direction_x|direction_x", "direction_x>B 0,3 y");
    // The value must stand on the same line as the keyword. Otherwise both words are taken as
    // names, and neither line is skipped.
    row("direction without a direction on its line", "erDiagram\ndirection\nLR", "direction|direction;LR|LR", "");
    row("comment marks in a text belong to it", "erDiagram\nA ||--o{ B : has %% note", "A|A;B|B", "A>B 0,3 has %% note");
    // Text without quotes runs to the end of its line, as in the row above, but quoted text stops
    // at the closing quote, which leaves C as a statement of its own.
    row("quoted text ends at its quote", "erDiagram\nA ||--o{ B : \"x y\" C", "A|A;B|B;C|C", "A>B 0,3 x y");
    row("first of two fences", "# Doc\n```mermaid\nerDiagram\nA\n```\n```mermaid\nerDiagram\nB\n```", "A|A", "");
    // Without a closing fence there is no block to cut out, so the keyword is looked for in the
    // whole text and still found.
    row("unclosed fence searches the whole text", "```mermaid\nerDiagram\nA\n", "A|A", "");
    // The keyword in the title must not start the diagram, or the rest of that line would be read
    // as statements.
    row("front matter", "---\ntitle: erDiagram x\n---\nerDiagram\nA", "A|A", "");
    row("front matter without its end", "---\nerDiagram\nA", "A|A", "");
    row("second keyword is a name", "erDiagram\nerDiagram\nA", "erDiagram|erDiagram;A|A", "");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the e of erDiagram is one. A lone carriage return ends a line too, so A and B
    // are separate statements.
    row("byte-order mark and carriage returns", QString::fromUtf8("\xef\xbb\xbf" "erDiagram\r\nA\rB\r\n"), "A|A;B|B", "");
    row("a line of stray characters is skipped", "erDiagram\n{ } | : ; [ ] A\nB", "B|B", "", 1);
    // The semicolon separates statements, so the last line gives two entities and is not a pair of
    // names.
    row("a line starting with two dots is skipped", "erDiagram\n.. A\nB ; C", "B|B;C|C", "", 1);
    row("class shorthand", "erDiagram\nA:::foo[\"Alias\"] ||--o{ B:::bar.baz : x", "A|Alias;B|B", "Alias>B 0,3 x");
    row("self relationship", "erDiagram\nA ||--o{ A : parent", "A|A", "A>A 0,3 parent");
    // The search for the second name stops at the line end. B on the next line is a statement of
    // its own, and A is not created by the failed one.
    row("missing second name", "erDiagram\nA ||--o{\nB", "B|B", "", 1);
    row("an empty quoted name skips its line", QString::fromUtf8("erDiagram\n\"\"\U0001F600 x\ny"),
        QString::fromUtf8("y|y"), "", 1);
    // Reading goes on right after the keyword, on the same line, so the next word becomes an
    // entity.
    row("prose after the keyword", "Some erDiagram here", "here|here", "");
    // This row and the next five fix where the header may stand: a keyword within a comment or
    // directive does not count, even when the directive spans lines, but one after a directive's
    // end on the same line does.
    row("commented keyword is no header", "%% erDiagram of the shop\n%% CUSTOMER places orders\nerDiagram\nA ||--o{ B : x",
        "A|A;B|B", "A>B 0,3 x");
    row("keyword after a comment mark on its line", "x %% erDiagram y\nerDiagram\nA", "A|A", "");
    row("keyword inside a directive", "%%{init: {'t': 'erDiagram'}}%%\nerDiagram\nA", "A|A", "");
    row("keyword after a directive on its line", "%%{init: {}}%% erDiagram\nA", "A|A", "");
    row("keyword in a directive over lines", "%%{init:\nerDiagram\n}%%\nerDiagram\nA", "A|A", "");
    // The underscore becomes a comma only when the parentheses hold digits, one underscore and
    // digits: (7_2) turns into (7,2), while t_1_2, (a_1) and (1__2) stay as written.
    row("digits in a type's parentheses", "erDiagram\nA {\n DECIMAL(7_2) a\n NUMERIC(15_2)_x b\n t_1_2 c\n x(a_1) d\n x(1__2) e\n}",
        "A|A{DECIMAL(7,2) a,NUMERIC(15,2)_x b,t_1_2 c,x(a_1) d,x(1__2) e}", "");
}

void MermaidReaderTest::statements()
{
    QFETCH(QString, text);
    QFETCH(QString, entities);
    QFETCH(QString, relationships);
    QFETCH(int, skipped);
    QList<MermaidEntity> gotEntities;
    QList<MermaidRelationship> gotRelationships;
    QString error;
    // Starting at -1 makes a count that was never written fail even in the rows that expect 0.
    int gotSkipped = -1;
    QVERIFY2(readMermaidText(text, gotEntities, gotRelationships, &error, &gotSkipped), qPrintable(error));
    QCOMPARE(entitySummary(gotEntities), entities);
    QCOMPARE(relationshipSummary(gotRelationships), relationships);
    QCOMPARE(gotSkipped, skipped);
}

void MermaidReaderTest::reasons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // The first reason means that no header was found, the second that a header was found but no
    // entity came after it. Comments, directions and style lines do not count as entities.
    const QString noKeyword = QStringLiteral("No Mermaid erDiagram was found in the file.");
    const QString noEntities = QStringLiteral("The Mermaid file does not define any ER entities.");
    QTest::newRow("empty") << QString() << noKeyword;
    QTest::newRow("no keyword") << QStringLiteral("graph TD\nA-->B") << noKeyword;
    QTest::newRow("keyword inside a word") << QStringLiteral("erDiagrams\nA") << noKeyword;
    QTest::newRow("only comments") << QStringLiteral("erDiagram\n%% nothing\n%%{x}%%\n") << noEntities;
    QTest::newRow("only a direction") << QStringLiteral("erDiagram\ndirection TB\n") << noEntities;
    QTest::newRow("only style lines") << QStringLiteral("erDiagram\nstyle A fill:red\n") << noEntities;
    QTest::newRow("keyword only in comments") << QStringLiteral("%% erDiagram\n  %% an erDiagram\nA\n") << noKeyword;
}

void MermaidReaderTest::reasons()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    // Both lists start with one stale entry, so the isEmpty checks below prove that a failed read
    // clears them and does not just leave them alone.
    QList<MermaidEntity> entities{{"stale", "stale", {}}};
    QList<MermaidRelationship> relationships{{}};
    QString error;
    QVERIFY(!readMermaidText(text, entities, relationships, &error));
    QCOMPARE(error, reason);
    QVERIFY(entities.isEmpty());
    QVERIFY(relationships.isEmpty());
    QVERIFY(!readMermaidText(text, entities, relationships, nullptr)); // a null error is never written

    // Success does not reset the error string, so a caller has to go by the return value and not
    // by whether the string is empty.
    QString untouched = QStringLiteral("untouched");
    QVERIFY(readMermaidText(QStringLiteral("erDiagram\nA"), entities, relationships, &untouched));
    QCOMPARE(untouched, QStringLiteral("untouched"));
}

void MermaidReaderTest::equalTitlesKeepTheirEntities()
{
    // The writer's form of two entities titled Customer and CUSTOMER.
    const QString text = QStringLiteral("erDiagram\nCustomer\nCUSTOMER_2[\"CUSTOMER\"]\nOrder\n"
                                        "Customer ||--o{ Order : a\nCUSTOMER_2 ||--o{ Order : b\n");
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    QVERIFY(readMermaidText(text, entities, relationships, nullptr));
    // Entity names and labels are matched without regard to case, yet the alias CUSTOMER must not
    // merge with the earlier Customer. The indexes below tell the two apart where the labels would
    // differ by case alone.
    QCOMPARE(entitySummary(entities), QStringLiteral("Customer|Customer;CUSTOMER_2|CUSTOMER;Order|Order"));
    QCOMPARE(relationships.size(), 2);
    QCOMPARE(relationships.at(0).fromIndex, 0);
    QCOMPARE(relationships.at(1).fromIndex, 1);
    QCOMPARE(relationships.at(1).toIndex, 2);
}

void MermaidReaderTest::entityLookup()
{
    QList<MermaidEntity> entities;
    // An empty name is refused with -1 and adds nothing, which is why the next call gets index 0.
    QCOMPARE(findOrAddMermaidEntity(entities, QString(), QString()), -1);
    QCOMPARE(findOrAddMermaidEntity(entities, "cust", "cust"), 0);
    QCOMPARE(findOrAddMermaidEntity(entities, "CUST", "Client"), 0); // first alias stays for good
    QCOMPARE(entities.at(0).label, QStringLiteral("Client"));
    QCOMPARE(findOrAddMermaidEntity(entities, "x", "Other"), 1); // an alias never finds by label
    // Name and label are equal here, meaning no alias was given, and then the search covers labels
    // as well. CLIENT finds the entry whose name is cust.
    QCOMPARE(findOrAddMermaidEntity(entities, "CLIENT", "CLIENT"), 0);
    QCOMPARE(findOrAddMermaidEntity(entities, "cust", "Later"), 0);
    QCOMPARE(entities.at(0).label, QStringLiteral("Client"));
    QCOMPARE(findMermaidEntity(entities, "client"), 0);
    QCOMPARE(findMermaidEntity(entities, "OTHER"), 1);
    QCOMPARE(findMermaidEntity(entities, "nobody"), -1);
}

void MermaidReaderTest::cardinalityWords_data()
{
    // The end column is the position just after the last word, before any space: "One Or Zero" is
    // 11 characters long. Rows that are refused expect -1 and 0, the values the test starts with.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("end");
    QTest::newRow("one or zero") << "One Or Zero x" << true << 2 << 11;
    QTest::newRow("zero or many") << "zero or many" << true << 3 << 12;
    QTest::newRow("many(1)") << "many(1) x" << true << 1 << 7;
    QTest::newRow("many(1) before a letter") << "many(1)x" << false << -1 << 0;
    QTest::newRow("0+") << "0+ x" << true << 3 << 2;
    QTest::newRow("lone 1") << "1 x" << true << 0 << 1;
    QTest::newRow("1 before colon") << "1:" << true << 0 << 1;
    QTest::newRow("1 at the end") << "1" << true << 0 << 1;
    // A digit after the 1 makes it another number, whereas a space, a colon, a connector or the
    // end of the text lets it stand.
    QTest::newRow("12") << "12 x" << false << -1 << 0;
    QTest::newRow("1 before a connector") << "1--o{" << true << 0 << 1;
    QTest::newRow("1 before dots") << "1..1" << true << 0 << 1;
    QTest::newRow("many") << "Many to" << true << 3 << 4;
    QTest::newRow("one") << "one--" << true << 0 << 3;
    // The longer phrase has to be tried first. If "one" matched here, the result would be 0 ending
    // at 3 instead of 1 ending at 11.
    QTest::newRow("one or more before one") << "one or more x" << true << 1 << 11;
    QTest::newRow("many(0) before many") << "many(0)" << true << 3 << 7;
    QTest::newRow("no word end") << "only oneX" << false << -1 << 0;
    QTest::newRow("one before a letter") << "ones" << false << -1 << 0;
    // A leading comment is passed over and counts towards the position: 5 characters with its line
    // break, plus 8 for "only one", make 13.
    QTest::newRow("after a comment") << "%% c\nonly one" << true << 0 << 13;
}

void MermaidReaderTest::cardinalityWords()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(int, card);
    QFETCH(int, end);
    // A refused text must leave both variables as they are, so that the caller can try something
    // else at the same position.
    int pos = 0;
    int got = -1;
    QCOMPARE(parseMermaidCardinalityWords(text, pos, got), read);
    QCOMPARE(got, card);
    QCOMPARE(pos, end);
}

void MermaidReaderTest::entityCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("quote") << "a#quot;b" << "a\"b";
    QTest::newRow("decimal") << "#92;#37;#35;" << "\\%#";
    // 128512 is U+1F600, which takes two UTF-16 units in a QString, so one code can decode to two
    // QChars.
    QTest::newRow("beyond the basic plane") << "#128512;" << QString::fromUtf8("\U0001F600");
    QTest::newRow("unknown name stays") << "#amp;" << "#amp;";
    QTest::newRow("no semicolon") << "#92 x" << "#92 x";
    // Numbers that are no character stay as written: this one lies beyond U+10FFFF, and 55296 in
    // the next row is 0xD800, the first surrogate.
    QTest::newRow("too large") << "#99999999;" << "#99999999;";
    QTest::newRow("surrogate") << "#55296;" << "#55296;";
    // The NUL is appended as a QChar because a QString built from a C string would end at it.
    QTest::newRow("zero, as the writer codes a NUL") << "a#0;" << QString("a") + QChar(0);
    QTest::newRow("lone hash") << "#" << "#";
    // Decoding is a single pass. The hash that comes out of #35; is not joined with the "quot;"
    // behind it to form a new code.
    QTest::newRow("encoded hash") << "#35;quot;" << "#quot;";
}

void MermaidReaderTest::entityCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeMermaidEntityCodes(text), decoded);
}

TESSVAR_TEST(MermaidReaderTest)
#include "MermaidReaderTest.moc"
