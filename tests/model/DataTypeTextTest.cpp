/*
 * Tests the conversion between a column type written as text, such as "NUMERIC(10,2)", and its
 * parts: base name, length, precision and scale. Parsing decides through the numeric type names
 * whether a single number is a length or a precision, and formatting uses the same split to choose
 * which sizes to print. In both directions -1 means that a size is absent. Text whose suffix is
 * not understood is kept whole as the base name, so that nothing the user typed is lost. The round
 * trip test ties the two functions together.
 */
#include "TestRegistry.h"

#include "model/DataTypeText.h"

#include <QtTest>

// Qt Test pairs each slot with the "_data" slot of the same name, which supplies its rows.
// Renaming one without the other leaves the test without data.
class DataTypeTextTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void numericNames_data();
    void numericNames();
    void roundTrip_data();
    void roundTrip();
};

// A rejected suffix gives a uniform result: the trimmed text becomes the base, the three sizes
// stay -1 and hasArgs is false.
void DataTypeTextTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("hasArgs");

    // Fixes the column order and types in one place, since the values streamed into a row must
    // match the addColumn calls above.
    const auto row = [](const char* name, const QString& text, const QString& base, int length, int precision,
                        int scale, bool hasArgs) {
        QTest::newRow(name) << text << base << length << precision << scale << hasArgs;
    };
    row("length", "VARCHAR(20)", "VARCHAR", 20, -1, -1, true);
    row("precision and scale", "NUMERIC(10,2)", "NUMERIC", -1, 10, 2, true);
    row("precision only", "DECIMAL(10)", "DECIMAL", -1, 10, -1, true);
    row("space before suffix", "CHAR (10)", "CHAR", 10, -1, -1, true);
    // INT is not among the numeric names, so 11 is stored as a length, whereas the same form on
    // FLOAT gives a precision.
    row("integer size is a length", "INT(11)", "INT", 11, -1, -1, true);
    row("float precision", "FLOAT(53)", "FLOAT", -1, 53, -1, true);
    // A size counts only at the very end of the text. Here words follow the parenthesis, so the 6
    // remains part of the name.
    row("words after suffix", "TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6) WITH TIME ZONE", -1, -1, -1,
        false);
    row("word after suffix", "INT(11) UNSIGNED", "INT(11) UNSIGNED", -1, -1, -1, false);
    row("not a number", "VARCHAR(MAX)", "VARCHAR(MAX)", -1, -1, -1, false);
    // Two numbers mean precision and scale, which a non-numeric type does not have.
    row("pair on non-numeric", "VARCHAR(10,2)", "VARCHAR(10,2)", -1, -1, -1, false);
    row("empty", "", "", -1, -1, -1, false);
    row("lower case length", "varchar(20)", "varchar", 20, -1, -1, true);
    row("lower case pair", "numeric(10,2)", "numeric", -1, 10, 2, true);
    // Blanks around a number are skipped, but the next row shows that a blank between digits is
    // not: "1 0" must not become 10.
    row("spaces inside suffix", "DECIMAL( 10 , 2 )", "DECIMAL", -1, 10, 2, true);
    row("space inside number", "DECIMAL(1 0)", "DECIMAL(1 0)", -1, -1, -1, false);
    row("starts with paren", "(10)", "(10)", -1, -1, -1, false);
    row("empty suffix", "NUMERIC()", "NUMERIC()", -1, -1, -1, false);
    row("signed size", "DECIMAL(-1)", "DECIMAL(-1)", -1, -1, -1, false);
    // The last group is taken as the size, and the earlier one stays in the base name.
    row("last group only", "VARCHAR(10)(20)", "VARCHAR(10)", 20, -1, -1, true);
    row("surrounding blanks", "  INTEGER  ", "INTEGER", -1, -1, -1, false);
    // Zero is a real size and has to stay distinct from -1, so code must not test for a size with
    // "greater than zero".
    row("zero is a size", "VARCHAR(0)", "VARCHAR", 0, -1, -1, true);
    // 2147483647 is the largest 32-bit int and is accepted; one more, tested below, is rejected.
    row("largest int", "VARCHAR(2147483647)", "VARCHAR", 2147483647, -1, -1, true);
    row("leading zeros", "VARCHAR(007)", "VARCHAR", 7, -1, -1, true);
    row("multi-word numeric", "DOUBLE PRECISION(8,3)", "DOUBLE PRECISION", -1, 8, 3, true);
    row("blank name before paren", "  (10)", "(10)", -1, -1, -1, false);
    row("no closing paren", "VARCHAR(20", "VARCHAR(20", -1, -1, -1, false);
    row("decimal point", "NUMERIC(10.2)", "NUMERIC(10.2)", -1, -1, -1, false);
    // These are Arabic-Indic digits. Unicode-aware digit tests accept them, so the parser has to
    // check for ASCII digits.
    row("non-ascii digits", QString::fromUtf8("VARCHAR(\u0662\u0660)"),
        QString::fromUtf8("VARCHAR(\u0662\u0660)"), -1, -1, -1, false);
    // Sizes beyond an int are malformed, not zero.
    row("oversized length", "VARCHAR(99999999999)", "VARCHAR(99999999999)", -1, -1, -1, false);
    row("one past int max", "VARCHAR(2147483648)", "VARCHAR(2147483648)", -1, -1, -1, false);
    row("oversized precision", "NUMERIC(99999999999,2)", "NUMERIC(99999999999,2)", -1, -1, -1, false);
    row("oversized scale", "NUMERIC(10,99999999999)", "NUMERIC(10,99999999999)", -1, -1, -1, false);
    // 4294967296 is 2 to the power of 32, which would become 0 if it were cut down to 32 bits.
    row("oversized single numeric", "DECIMAL(4294967296)", "DECIMAL(4294967296)", -1, -1, -1, false);
}

void DataTypeTextTest::parse()
{
    QFETCH(QString, text);
    const ParsedDataType parsed = parseDataType(text);
    QTEST(parsed.base, "base");
    QTEST(parsed.length, "length");
    QTEST(parsed.precision, "precision");
    QTEST(parsed.scale, "scale");
    QTEST(parsed.hasArgs, "hasArgs");
}

// A size passed as an argument wins over one in the text, and -1 falls back to the text. Sizes
// that do not suit the type are dropped silently.
void DataTypeTextTest::format_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char* name, const QString& type, int length, int precision, int scale,
                        const QString& expected) {
        QTest::newRow(name) << type << length << precision << scale << expected;
    };
    row("length", "VARCHAR", 20, -1, -1, "VARCHAR(20)");
    row("zero length", "VARCHAR", 0, -1, -1, "VARCHAR(0)");
    row("precision ignored for text type", "VARCHAR", -1, 10, 2, "VARCHAR");
    row("precision and scale", "NUMERIC", -1, 10, 2, "NUMERIC(10,2)");
    row("precision only", "NUMERIC", -1, 10, -1, "NUMERIC(10)");
    // A scale cannot be printed alone, because "(2)" would read back as a precision.
    row("scale without precision", "NUMERIC", -1, -1, 2, "NUMERIC");
    row("length ignored for numeric", "NUMERIC", 5, -1, -1, "NUMERIC");
    row("size from text", "VARCHAR(20)", -1, -1, -1, "VARCHAR(20)");
    row("argument wins", "VARCHAR(20)", 50, -1, -1, "VARCHAR(50)");
    // The sizes are merged one by one: precision 12 comes from the argument, scale 2 from the
    // text, giving "NUMERIC(12,2)".
    row("scale from text", "NUMERIC(10,2)", -1, 12, -1, "NUMERIC(12,2)");
    row("spaces dropped", "CHAR (10)", -1, -1, -1, "CHAR(10)");
    // The suffix is not a size, so the whole text is the base. Appending the length would give
    // "VARCHAR(MAX)(10)".
    row("not a suffix", "VARCHAR(MAX)", 10, -1, -1, "VARCHAR(MAX)");
    row("words after suffix", "TIMESTAMP(6) WITH TIME ZONE", 3, -1, -1, "TIMESTAMP(6) WITH TIME ZONE");
    row("not a suffix trimmed", "  VARCHAR(MAX)  ", -1, -1, -1, "VARCHAR(MAX)");
    // Without a name there is nothing to attach the sizes to, so the result is empty even though
    // three sizes are given.
    row("empty", "", 10, 5, 2, "");
    row("blank", "   ", 10, 5, 2, "");
    row("case kept", "  varchar ", 12, -1, -1, "varchar(12)");
    row("spaces in suffix dropped", "DECIMAL( 10 , 2 )", -1, -1, -1, "DECIMAL(10,2)");
    // Guards against building the result with chained QString::arg calls, which would replace the
    // "%1" in the type name.
    row("percent in base", "A%1", 3, -1, -1, "A%1(3)");
    row("oversized size kept whole", "VARCHAR(99999999999)", 10, -1, -1, "VARCHAR(99999999999)");
}

void DataTypeTextTest::format()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QTEST(formatDataType(type, length, precision, scale), "expected");
}

void DataTypeTextTest::numericNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("numeric");

    const char* const numericNames[] = {"NUMBER",     "NUMERIC",      "DECIMAL",       "DEC",
                                        "FLOAT",      "DOUBLE",       "REAL",          "MONEY",
                                        "SMALLMONEY", "BINARY_FLOAT", "BINARY_DOUBLE", "DOUBLE PRECISION",
                                        "FIXED",      "FLOAT4",       "FLOAT8"};
    for (const char* name : numericNames)
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("lower case") << "double precision" << true;
    QTest::newRow("mixed case") << "Double Precision" << true;
    QTest::newRow("blanks around") << " MONEY " << true;
    QTest::newRow("integer") << "INTEGER" << false;
    QTest::newRow("int") << "INT" << false;
    // The check takes a bare name, so callers have to strip the size first. Case and outer blanks
    // are ignored, but the inner space must be single.
    QTest::newRow("with suffix") << "DECIMAL(10,2)" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("doubled inner space") << "DOUBLE  PRECISION" << false;
}

void DataTypeTextTest::numericNames()
{
    QFETCH(QString, type);
    QTEST(isNumericType(type), "numeric");
}

// What a column stores (parsed sizes) must format back to the same text, and that text must parse
// back to the same sizes.
void DataTypeTextTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("length") << "VARCHAR(20)"
                            << "VARCHAR(20)";
    QTest::newRow("pair") << "NUMERIC(10,2)"
                          << "NUMERIC(10,2)";
    QTest::newRow("precision") << "FLOAT(53)"
                               << "FLOAT(53)";
    QTest::newRow("no size") << "TEXT"
                             << "TEXT";
    QTest::newRow("zero") << "CHAR(0)"
                          << "CHAR(0)";
    // Parsing gives "decimal", 5 and 0; formatting writes them without blanks. The scale of 0 must
    // be printed because it was given.
    QTest::newRow("spaced") << " decimal ( 5 , 0 ) "
                            << "decimal(5,0)";
    QTest::newRow("multi-word") << "TIMESTAMP WITH TIME ZONE"
                                << "TIMESTAMP WITH TIME ZONE";
    // Parsing keeps this whole as the base with no sizes, and so formatting returns it unchanged.
    QTest::newRow("words after") << "INT(11) UNSIGNED"
                                 << "INT(11) UNSIGNED";
    QTest::newRow("oversized") << "VARCHAR(99999999999)"
                               << "VARCHAR(99999999999)";
}

void DataTypeTextTest::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);

    const ParsedDataType parsed = parseDataType(text);
    const QString formatted = formatDataType(parsed.base, parsed.length, parsed.precision, parsed.scale);
    QCOMPARE(formatted, canonical);

    // Parses the formatted text again and compares it with the first result, so a loss that
    // happens to look right as text still shows up.
    const ParsedDataType again = parseDataType(formatted);
    QCOMPARE(again.base, parsed.base);
    QCOMPARE(again.length, parsed.length);
    QCOMPARE(again.precision, parsed.precision);
    QCOMPARE(again.scale, parsed.scale);
    QCOMPARE(again.hasArgs, parsed.hasArgs);
    // Formatting text that is already canonical, with no sizes passed, must change nothing.
    QCOMPARE(formatDataType(formatted, -1, -1, -1), canonical);
}

TESSVAR_TEST(DataTypeTextTest)
#include "DataTypeTextTest.moc"
