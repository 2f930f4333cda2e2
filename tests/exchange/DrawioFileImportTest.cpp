/*
 * Feeds draw.io documents, as bytes and as files on disk, to the importer and checks the entity
 * titles it returns or the exact error text it gives. The small builders at the top turn sample
 * XML into pages that are plain, escaped, compressed or broken over lines, and the data slots pair
 * such documents with their expected result. Cases that could use up memory or time go through a
 * child process, so that a runaway read fails one case instead of ending the whole run.
 * Throughout, a read has two possible outcomes: a diagram with the error string left alone, or an
 * empty diagram with a reason.
 */
#include "ChildProcess.h"
#include "PeakMemory.h"
#include "TestRegistry.h"

#include "DrawioTestSupport.h"
#include "exchange/DrawioCellReader.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioLimits.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace drawio_test;

namespace {

// These three texts are compared word for word with the importer's messages, so a change of
// wording there has to be made here too.
const QString kNotFound = QStringLiteral("No draw.io diagram was found in the file.");
const QString kNoEntities = QStringLiteral("No ER entities were recognized in the draw.io file.");
const QString kTooLarge = QStringLiteral("The draw.io diagram is too large to import.");

QByteArray repeated(const QByteArray& piece, int times)
{
    return piece.repeated(times);
}

// A DTD with one entity of 4,000 characters.
const QByteArray kLargeEntity = "<!DOCTYPE mxfile [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";

// The sample holds two tables titled A and B, which is why the cases built on it expect exactly
// those titles.
QByteArray twoTables()
{
    return readSample("connectors.drawio");
}

// An uncompressed page. It supplies the cells 0 and 1 itself, so the cells passed in can name "1"
// as their parent.
QByteArray plainPage(const QByteArray& cells)
{
    return "<diagram name=\"P\"><mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/>" + cells
        + "</root></mxGraphModel></diagram>";
}

// Puts a line break and four spaces after each 40 bytes, the last piece included: 100 bytes become
// pieces of 40, 40 and 20. mid() stops at the end of the data, so the length need not be a
// multiple of 40.
QByteArray brokenOverLines(const QByteArray& payload)
{
    QByteArray out;
    for (qsizetype i = 0; i < payload.size(); i += 40)
        out += payload.mid(i, 40) + "\r\n    ";
    return out;
}

// Reads `bytes` in a child process whose memory may grow by at most limitMiB: empty when it gives `titles`
// and `error` (empty: none) within it, else why not.
QString readInChildWithin(const QByteArray& bytes, const QStringList& titles, const QString& error,
                          qint64 limitMiB)
{
    // The lambda's result decides the case: true gives an empty string here, anything else a
    // description that the caller shows through QVERIFY2.
    return tessvar_test::failureInChild(
        [&] {
            // Has to exist before the read starts, because growth is measured from this point. The
            // shift turns MiB into bytes: 800 becomes 838,860,800.
            const tessvar_test::PeakMemory peak(limitMiB << 20);
            // A marker rather than an empty string, so that a successful read which writes to the
            // error, even just to clear it, is noticed.
            QString reason = QStringLiteral("untouched");
            const QStringList read = drawio_test::titles(drawioBytesToDiagramJson(bytes, &reason));
            // The shift drops fractions of a MiB, so growth of 800.9 MiB still counts as 800. A
            // negative growth fails the check below as well.
            const qint64 grown = peak.growth() >> 20;
            const bool passed = read == titles &&
                                reason == (error.isEmpty() ? QStringLiteral("untouched") : error) &&
                                grown >= 0 && grown <= limitMiB;
            // Printed in the child, where the values actually read are known; the parent sees only
            // that the case failed.
            if (!passed)
                qWarning("titles %s, reason \"%s\", peak %lld MiB above the start",
                         qPrintable(read.join(QLatin1Char(','))), qPrintable(reason), grown);
            return passed;
        },
        120000);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls each slot once per row of
// the slot with the same name plus "_data", where there is one.
class DrawioFileImportTest : public QObject {
    Q_OBJECT
private slots:
    void roads_data();
    void roads();
    void inflationPastTheCap();
    void inflationBudgetOfAFile_data();
    void inflationBudgetOfAFile();
    void oneLargeValue_data();
    void oneLargeValue();
    void longestToken_data();
    void longestToken();
    void files();
    void externalEntitiesAreNotFetched();
    void entityExpansionEnds();
    void deepNesting();
};

// Each row is a document with either the titles it must give or the error it must end in; an empty
// error column means that the read has to succeed.
void DrawioFileImportTest::roads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("error");
    // The typed parameters convert the string literals below to the column types, which the stream
    // operator would not do by itself.
    const auto row = [](const char* name, const QByteArray& bytes, const QStringList& titles, const QString& error) {
        QTest::newRow(name) << bytes << titles << error;
    };
    const QByteArray model = twoTables();
    const QStringList ab { "A", "B" };
    row("plain mxfile, second page ignored", readSample("table-shapes.drawio"), { "Customer", "Orders", "status" }, "");
    row("bare mxGraphModel", model, ab, "");
    // The second argument follows zlib's window bits: -15 is a raw deflate stream, 15 one with a
    // zlib header, and 31 (15 + 16) one with a gzip header.
    row("raw deflate payload", mxfileWithPayloads({ drawioPayload(model, -15) }), ab, "");
    row("zlib payload", mxfileWithPayloads({ drawioPayload(model, 15) }), ab, "");
    row("gzip payload", mxfileWithPayloads({ drawioPayload(model, 31) }), ab, "");
    row("Base64 of plain XML", mxfileWithPayloads({ model.toBase64() }), ab, "");
    row("Base64 of percent-encoded XML", mxfileWithPayloads({ model.toPercentEncoding().toBase64() }), ab, "");
    // After the XML reader has undone the escaping, the page's text is the model's own XML, with
    // no Base64 or compression around it.
    row("escaped XML", mxfileWithPayloads({ QString::fromUtf8(model).toHtmlEscaped().toUtf8() }), ab, "");
    row("escaped XML broken over lines",
        mxfileWithPayloads({ "\n  " + QString::fromUtf8(model).toHtmlEscaped().toUtf8() }), ab, "");
    row("payload broken over lines", mxfileWithPayloads({ brokenOverLines(drawioPayload(model)) }), ab, "");
    // A page that is blank or cannot be decoded does not end the search: the next page is tried
    // and gives the tables.
    row("empty first page", mxfileWithPayloads({ "  \n ", drawioPayload(model) }), ab, "");
    row("undecodable first page", mxfileWithPayloads({ "!!not-base64!!", drawioPayload(model) }), ab, "");
    // The plus is left out of the percent-encoding and so reaches the decoder as it is. Decoding
    // in the manner of web forms, where a plus means a space, would give the title "x y".
    row("a plus stays a plus",
        mxfileWithPayloads({ deflateBytes(plainPage("<mxCell id=\"t\" value=\"x+y\" style=\"shape=table\" "
                                                    "vertex=\"1\" parent=\"1\"/>")
                                              .toPercentEncoding("+"),
                                          -15)
                                 .toBase64() }),
        { "x+y" }, "");
    // This page decodes and parses but has no cells, so it is passed over like a blank one.
    // Compare the next two rows, where the first page does have cells.
    row("later compressed page after a page without cells",
        mxfileWithPayloads({ drawioPayload("<mxGraphModel><root/></mxGraphModel>"), drawioPayload(model) }), ab, "");
    // The first page with cells is the one that counts. Its lack of tables is reported, although
    // the second page has a table that could be read.
    row("first page has cells but no table",
        "<mxfile>" + plainPage("<mxCell id=\"n\" value=\"note\" style=\"text;\" vertex=\"1\" parent=\"1\"/>")
            + plainPage("<mxCell id=\"t\" value=\"T\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/>") + "</mxfile>",
        {}, kNoEntities);
    row("first compressed page has cells but no table",
        mxfileWithPayloads({ drawioPayload("<root><mxCell id=\"n\" style=\"text;\" vertex=\"1\"/></root>"),
                             drawioPayload(model) }),
        {}, kNoEntities);
    row("not XML", "PK\x03\x04 certainly not a drawing", {}, kNotFound);
    row("XML without root and diagram", "<mxfile><page/></mxfile>", {}, kNotFound);
    row("empty file", "", {}, kNotFound);
    row("only empty pages", mxfileWithPayloads({ "", " " }), {}, kNotFound);
    row("bad Base64", mxfileWithPayloads({ "@@@@====" }), {}, kNotFound);
    // 200 characters are 50 whole Base64 groups, so the text still decodes, to 150 bytes; it is
    // the compressed stream that ends early.
    row("truncated stream", mxfileWithPayloads({ drawioPayload(model).left(200) }), {}, kNotFound);
    row("stray percent", mxfileWithPayloads({ "%" }), {}, kNotFound);
    // Has both forms of malformed escape: "%zz", whose digits are not hexadecimal, and a percent
    // sign as the last byte, with no digits left to read after it.
    row("stray percent in the encoded model",
        mxfileWithPayloads({ deflateBytes("%3Croot%3E%zz%3CmxCell id=\"t\"%", -15).toBase64() }), {}, kNotFound);
    // A percent sign before a byte past 0x7f once shifted a negative value while decoding in place.
    row("percent before bytes past 0x7f",
        mxfileWithPayloads({deflateBytes("%\xcb\xcb<root/>", -15).toBase64()}), {}, kNotFound);
    // The mismatched tag comes before the page, so parsing ends with nothing collected. In the
    // last row the error comes after the page's text, which is then still used.
    row("XML error before the page", "<mxfile><x></y><diagram>" + drawioPayload(model) + "</diagram></mxfile>", {},
        kNotFound);
    // Hostile files: refused in good time, before the expansion is held in memory.
    const QByteArray billion = repeated("&e;", 250000);
    // 250,000 references to an entity of 4,000 characters make 1,000,000,000 characters, from
    // references that take up only 750,000 bytes.
    row("a title of a billion characters from an entity",
        kLargeEntity + "<mxGraphModel><root><mxCell id=\"t\" value=\"" + billion +
            "\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/></root></mxGraphModel>",
        {}, kTooLarge);
    row("cell text of a billion characters",
        kLargeEntity +
            "<mxGraphModel><root><mxCell id=\"t\" style=\"shape=table\" vertex=\"1\" parent=\"1\">" +
            billion + "</mxCell></root></mxGraphModel>",
        {}, kTooLarge);
    row("a page of a billion characters",
        kLargeEntity + "<mxfile><diagram>" + billion + "</diagram></mxfile>", {}, kTooLarge);
    // The DTD is inside the compressed page, so the limit has to hold for the inflated XML too and
    // not just for the outer file.
    row("a compressed page with an entity bomb",
        mxfileWithPayloads(
            {drawioPayload(kLargeEntity + "<mxGraphModel><root><mxCell id=\"t\" value=\"" + billion +
                           "\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/></root></mxGraphModel>")}),
        {}, kTooLarge);
    // No entity is involved: the DTD gives each <p/> a default attribute of 4,000 characters, so
    // 5,000 empty elements stand for 20,000,000 characters, in elements the import does not even
    // use.
    row("an attribute default on every skipped element",
        "<!DOCTYPE mxGraphModel [<!ATTLIST p v CDATA \"" + QByteArray(4000, 'x') +
            "\">]><mxGraphModel><root>" +
            "<mxCell id=\"t\" value=\"T\" style=\"shape=table\" vertex=\"1\" parent=\"1\">" +
            repeated("<p/>", 5000) + "</mxCell></root></mxGraphModel>",
        {}, kTooLarge);
    // Guards against too strict a rule: a DTD with a small entity is no reason to refuse the file.
    row("a few entities are read",
        "<!DOCTYPE mxGraphModel [<!ENTITY t \"Customer\">]>"
        "<mxGraphModel><root><mxCell id=\"t\" value=\"&t;\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/>"
        "</root></mxGraphModel>",
        {"Customer"}, "");
    row("page cut short by an XML error is read", "<mxfile><diagram>" + drawioPayload(model) + "</diagrm></mxfile>", ab,
        "");
}

// For an expected failure the read is repeated with a null error pointer, since callers may leave
// out the reason.
void DrawioFileImportTest::roads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    QFETCH(QString, error);
    QString reason = QStringLiteral("untouched");
    const QJsonObject diagram = drawioBytesToDiagramJson(bytes, &reason);
    if (error.isEmpty()) {
        QCOMPARE(reason, QString("untouched"));
        QCOMPARE(drawio_test::titles(diagram), titles);
    } else {
        QVERIFY(diagram.isEmpty());
        QCOMPARE(reason, error);
        QVERIFY(drawioBytesToDiagramJson(bytes, nullptr).isEmpty());
    }
}

void DrawioFileImportTest::inflationPastTheCap()
{
    // About 260 KB that would inflate to 257 MiB: the reader passes the shared cap and stops there with
    // its reason (the inflation itself is tested with small caps in the model suite).
    QCOMPARE(kDrawioMaxInflatedBytes, kMaxInflatedBytes);
    // One MiB over the cap, so that the cap is passed by the inflated size alone; the check below
    // shows that the input itself is under 1 MiB.
    const QByteArray bomb = deflatedZeros(kDrawioMaxInflatedBytes + (1 << 20));
    QVERIFY(bomb.size() < 1024 * 1024);
    QString error;
    // The second page could be read, yet the file is refused: passing the cap ends the import,
    // whereas a page that merely fails to decode is skipped.
    QVERIFY(drawioBytesToDiagramJson(mxfileWithPayloads({ bomb.toBase64(), drawioPayload(twoTables()) }), &error)
                .isEmpty());
    QCOMPARE(error, kTooLarge);
}

void DrawioFileImportTest::inflationBudgetOfAFile_data()
{
    // Pages of a few hundred kilobytes that inflate to hundreds of megabytes each: all the pages of a file
    // share one budget, the reader stops as soon as it is spent, and no page is held twice. Forty such
    // pages once took 40 s and 1.1 GB to end in "No draw.io diagram was found in the file.".
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("error");
    const auto row = [](const char* name, const QByteArray& bytes, const QStringList& titles,
                        const QString& error) { QTest::newRow(name) << bytes << titles << error; };
    constexpr qint64 MiB = 1 << 20;
    const QByteArray tables = drawioPayload(twoTables());
    // Either size fits the 256 MiB budget alone but not twice: 200 MiB leaves 56 for the tables,
    // while 200 + 200 = 400 is refused.
    const QByteArray zeros250 = deflatedZeros(250 * MiB).toBase64();
    const QByteArray zeros200 = deflatedZeros(200 * MiB).toBase64();
    row("forty pages of 250 MiB", mxfileWithPayloads(QList<QByteArray>(40, zeros250) << tables), {},
        kTooLarge);
    // Dropping the last 8 Base64 characters takes up to 6 bytes off the stream, so no page is
    // complete. The expected error shows that output from a page that fails still counts against
    // the budget; otherwise the file would end in kNotFound.
    row("forty cut pages of 250 MiB",
        mxfileWithPayloads(QList<QByteArray>(40, zeros250.left(zeros250.size() - 8))), {}, kTooLarge);
    // Zeros are not XML, so the first page is passed over and the tables are read from what is
    // left of the budget.
    row("a page of 200 MiB, then the tables", mxfileWithPayloads({zeros200, tables}), {"A", "B"}, "");
    row("two pages of 200 MiB, then the tables", mxfileWithPayloads({zeros200, zeros200, tables}), {},
        kTooLarge);
    const QByteArray head = "<mxGraphModel><root><mxCell id=\"t\" value=\"";
    const QByteArray tail = "\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/></root></mxGraphModel>";
    // Well-formed XML this time, whose one title exceeds the whole budget by a MiB.
    row("a title past the budget",
        mxfileWithPayloads({deflatedPadding(head, 257 * MiB, 'x', tail).toBase64()}), {}, kTooLarge);
}

void DrawioFileImportTest::inflationBudgetOfAFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    QFETCH(QString, error);
    // Keeps the input small, so that what the child's growth measures is the reading and not the
    // document itself.
    QVERIFY(bytes.size() < 16 * 1024 * 1024);
    // The budget's 256 MiB once, with room for the sanitizers' shadow and for the copies that growing
    // the inflated bytes leaves in their quarantine.
    constexpr qint64 limitMiB = 800;
    const QString failure = readInChildWithin(bytes, titles, error, limitMiB);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void DrawioFileImportTest::oneLargeValue_data()
{
    // A page of a few hundred kilobytes that inflates to one value of 250 MiB, inside the inflation budget:
    // refused for the one value before the XML reader holds it (it once peaked at 1.3 GB).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("error");
    constexpr qint64 MiB = 1 << 20;
    const QByteArray table = "<mxCell id=\"a\" value=\"A\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/>";
    // Table A stands before the large value on each page. A reader that just skipped the value
    // would return A, so the refused rows show that the whole file is turned down.
    const auto page = [&](const QByteArray& head, qint64 count, const QByteArray& tail) {
        const QByteArray model =
            "<mxGraphModel><root><mxCell id=\"0\"/><mxCell id=\"1\" parent=\"0\"/>" + table;
        return mxfileWithPayloads(
            {deflatedPadding(model + head, count, 'x', tail + "</root></mxGraphModel>").toBase64()});
    };
    const QByteArray cell = "<mxCell id=\"b\" vertex=\"1\" parent=\"1\" ";
    QTest::newRow("a label of 250 MiB")
        << page(cell + "value=\"", 250 * MiB, "\"/>") << QStringList() << kTooLarge;
    QTest::newRow("a style of 250 MiB")
        << page(cell + "style=\"", 250 * MiB, "\"/>") << QStringList() << kTooLarge;
    QTest::newRow("cell text of 250 MiB")
        << page(cell + ">", 250 * MiB, "</mxCell>") << QStringList() << kTooLarge;
    // A comment adds nothing to the diagram but is still one token that the XML reader would have
    // to hold, so it is refused like the values.
    QTest::newRow("a comment of 250 MiB") << page("<!--", 250 * MiB, "-->") << QStringList() << kTooLarge;
    // The lower side of the limit. Cell b has no table style, so with a real table on the page
    // only A becomes an entity.
    QTest::newRow("a label of 20 MiB is read")
        << page(cell + "value=\"", 20 * MiB, "\"/>") << QStringList{"A"} << QString();
}

void DrawioFileImportTest::oneLargeValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    QFETCH(QString, error);
    QVERIFY(bytes.size() < 1024 * 1024);
    constexpr qint64 limitMiB = 700;
    const QString failure = readInChildWithin(bytes, titles, error, limitMiB);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Lengths are in bytes and run from "<" through the closing ">". Text before the first tag does
// not count: of "abcdefgh<a/>" only the 4 bytes of the tag do, and input without a tag gives 0.
void DrawioFileImportTest::longestToken_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("text before the first tag") << QByteArray("abcdefgh<a/>") << qint64(4);
    QTest::newRow("no tag") << QByteArray(100, '\0') << qint64(0);
    // 6 bytes up to the opening quote, 10 digits and 3 closing bytes make 19; the shorter <b/>
    // does not replace the maximum.
    QTest::newRow("an attribute") << QByteArray("<a v=\"0123456789\"/><b/>") << qint64(19);
    // Tags inside a comment do not end it: 4 + 10 + 3 = 17. The CDATA section below works the same
    // way, with 9 + 12 + 3 = 24.
    QTest::newRow("a comment holding tags") << QByteArray("<a><!-- <b/><c/> --></a>") << qint64(17);
    QTest::newRow("a CDATA section holding tags")
        << QByteArray("<a><![CDATA[<b/><b/><b/>]]></a>") << qint64(24);
    // With no "-->" to find, the token is the rest of the input, 4 + 5 = 9 bytes, and the ">" of
    // the inner tag does not cut it short.
    QTest::newRow("an unclosed comment runs to the end") << QByteArray("<a/><!-- <b/>") << qint64(9);
}

void DrawioFileImportTest::longestToken()
{
    QFETCH(QByteArray, xml);
    QFETCH(qint64, longest);
    // QCOMPARE needs the same type on both sides, hence the conversion.
    QCOMPARE(qint64(longestDrawioXmlToken(xml)), longest);
}

void DrawioFileImportTest::files()
{
    QTemporaryDir dir;
    QString error = "untouched";
    const QJsonObject diagram = drawioFileToDiagramJson(samplePath("table-shapes.drawio"), &error);
    QCOMPARE(error, QString("untouched"));
    QCOMPARE(titles(diagram), QStringList({ "Customer", "Orders", "status" }));

    QVERIFY(drawioFileToDiagramJson(dir.filePath("missing.drawio"), &error).isEmpty());
    QCOMPARE(error, QString("Could not open the draw.io file."));
    // A directory exists but cannot be read as a file; only the empty result is checked here, not
    // the wording of the error.
    QVERIFY(drawioFileToDiagramJson(dir.path(), &error).isEmpty());

    const QString compressed = dir.filePath("compressed.drawio");
    QVERIFY(writeBytes(compressed, mxfileWithPayloads({ drawioPayload(twoTables()) })));
    QCOMPARE(titles(drawioFileToDiagramJson(compressed, nullptr)), QStringList({ "A", "B" }));

    // A file past the cap is refused before it is read (a sparse file: nothing is written to disk).
    const QString huge = dir.filePath("huge.drawio");
    {
        // The inner block closes the file before the importer opens it by name. One byte over the
        // cap is enough for the refusal.
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kDrawioMaxInflatedBytes + 1));
    }
    QVERIFY(drawioFileToDiagramJson(huge, &error).isEmpty());
    QCOMPARE(error, kTooLarge);
}

void DrawioFileImportTest::externalEntitiesAreNotFetched()
{
    QTemporaryDir dir;
    // The file really exists and is readable, so a reader that did resolve the entity would bring
    // its text into the result.
    const QString secretPath = dir.filePath("secret.txt");
    QVERIFY(writeBytes(secretPath, "TOPSECRET"));
    const QByteArray url = QUrl::fromLocalFile(secretPath).toEncoded();
    const QByteArray doctype = "<!DOCTYPE mxfile [<!ENTITY ext SYSTEM \"" + url + "\">]>";
    const QList<QByteArray> documents {
        doctype + "<mxfile><diagram>&ext;</diagram></mxfile>",
        doctype + "<mxGraphModel><root><mxCell id=\"t\" value=\"T\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/>"
                  "<mxCell id=\"r\" style=\"shape=tableRow\" vertex=\"1\" parent=\"t\">&ext;</mxCell></root></mxGraphModel>",
        doctype + "<mxGraphModel><root><mxCell id=\"t\" value=\"&ext;\" style=\"shape=table\" vertex=\"1\" "
                  "parent=\"1\"/></root></mxGraphModel>",
    };
    for (const QByteArray& document : documents) {
        QString error;
        const QJsonObject diagram = drawioBytesToDiagramJson(document, &error);
        // Exactly one of the two may be empty. Either outcome is accepted, a refusal or a diagram
        // without the entity's text, but not both and not neither.
        QVERIFY(diagram.isEmpty() != error.isEmpty());
        QVERIFY(!QJsonDocument(diagram).toJson().contains("TOPSECRET"));
    }
}

// Each entity holds ten references to the one before it, so the length grows tenfold per level: l0
// has 3 characters, l1 30, and l9 3,000,000,000. The three documents use l9 as page text, as an
// attribute value and as cell text.
void DrawioFileImportTest::entityExpansionEnds()
{
    QByteArray dtd = "<!DOCTYPE mxfile [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&l" + QByteArray::number(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    const QList<QByteArray> documents {
        dtd + "<mxfile><diagram>&l9;</diagram></mxfile>",
        dtd + "<mxGraphModel><root><mxCell id=\"t\" value=\"&l9;\" style=\"shape=table\" vertex=\"1\" "
              "parent=\"1\"/></root></mxGraphModel>",
        dtd + "<mxGraphModel><root><mxCell id=\"t\" style=\"shape=table\" vertex=\"1\" parent=\"1\">&l9;</mxCell>"
              "</root></mxGraphModel>",
    };
    // The expansion must be cut short: a child process that runs on past the limit fails the case.
    for (const QByteArray& document : documents) {
        const QString failure = tessvar_test::failureInChild(
            [&document] {
                QString error;
                const QJsonObject diagram = drawioBytesToDiagramJson(document, &error);
                if (diagram.isEmpty() == error.isEmpty()) {
                    qWarning("a diagram and an error, or neither");
                    return false;
                }
                // A diagram is allowed as long as it stays under 1 MiB, which shows that the
                // expanded text did not end up in it.
                if (QJsonDocument(diagram).toJson().size() >= 1024 * 1024) {
                    qWarning("the diagram holds the expansion");
                    return false;
                }
                return true;
            },
            60000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

// Aimed at recursion: code that called itself once per level, in parsing or in conversion, would
// need a stack 100,000 frames deep.
void DrawioFileImportTest::deepNesting()
{
    // A table whose cell holds cells nested 100,000 deep: the table is read, nothing overflows.
    constexpr int depth = 100000;
    QByteArray xml = "<mxGraphModel><root><mxCell id=\"t\" value=\"T\" style=\"shape=table\" vertex=\"1\" parent=\"1\">";
    xml.reserve(depth * 48);
    for (int i = 0; i < depth; ++i)
        xml += "<mxCell id=\"n" + QByteArray::number(i) + "\" value=\"v\" vertex=\"1\">";
    for (int i = 0; i < depth; ++i)
        xml += "</mxCell>";
    xml += "</mxCell></root></mxGraphModel>";
    // The same XML is read directly and from a compressed page, so both ways in have to cope with
    // the depth.
    for (const QByteArray& bytes : { xml, mxfileWithPayloads({ drawioPayload(xml) }) }) {
        QString error;
        const QJsonObject diagram = drawioBytesToDiagramJson(bytes, &error);
        QVERIFY2(!diagram.isEmpty(), qPrintable(error));
        QCOMPARE(titles(diagram).first(), QString("T"));
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
TESSVAR_TEST(DrawioFileImportTest)
#include "DrawioFileImportTest.moc"
