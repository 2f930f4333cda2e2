/*
 * Runs inflateBytes over a table of raw, zlib and gzip streams, damaged or empty input, and output
 * caps. Each row carries the expected return value and, separately, the expected too-large flag,
 * since a stream can fail without hitting the cap. One body serves every row.
 */
#include "DeflateTestSupport.h"
#include "TestRegistry.h"

#include "model/ZlibInflate.h"

#include <QtTest>

class ZlibInflateTest : public QObject {
    Q_OBJECT
private slots:
    void inflate_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("windowBits");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("tooLarge");
        // 14 + 50000 + 15 = 50029 bytes; with this size as the cap, a full inflate just fits.
        const QByteArray text = "<mxGraphModel>" + QByteArray(50000, 'x') + "</mxGraphModel>";
        const qsizetype size = text.size();
        const auto row = [](const char* name, const QByteArray& input, int windowBits, qsizetype maxBytes,
                            bool result, bool tooLarge) {
            QTest::newRow(name) << input << windowBits << maxBytes << result << tooLarge;
        };
        row("raw deflate", deflateBytes(text, -15), -15, size, true, false);
        row("zlib header", deflateBytes(text, 15), 15, size, true, false);
        row("gzip header", deflateBytes(text, 31), 31, size, true, false);
        row("zlib data read as raw", deflateBytes(text, 15), -15, size, false, false);
        row("truncated", deflateBytes(text, -15).chopped(5), -15, size, false, false);
        row("corrupt", QByteArray("\xff\xfe\xfd\xfc garbage", 12), 15, size, false, false);
        row("empty input", QByteArray(), -15, size, false, false);
        // A well-formed stream that holds no bytes counts as a failure, though not as too large.
        row("empty result", deflateBytes(QByteArray(), -15), -15, size, false, false);
        row("bad window bits", deflateBytes(text, -15), 99, size, false, false);
        row("one byte past the cap", deflateBytes(text, -15), -15, size - 1, false, true);
        row("a gzip bomb past the cap", deflatedZeros(8 << 20, 31), 31, 1 << 20, false, true);
        // The cap is inclusive: output of exactly maxBytes succeeds.
        row("a bomb exactly at the cap", deflatedZeros(8 << 20), -15, 8 << 20, true, false);
        row("nothing allowed", deflateBytes(text, -15), -15, 0, false, true);
    }

    void inflate()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, windowBits);
        QFETCH(qsizetype, maxBytes);
        QFETCH(bool, result);
        QFETCH(bool, tooLarge);
        QByteArray out = "before";
        // Starts as the opposite of the expected value, so the comparison passes only if the call
        // writes the flag, on success and failure alike.
        bool large = !tooLarge;
        QCOMPARE(inflateBytes(input, out, windowBits, maxBytes, &large), result);
        QCOMPARE(large, tooLarge);
        // A failed call may leave the 6 bytes of "before" in place, even with a cap of 0.
        QVERIFY(out.size() <= std::max<qsizetype>(maxBytes, 6));
        // Among the rows that succeed, only the zeros row has this cap, so it selects the expected
        // content.
        if (result && maxBytes == (8 << 20))
            QCOMPARE(out, QByteArray(8 << 20, '\0'));
        else if (result)
            QCOMPARE(out, "<mxGraphModel>" + QByteArray(50000, 'x') + "</mxGraphModel>");
        QCOMPARE(inflateBytes(input, out, windowBits, maxBytes, nullptr), result);
    }
};

TESSVAR_TEST(ZlibInflateTest)
#include "ZlibInflateTest.moc"
