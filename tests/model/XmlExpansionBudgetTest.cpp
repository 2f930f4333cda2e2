#include "TestRegistry.h"

#include "model/XmlExpansionBudget.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

QByteArray withEntity(const QByteArray& value, const QByteArray& body)
{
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
        row("no DTD, large text", "<r>" + QByteArray(200 * k, 'a') + "</r>", false);
        row("entity used a few times", withEntity(big, repeated("<c v=\"&e;\">&e;</c>", 10)), false);
        row("entity in one huge attribute", withEntity(big, "<c v=\"" + repeated("&e;", 100) + "\"/>"), true);
        row("entity in one huge text", withEntity(big, "<c>" + repeated("&e;", 100) + "</c>"), true);
        row("entity over many elements", withEntity(big, repeated("<c v=\"&e;\"/>", 100)), true);
        row("nested entities",
            "<!DOCTYPE r [<!ENTITY a \"" + big + "\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>" +
                repeated("&b;", 30) + "</r>",
            true);
        row("undeclared names are not counted", "<r>" + repeated("&amp;&lt;", 5000) + "</r>", false);
        row("attribute default over many elements",
            "<!DOCTYPE r [<!ATTLIST c v CDATA \"" + big + "\">]><r>" + repeated("<c/>", 150) + "</r>", true);
        row("UTF-16 with a byte-order mark", utf16(withEntity(big, "<c>" + repeated("&e;", 100) + "</c>")),
            true);
        row("entity cycle", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>", false);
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
            qsizetype size = reader.text().size();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                size += attribute.value().size();
            largest = std::max(largest, size);
        }
        QCOMPARE(budget.exceeded(), exceeded);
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
        QVERIFY(!budget.exceeded());
        if (skip) {
            budget.skipCurrentElement(reader);
        } else {
            const QString text = budget.readElementText(reader);
            QVERIFY(text.size() <= 100000 + document.size());
        }
        QVERIFY(budget.exceeded());
        QVERIFY(reader.atEnd());

        // Within the budget they behave as QXmlStreamReader's own.
        const QByteArray small = "<r><c>one<d>two</d><!--x-->three</c><z/></r>";
        XmlExpansionBudget enough(small);
        QXmlStreamReader again(small);
        QXmlStreamReader plain(small);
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
            QCOMPARE(enough.readElementText(again),
                     plain.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        QCOMPARE(enough.readNext(again), plain.readNext());
        QCOMPARE(again.name(), QStringView(u"z"));
    }
};

TESSVAR_TEST(XmlExpansionBudgetTest)
#include "XmlExpansionBudgetTest.moc"
