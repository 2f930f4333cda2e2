/*
 * Checks a budget that bounds how much XML entities and attribute defaults may expand while a
 * QXmlStreamReader reads a document. The budget is built from the same bytes as the reader, and
 * the reader is then advanced through the budget instead of directly. Once the allowance is
 * passed, exceeded() turns true and the reader stands in error, which ends the usual atEnd() loop.
 * The helpers build documents with a large entity in various encodings; further tests cover
 * skipping and reading element text.
 */
#include "TestRegistry.h"

#include "model/XmlExpansionBudget.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

QByteArray withEntity(const QByteArray& value, const QByteArray& body)
{
    // The value stands between double quotes, so it must not contain one itself. No encoding is
    // declared, which lets the same text also be sent as UTF-16 with a byte-order mark.
    return "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"" + value + "\">]><r>" + body + "</r>";
}

QByteArray repeated(const QByteArray& piece, int times)
{
    return piece.repeated(times);
}

QByteArray utf16(const QByteArray& utf8)
{
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(QString::fromUtf8(utf8));
}

// A document whose entity of 1000 characters, named `name`, is referenced 100 times in one text; in
// `encoding`, declared unless `declared` is false (then only the byte-order mark tells it).
QByteArray namedEntityIn(const QString& name, const char* encoding, bool declared = true)
{
    const QString declaration =
        declared
            ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QString::fromLatin1(encoding))
            : QString();
    // The three arguments are filled in by one call, so inserted text is not searched for place
    // markers again. The 100 references to 1000 characters make 100000, twice the allowance of
    // readsWithinTheBudget.
    const QString document =
        declaration + QStringLiteral("<!DOCTYPE r [<!ENTITY %1 \"%2\">]><r><c>%3</c></r>")
                          .arg(name, QString(1000, u'x'), QStringLiteral("&%1;").arg(name).repeated(100));
    QStringEncoder encode(encoding,
                          declared ? QStringConverter::Flag::Default : QStringConverter::Flag::WriteBom);
    return encode(document);
}

} // namespace

class XmlExpansionBudgetTest : public QObject {
    Q_OBJECT
private slots:
    // Every token read through the budget is counted; past the allowance the reader stops with an
    // error, and no token larger than the allowance was ever produced.
    void readsWithinTheBudget_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("exceeded");
        constexpr int k = 1000;
        const QByteArray big(k, 'x');
        const auto row = [](const char* name, const QByteArray& document, bool exceeded) {
            QTest::newRow(name) << document << exceeded;
        };
        // Text written out in the document is not held against the allowance: 200000 characters
        // pass although the allowance is 50000.
        row("no DTD, large text", "<r>" + QByteArray(200 * k, 'a') + "</r>", false);
        // Ten elements with two references each expand to 20000 characters, well below 50000.
        row("entity used a few times", withEntity(big, repeated("<c v=\"&e;\">&e;</c>", 10)), false);
        row("entity in one huge attribute", withEntity(big, "<c v=\"" + repeated("&e;", 100) + "\"/>"), true);
        row("entity in one huge text", withEntity(big, "<c>" + repeated("&e;", 100) + "</c>"), true);
        // Each attribute holds only 1000 characters; it is the sum of 100000 over all the elements
        // that must be noticed.
        row("entity over many elements", withEntity(big, repeated("<c v=\"&e;\"/>", 100)), true);
        // One &b; expands to four times 1000 characters, so thirty of them make 120000.
        row("nested entities",
            "<!DOCTYPE r [<!ENTITY a \"" + big + "\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>" +
                repeated("&b;", 30) + "</r>",
            true);
        row("undeclared names are not counted", "<r>" + repeated("&amp;&lt;", 5000) + "</r>", false);
        // No entity is involved: the DTD gives each c a default attribute of 1000 characters,
        // 150000 in all.
        row("attribute default over many elements",
            "<!DOCTYPE r [<!ATTLIST c v CDATA \"" + big + "\">]><r>" + repeated("<c/>", 150) + "</r>", true);
        row("UTF-16 with a byte-order mark", utf16(withEntity(big, "<c>" + repeated("&e;", 100) + "</c>")),
            true);
        // Names outside ASCII count in every encoding the reader accepts.
        const QString accented = QStringLiteral("\u00e9\u00e9\u00e9");
        row("name outside ASCII in UTF-8", namedEntityIn(accented, "UTF-8"), true);
        row("name outside ASCII in UTF-8 with a byte-order mark", namedEntityIn(accented, "UTF-8", false),
            true);
        row("name outside ASCII in UTF-16 with a byte-order mark", namedEntityIn(accented, "UTF-16LE", false),
            true);
        row("name outside ASCII in UTF-16, declared", namedEntityIn(accented, "UTF-16"), true);
        row("name outside ASCII in ISO-8859-1", namedEntityIn(accented, "ISO-8859-1"), true);
        row("name outside ASCII in windows-1252", namedEntityIn(accented, "windows-1252"), true);
        row("name in Shift_JIS", namedEntityIn(QStringLiteral("\u3042\u3044"), "Shift_JIS"), true);
        row("name outside the basic plane in UTF-8", namedEntityIn(QStringLiteral("n\U0001D4B3"), "UTF-8"),
            true);
        // Both the declaration and the reference are renamed to the UTF-8 bytes of é. One use
        // expands to 1000 characters, so such a name alone does not trip the budget.
        row("name outside ASCII used a few times",
            withEntity(big, "<c>&e;</c>")
                .replace("ENTITY e ", "ENTITY \xc3\xa9 ")
                .replace("&e;", "&\xc3\xa9;"),
            false);
        // The entities refer to each other without end; reading must still finish, and without
        // using up the allowance.
        row("entity cycle", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>", false);
        // Reading this device would never end, so the test finishes only if the reference is left
        // unresolved.
        row("external entity is never fetched",
            "<!DOCTYPE r [<!ENTITY x SYSTEM \"/dev/zero\">]><r>&x;&x;</r>", false);
    }

    void readsWithinTheBudget()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, exceeded);
        constexpr qsizetype allowance = 50000;
        XmlExpansionBudget budget(document, allowance);
        QXmlStreamReader reader(document);
        qsizetype largest = 0;
        while (!reader.atEnd()) {
            budget.readNext(reader);
            // The size of a token is its text plus the values of its attributes, since either can
            // carry expanded entities.
            qsizetype size = reader.text().size();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                size += attribute.value().size();
            largest = std::max(largest, size);
        }
        QCOMPARE(budget.exceeded(), exceeded);
        // A token may be as long as the document's own text plus what the allowance lets expansion
        // add.
        QVERIFY2(largest <= document.size() + allowance, qPrintable(QString::number(largest)));
        if (exceeded)
            QVERIFY(reader.hasError());
    }

    // The skips and the text reads that stand in for QXmlStreamReader's own count what they pass over.
    void skipsAndTextReadsCount_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skipCurrentElement") << true;
        QTest::newRow("readElementText") << false;
    }

    void skipsAndTextReadsCount()
    {
        QFETCH(bool, skip);
        // Attribute defaults pass the budget token by token, after the DTD.
        const QByteArray document = "<!DOCTYPE r [<!ATTLIST d v CDATA \"" + QByteArray(1000, 'x') +
                                    "\">]><r><c>" + repeated("<d>t</d>", 300) + "</c><z/></r>";
        XmlExpansionBudget budget(document, 100000);
        QXmlStreamReader reader(document);
        while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("c")))
            budget.readNext(reader);
        // Nothing has been expanded before c, so what follows is charged by the skip or the text
        // read alone.
        QVERIFY(!budget.exceeded());
        if (skip) {
            budget.skipCurrentElement(reader);
        } else {
            const QString text = budget.readElementText(reader);
            QVERIFY(text.size() <= 100000 + document.size());
        }
        QVERIFY(budget.exceeded());
        // The error ends the reading inside c; z is not reached.
        QVERIFY(reader.atEnd());

        // Within the budget they behave as QXmlStreamReader's own.
        const QByteArray small = "<r><c>one<d>two</d><!--x-->three</c><z/></r>";
        XmlExpansionBudget enough(small);
        QXmlStreamReader again(small);
        QXmlStreamReader plain(small);
        // Both readers are brought to the start of c directly, so that just the calls under
        // comparison differ.
        for (QXmlStreamReader* r : {&again, &plain}) {
            while (!(r->isStartElement() && r->name() == QLatin1String("c")))
                r->readNext();
        }
        if (skip) {
            enough.skipCurrentElement(again);
            plain.skipCurrentElement();
            QCOMPARE(again.tokenType(), plain.tokenType());
            QCOMPARE(again.name(), plain.name());
        } else {
            // Text of child elements is included and the comment left out, giving "onetwothree".
            QCOMPARE(enough.readElementText(again),
                     plain.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        // Both readers must stand at the end of c, so the next token is the start of z.
        QCOMPARE(enough.readNext(again), plain.readNext());
        QCOMPARE(again.name(), QStringView(u"z"));
    }
};

TESSVAR_TEST(XmlExpansionBudgetTest)
#include "XmlExpansionBudgetTest.moc"
