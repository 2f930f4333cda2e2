/*
 * Checks how pictures embedded in an SVG are taken out, judged and put back. The first tests take
 * the steps singly: withoutDataUris() replaces each data: URI by a numbered marker, and
 * checkedPictureUri() decides on one URI against a budget that it charges. The later ones give
 * selfContainedSvg() complete documents, and svgWithAsciiMarkup() other encodings. Flags passed by
 * pointer start at the opposite of the expected value wherever a call could otherwise pass by
 * leaving them alone.
 */
#include "TestRegistry.h"

#include "ImageImportTestSupport.h"
#include "imageimport/SvgEmbeddedPictures.h"
#include "imageimport/SvgShapeReader.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QtTest>

#include <cmath>

namespace {

// A cut value is replaced by this marker and its index, so the expected texts below read M-0, M-1.
const QByteArray kMarker = "M-";

// Plain black compresses to very little, while noise hardly compresses: 300 x 200 pixels of 4
// bytes stay near 240,000 bytes. The fixed seed gives the same picture on each run.
QByteArray pngOf(int width, int height, bool noise)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::black);
    if (noise) {
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y) {
            // The cast relies on Format_ARGB32, which holds one 32-bit value per pixel.
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = random.generate();
        }
    }
    return imageimport_test::pngBytes(image);
}

} // namespace

// Pictures embedded in an SVG: cut out of the bytes before the XML is read, judged by their header,
// given back within the budget.
class SvgEmbeddedPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Only the value of an href that holds a data: URI is cut out, wherever the markup may hide its look.
    void cutOut_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("lean");
        QTest::addColumn<QByteArrayList>("uris");
        const auto row = [](const char* name, const QByteArray& document, const QByteArray& lean,
                            const QByteArrayList& uris) { QTest::newRow(name) << document << lean << uris; };
        row("xlink:href in double quotes", "<svg><image xlink:href=\"data:image/png;base64,AAAA\"/></svg>",
            "<svg><image xlink:href=\"M-0\"/></svg>", {"data:image/png;base64,AAAA"});
        row("href in single quotes, blanks about the equals sign",
            "<svg><image width=\"9\" href = 'data:,x'/></svg>",
            "<svg><image width=\"9\" href = 'M-0'/></svg>", {"data:,x"});
        // The leading blank belongs to the value, so it is cut out with the URI and is missing
        // from the lean text.
        row("leading blanks and capitals", "<image href=\" DATA:a,b\">", "<image href=\"M-0\">",
            {" DATA:a,b"});
        row("a quoted '>' before the href", "<image title=\"a>b\" href=\"data:,1\"/><g/>",
            "<image title=\"a>b\" href=\"M-0\"/><g/>", {"data:,1"});
        // Only values that are cut take a number: "#x" is passed over and the third element gets
        // M-1.
        row("numbered in document order", "<a href=\"data:,1\"/><b href=\"#x\"/><c href=\"data:,2\"/>",
            "<a href=\"M-0\"/><b href=\"#x\"/><c href=\"M-1\"/>", {"data:,1", "data:,2"});
        row("other attributes stay", "<image src=\"data:,1\" hrefs=\"data:,2\"/>",
            "<image src=\"data:,1\" hrefs=\"data:,2\"/>", {});
        row("a reference that is no data: URI stays", "<image href=\"a.png\"/>", "<image href=\"a.png\"/>",
            {});
        // Four places where the text looks like an href but is no attribute of an element; the
        // document must come back unchanged.
        const QByteArray hidden = "<!-- <image href=\"data:,1\"/> --><![CDATA[<image href=\"data:,2\"/>]]>"
                                  "<?pi <image href=\"data:,3\"/> ?><text>href=\"data:,4\"</text>";
        row("comments, character data, instructions and text", hidden, hidden, {});
        // The "] >" inside the comment and the '>' inside the literals must not end the DTD early,
        // or data:,1 or data:,2 could be taken for an attribute of an element.
        const QByteArray doctype = "<!DOCTYPE svg [<!ENTITY e \"<image href='data:,1'/>\"><!-- ] > -->"
                                   "<!ATTLIST image href CDATA 'data:,2'>]><image href=\"data:,3\"/>";
        row("the DTD, with brackets and '>' in its literals and comments", doctype,
            QByteArray(doctype).replace("data:,3", "M-0"), {"data:,3"});
        // The value of x runs on to the quote after the second href=, so data:,2 is not the value
        // of an href and the rest stays as it is.
        row("an unterminated value ends the scan", "<a href=\"data:,1\"/><b x=\"1/><c href=\"data:,2\"/>",
            "<a href=\"M-0\"/><b x=\"1/><c href=\"data:,2\"/>", {"data:,1"});
        row("no markup", "not XML at all", "not XML at all", {});
    }
    void cutOut()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, lean);
        QFETCH(QByteArrayList, uris);
        QList<DataUriSpan> spans;
        QCOMPARE(withoutDataUris(document, kMarker, &spans), lean);
        QByteArrayList cut;
        // Spans count from the start of the original document, not of the lean one, and leave out
        // the quotes.
        for (const DataUriSpan& span : spans)
            cut.append(document.mid(span.start, span.length));
        QCOMPARE(cut, uris);
    }

    // A picture is given back when its own bytes are a plain raster picture that its header sizes, within
    // what the document has left: as it was when its bytes fit, drawn again smaller as a PNG when not.
    void checked_data()
    {
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<qint64>("pixels");
        QTest::addColumn<qint64>("bytes");
        // An invalid size means that no picture is to come back.
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<bool>("redrawn");
        QTest::addColumn<bool>("tooLarge");
        const QByteArray png = pngOf(40, 30, false);
        const QByteArray noise = pngOf(300, 200, true);
        const QByteArray b64 = png.toBase64();
        // 16,777,216, more than either picture needs in pixels or bytes.
        const qint64 plenty = 1 << 24;
        // A default QSize is -1 x -1 and thus invalid, which checked() reads as "expect nothing".
        const QSize none;
        const auto row = [](const char* name, const QByteArray& uri, qint64 pixels, qint64 bytes,
                            QSize declared, bool redrawn, bool tooLarge) {
            QTest::newRow(name) << uri << pixels << bytes << declared << redrawn << tooLarge;
        };
        row("PNG", "data:image/png;base64," + b64, plenty, plenty, QSize(40, 30), false, false);
        // The bytes decide, not the type written in the URI: the result must still be labelled
        // image/png.
        row("PNG typed as JPEG", "data:image/jpeg;BASE64," + b64, plenty, plenty, QSize(40, 30), false,
            false);
        row("PNG percent-encoded", "data:image/png," + png.toPercentEncoding(), plenty, plenty, QSize(40, 30),
            false, false);
        // The URI is cut from raw markup, so its character references are still unresolved. The
        // line breaks and the ampersand they stand for are outside the base64 alphabet and must
        // not spoil the picture.
        row("line breaks written as references",
            "data:image/png;base64," + b64.left(20) + "&#10;" + b64.mid(20, 20) + "&#x0D;&amp;" + b64.mid(40),
            plenty, plenty, QSize(40, 30), false, false);
        // The URI alone does not tell what &e; stands for, so nothing is given back, yet this does
        // not count as too large.
        row("a reference to an entity of the DTD",
            "data:image/png;base64," + b64.left(20) + "&e;" + b64.mid(20), plenty, plenty, none, false,
            false);
        row("an SVG picture", "data:image/svg+xml;base64," + QByteArray("<svg/>").toBase64(), plenty, plenty,
            none, false, false);
        row("no comma", "data:image/png;base64", plenty, plenty, none, false, false);
        // The first 20 bytes of a PNG end after the width; the height would follow.
        row("a header without a size", "data:image/png;base64," + png.left(20).toBase64(), plenty, plenty,
            none, false, false);
        // 40 x 30 is 1200 pixels: a budget of 1200 is enough, and 1199 in the next row is not.
        row("exactly the pixels left", "data:image/png;base64," + b64, 1200, plenty, QSize(40, 30), false,
            false);
        row("one pixel more than left", "data:image/png;base64," + b64, 1199, plenty, none, false, true);
        // 240 KB of noise where 100 KB are left.
        row("bytes past the budget", "data:image/png;base64," + noise.toBase64(), plenty, 100 * 1024,
            QSize(300, 200), true, false);
        // Running out of bytes gives no picture but leaves the flag false; in these rows only the
        // pixel limit sets it.
        row("too few bytes left to draw it again", "data:image/png;base64," + noise.toBase64(), plenty,
            32 * 1024, none, false, false);
    }
    void checked()
    {
        QFETCH(QByteArray, uri);
        QFETCH(qint64, pixels);
        QFETCH(qint64, bytes);
        QFETCH(QSize, declared);
        QFETCH(bool, redrawn);
        QFETCH(bool, tooLarge);
        EmbeddedPictureBudget budget;
        budget.pixels = pixels;
        budget.bytes = bytes;
        // Starts at the opposite of the expected value, so the call has to write the flag in both
        // cases.
        bool large = !tooLarge;
        const QByteArray out = checkedPictureUri(uri, budget, &large);
        QCOMPARE(large, tooLarge);
        if (!declared.isValid()) {
            QVERIFY(out.isEmpty());
            return;
        }
        const QByteArray prefix = out.left(out.indexOf(',') + 1);
        QVERIFY2(prefix == "data:image/png;base64,", prefix.constData());
        const QByteArray encoded = QByteArray::fromBase64(out.mid(prefix.size()));
        const QImage picture = QImage::fromData(encoded);
        if (redrawn) {
            QVERIFY(picture.width() < declared.width());
            // 300 x 200 has a ratio of 1.5; the tolerance allows for sides rounded to whole
            // pixels, as 200 x 133 gives 1.504.
            QVERIFY(std::abs(double(picture.width()) / picture.height() - 1.5) < 0.05);
        } else {
            QCOMPARE(picture.size(), declared);
        }
        QVERIFY(encoded.size() <= bytes);
        // The budget is charged for the decoded bytes, not for the base64 text, which is a third
        // longer.
        QCOMPARE(budget.bytes, bytes - encoded.size());
        // Pixels are charged at the declared size even when the picture was drawn again smaller:
        // the noise costs 60,000.
        QCOMPARE(budget.pixels, pixels - qint64(declared.width()) * declared.height());
    }

    // The pixels of all the pictures of a document count against one budget: two of 25 megapixels are
    // more than a rendering holds.
    void oneBudgetPerDocument()
    {
        // 25 million black pixels make a small PNG, so the two copies are refused for their pixels
        // and not for their bytes.
        QImage grey(5000, 5000, QImage::Format_Grayscale8);
        grey.fill(0);
        const QByteArray image = "<image width=\"9\" height=\"9\" href=\"data:image/png;base64," +
                                 imageimport_test::pngBytes(grey).toBase64() + "\"/>";
        // Releases the 25 MB of pixels before the documents are processed.
        grey = QImage();
        const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        bool tooLarge = true;
        QVERIFY(selfContainedSvg(head + image + "</svg>", &tooLarge).contains("data:image/png"));
        QVERIFY(!tooLarge);
        QVERIFY(selfContainedSvg(head + image + image + "</svg>", &tooLarge).isEmpty());
        QVERIFY(tooLarge);
    }

    // A document in UTF-16 or UTF-32 is written in UTF-8 for the scan, and its declaration says so.
    void asciiMarkup_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Beyond ASCII there is one character of two bytes in UTF-8 and one of three, so the text
        // has to be truly converted.
        const QString svg =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg><text>\u00e9\u3042</text>"
                           "<image href=\"data:,1\"/></svg>");
        QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        // No byte-order mark is written here, so the encoding has to be told from the rest of the
        // document.
        QStringEncoder be(QStringConverter::Utf16BE);
        QStringEncoder wide(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-16 LE with a byte-order mark") << QByteArray(le(svg));
        QTest::newRow("UTF-16 BE without one") << QByteArray(be(svg));
        QTest::newRow("UTF-32 LE with a byte-order mark")
            << QByteArray(wide(QString(svg).replace("UTF-16", "UTF-32")));
    }
    void asciiMarkup()
    {
        QFETCH(QByteArray, document);
        const QByteArray utf8 = svgWithAsciiMarkup(document);
        QCOMPARE(QString::fromUtf8(utf8),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg><text>\u00e9\u3042</text>"
                                "<image href=\"data:,1\"/></svg>"));
        // UTF-8 without a declaration must come back byte for byte, with no declaration added.
        const QByteArray plain = "<svg><text>caf\xc3\xa9</text></svg>";
        QCOMPARE(svgWithAsciiMarkup(plain), plain);
    }

    // The renderer's document keeps an embedded picture whatever the file's encoding.
    void pictureKeptInEveryEncoding()
    {
        const QByteArray b64 = pngOf(4, 4, false).toBase64();
        const QString svg =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image width=\"4\" height=\"4\" "
                "xlink:href=\"data:image/png;base64,%1\"/></svg>")
                .arg(QString::fromLatin1(b64));
        QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        bool tooLarge = true;
        const QByteArray out = selfContainedSvg(QByteArray(le(svg)), &tooLarge);
        QVERIFY(!tooLarge);
        // The picture is well within the budget, so its base64 text must reappear unchanged under
        // the same xlink:href.
        QVERIFY2(out.contains("xlink:href=\"data:image/png;base64," + b64 + "\""), out.constData());
    }
};

TESSVAR_TEST(SvgEmbeddedPicturesTest)
#include "SvgEmbeddedPicturesTest.moc"
