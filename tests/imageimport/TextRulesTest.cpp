/*
 * Checks the rules that turn words read from a picture of a data model into names, types and match
 * scores. Most tests come in pairs: Qt Test runs the slot ending in _data first to fill a table,
 * then runs the slot of the same name once per row, where QFETCH reads the columns by name and
 * type. The expected values pin exact results, including rough ones that are not proper words, so
 * a changed rule shows up as a named row. The slots share no state and can run in any order.
 */
#include "TestRegistry.h"

#include "imageimport/TextRules.h"

#include <QtTest>

class TextRulesTest : public QObject {
    Q_OBJECT
private slots:
    void typeWordsInOrder()
    {
        const QStringList& words = knownTypeWords();
        // The list's size and three of its positions are pinned, so adding, removing or moving a
        // word across one of these positions fails here. A swap between two other positions would
        // go unnoticed.
        QCOMPARE(words.size(), 36);
        QCOMPARE(words.first(), QStringLiteral("int"));
        QCOMPARE(words.at(21), QStringLiteral("timestamptz"));
        QCOMPARE(words.last(), QStringLiteral("undefined"));
    }

    void normalizeWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // No-break spaces count as spaces: the pair between a and b collapses into one plain
        // space, and the ends are trimmed.
        QTest::newRow("spaces and no-break spaces") << QStringLiteral("  a\u00a0\u00a0b  ") << QStringLiteral("a b");
        QTest::newRow("long run") << QStringLiteral("a      b") << QStringLiteral("a b");
        // A tab is not folded into the space after it, so code that runs later can still see it.
        QTest::newRow("tab stays") << QStringLiteral("a\t b") << QStringLiteral("a\t b");
        QTest::newRow("empty") << QString() << QString();
    }
    void normalizeWhitespace()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: is required in these tests. Inside the class the slot's own name hides
        // the free function, and the slot takes no arguments.
        QCOMPARE(::normalizeWhitespace(text), expected);
    }

    void isIdLikeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ID with blanks") << QStringLiteral("  ID ") << true;
        QTest::newRow("user_id") << QStringLiteral("user_id") << true;
        // The id part may lead or end the name as long as an underscore sets it off; paid and idx
        // below contain the letters without that break and are refused.
        QTest::newRow("id_card") << QStringLiteral("id_card") << true;
        QTest::newRow("paid") << QStringLiteral("paid") << false;
        QTest::newRow("idx") << QStringLiteral("idx") << false;
    }
    void isIdLikeName()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(::isIdLikeName(name), expected);
    }

    void alphanumericLower_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("punctuation dropped") << QStringLiteral("Customer_ID 2!") << QStringLiteral("customerid2");
        // Letters are judged by Unicode, not ASCII, and ß stays one letter instead of becoming ss.
        QTest::newRow("letters beyond ascii") << QStringLiteral("Straße-Ü") << QStringLiteral("straßeü");
    }
    void alphanumericLower()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::alphanumericLower(text), expected);
    }

    void matchStem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Customers") << QStringLiteral("Customers") << QStringLiteral("customer");
        // Case is dropped along with the id ending, so this gives the same stem as Customers and
        // the two can be matched.
        QTest::newRow("CustomerID") << QStringLiteral("CustomerID") << QStringLiteral("customer");
        // Just one final s goes, whether or not it marks a plural. The stem is a key for
        // comparison, not a word to show.
        QTest::newRow("address") << QStringLiteral("address") << QStringLiteral("addres");
        QTest::newRow("status") << QStringLiteral("status") << QStringLiteral("statu");
        // Short names are left whole: bus keeps its s, and id does not shrink to an empty stem.
        QTest::newRow("bus") << QStringLiteral("bus") << QStringLiteral("bus");
        QTest::newRow("id") << QStringLiteral("id") << QStringLiteral("id");
    }
    void matchStem()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(::matchStem(name), expected);
    }

    void nameSimilarity_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("prefix") << QStringLiteral("cust") << QStringLiteral("customer") << 4.0;
        QTest::newRow("inside, long") << QStringLiteral("stom") << QStringLiteral("customer") << 8.0;
        // Three letters found inside the other name are too few to count, while the four of stom
        // above are enough.
        QTest::newRow("inside, short") << QStringLiteral("tom") << QStringLiteral("customer") << 0.0;
        QTest::newRow("empty") << QString() << QStringLiteral("customer") << 0.0;
        // The comparison does not fold case, so a caller that wants Cust to match customer must
        // lower both names first.
        QTest::newRow("case-sensitive") << QStringLiteral("Cust") << QStringLiteral("customer") << 0.0;
    }
    void nameSimilarity()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero,
        // so the 0.0 rows need an exact zero.
        QCOMPARE(::nameSimilarity(a, b), expected);
    }

    void foreignKeyMatchScore_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("expected");
        QTest::newRow("customer_id / Customers") << QStringLiteral("customer_id") << QStringLiteral("Customers") << QStringList() << 14.0;
        QTest::newRow("customer_ref / customer") << QStringLiteral("customer_ref") << QStringLiteral("customer") << QStringList() << 8.0;
        // The shared prefix cust is worth 4, as in the nameSimilarity table, and the _id ending
        // accounts for the other 2. customer_ref above has no such ending and gets just the 8
        // letters of customer.
        QTest::newRow("cust_id / customer") << QStringLiteral("cust_id") << QStringLiteral("customer") << QStringList() << 6.0;
        QTest::newRow("id / customer") << QStringLiteral("id") << QStringLiteral("customer") << QStringList() << 0.0;
        // A prefix scores by its length, here 16 letters, so a long one can pass the 14 that
        // customer_id gets for an equal stem.
        QTest::newRow("long prefixes beat equality")
            << QStringLiteral("organisationunit") << QStringLiteral("organisationunitmember") << QStringList() << 16.0;
        // The title people has nothing in common with buyer_id; the score comes from the key of
        // the same name.
        QTest::newRow("key name wins") << QStringLiteral("buyer_id") << QStringLiteral("people")
                                       << QStringList {QStringLiteral("buyer_id")} << 14.0;
    }
    void foreignKeyMatchScore()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        QFETCH(double, expected);
        QList<QPair<QString, QString>> pairs;
        // The table lists key names alone, so each is paired with the same type to fit the
        // parameter.
        for (const QString& key : keys)
            pairs.append({key, QStringLiteral("uuid")});
        QCOMPARE(::foreignKeyMatchScore(attribute, title, pairs), expected);
    }

    void bestAttributeMatchScore()
    {
        RecognizedBox orders;
        orders.attributes = {{QStringLiteral("id"), QStringLiteral("uuid")},
                             {QStringLiteral("customer_id"), QStringLiteral("uuid")}};
        RecognizedBox customers;
        customers.title = QStringLiteral("Customers");
        // The best attribute decides: id is worth 0 against Customers and customer_id 14, so the
        // result is 14, not a sum or an average.
        QCOMPARE(orders.bestAttributeMatchScore(customers), 14.0);
        // The score depends on which box is asked. This one has no attributes to compare, which
        // gives 0.
        QCOMPARE(customers.bestAttributeMatchScore(orders), 0.0);
    }

    void isKnownTypeWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");
        QTest::newRow("VARCHAR(255)") << QStringLiteral("VARCHAR(255)") << true;
        QTest::newRow("int4") << QStringLiteral("int4") << true;
        QTest::newRow("character") << QStringLiteral("character") << true;
        // An attribute name can pass as a type word too, so a true result alone does not prove
        // that the word is a type.
        QTest::newRow("date_of_birth") << QStringLiteral("date_of_birth") << true;
        QTest::newRow("id") << QStringLiteral("id") << false;
        // This refusal matters to parseAttributeLine, where the line "created at" must stay one
        // name with no type.
        QTest::newRow("at") << QStringLiteral("at") << false;
    }
    void isKnownTypeWord()
    {
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QCOMPARE(::isKnownTypeWord(word), expected);
    }

    void parseAttributeLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("PK with colon") << QStringLiteral("PK id : int") << QStringLiteral("id") << QStringLiteral("int");
        QTest::newRow("fk with bar") << QStringLiteral("fk customer_id | uuid") << QStringLiteral("customer_id") << QStringLiteral("uuid");
        // Without a separator, the last word becomes the type if it is a known type word, and the
        // words before it stay together as the name.
        QTest::newRow("last word a type") << QStringLiteral("first name text") << QStringLiteral("first name") << QStringLiteral("text");
        QTest::newRow("no type") << QStringLiteral("created at") << QStringLiteral("created at") << QString();
        // The first colon ends the name; a later one turns into a space within the type.
        QTest::newRow("two colons") << QStringLiteral("a:b:c") << QStringLiteral("a") << QStringLiteral("b c");
        // Once UK is taken off, the FK after it stays in the name.
        QTest::newRow("UK before FK") << QStringLiteral("UK FK email") << QStringLiteral("FK email") << QString();
        QTest::newRow("tab run splits") << QStringLiteral("name \t text") << QStringLiteral("name") << QStringLiteral("text");
    }
    void parseAttributeLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, type);
        const RecognizedAttribute attribute = ::parseAttributeLine(line);
        QCOMPARE(attribute.name, name);
        QCOMPARE(attribute.type, type);
    }

    void fixOcrConfusions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lAndIDiffer");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* text, const char* expected,
                            bool lAndIDiffer = false) {
            // The texts are decoded as UTF-8 because one row holds a no-break space, which takes
            // two bytes in a narrow string.
            QTest::newRow(name) << QString::fromUtf8(text) << lAndIDiffer << QString::fromUtf8(expected);
        };
        row("customerld", "customerld", "customerId");
        row("field too", "field", "fieId");
        row("ld before capital", "customerldName", "customerIdName");
        row("userlnfo", "userlnfo", "userInfo");
        // The blank is removed and the 1 before d is read as I, while the 2 stays a digit: "order
        // 21d" becomes order2Id.
        row("order 21d", "order 21d", "order2Id");
        // Here the l stands before a complete Id, so it is read as the digit 1.
        row("item lId", "item lId", "item1Id");
        row("TEAMLSCORE", "TEAMLSCORE", "TEAM1score");
        row("emaiI", "emaiI", "email");
        row("eMaiI", "eMaiI", "email");
        row("spaces removed", " a b\u00a0c ", "abc");
        // A font that tells l from I: the l read is an l.
        row("field where l and I differ", "custom_field", "custom_field", true);
        row("ld before a capital where l and I differ", "fieldName", "fieldName", true);
        // The flag holds back the ld rule but not this one: lnfo still becomes Info.
        row("other mends where l and I differ", "userlnfo", "userInfo", true);
    }
    void fixOcrConfusions()
    {
        QFETCH(QString, text);
        QFETCH(bool, lAndIDiffer);
        QFETCH(QString, expected);
        QCOMPARE(::fixOcrConfusions(text, lAndIDiffer), expected);
    }

    void joinLineWords_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<double>>("lefts");
        QTest::addColumn<QString>("expected");
        // The words are put in order by left edge, 10 before 50, giving userld, and the result
        // shows that the ld ending is mended as well.
        QTest::newRow("ordered by left edge") << QStringList {QStringLiteral("ld"), QStringLiteral("user")}
                                              << QList<double> {50, 10} << QStringLiteral("userId");
        QTest::newRow("none") << QStringList() << QList<double>() << QString();
        QTest::newRow("three words") << QStringList {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}
                                     << QList<double> {30, 10, 20} << QStringLiteral("abc");
    }
    void joinLineWords()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<double>, lefts);
        QFETCH(QString, expected);
        QList<OcrWord> words;
        // The boxes differ only in their left edge, so nothing else can decide the order. Each row
        // needs as many edges as texts, since lefts is read at the same index.
        for (int i = 0; i < texts.size(); ++i)
            words.append(OcrWord {QRectF(lefts.at(i), 0, 10, 10), texts.at(i)});
        QCOMPARE(::joinLineWords(words), expected);
    }

    void isRepeatedLetterNoise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("llll") << QStringLiteral("llll") << true;
        QTest::newRow("IIII") << QStringLiteral("IIII") << true;
        // Case is ignored, so l and L count as the same letter.
        QTest::newRow("lLlL") << QStringLiteral("lLlL") << true;
        QTest::newRow("lll") << QStringLiteral("lll") << false;
        QTest::newRow("Il") << QStringLiteral("Il") << false;
        QTest::newRow("ab") << QStringLiteral("ab") << false;
        // One different character at the end does not save a run of four, whereas a run of three,
        // as in lll, is still accepted as text.
        QTest::newRow("aaaa1") << QStringLiteral("aaaa1") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void isRepeatedLetterNoise()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(::isRepeatedLetterNoise(text), expected);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the full class definition.
TESSVAR_TEST(TextRulesTest)
#include "TextRulesTest.moc"
