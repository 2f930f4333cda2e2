#include "TestRegistry.h"

#include "ImageImportTestSupport.h"

#include "imageimport/WindowsOcr.h"
#include "model/EntityBoxGeometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

using namespace imageimport_test;

namespace {

QRect inkBox(const QImage& grey)
{
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (grey.constScanLine(y)[x] < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool engineExpected()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace

class OcrAccessTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setOcrWordSourceForTesting({}); }

    void wordsLieOnTheirInk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("title at 100 %") << QStringLiteral("customer") << QStringLiteral("JetBrains Mono") << 10 << true;
        QTest::newRow("row at 100 %") << QStringLiteral("customer_id   varchar(40)") << QStringLiteral("JetBrains Mono") << 10 << false;
        QTest::newRow("title at 200 %") << QStringLiteral("customer") << QStringLiteral("JetBrains Mono") << 20 << true;
        QTest::newRow("row at 200 %") << QStringLiteral("customer_id   varchar(40)") << QStringLiteral("JetBrains Mono") << 20 << false;
        // An SVG is rendered large: its glyphs are brought down to a size the engine reads well.
        QTest::newRow("row at 500 %") << QStringLiteral("order_id   uuid") << QStringLiteral("JetBrains Mono") << 50 << false;

    }
    void wordsLieOnTheirInk()
    {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFont font(family);
        font.setPointSize(points);
        font.setBold(bold);
        const QSize size(40 + QFontMetrics(font).horizontalAdvance(text) + 40, 4 * QFontMetrics(font).height());
        const QPoint origin(40, 2 * QFontMetrics(font).height());
        const QImage picture = drawnText(text, font, size, origin).convertToFormat(QImage::Format_ARGB32);
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        if (words.isEmpty() && !engineExpected())
            QSKIP("tesseract with English data (libtesseract-dev, tesseract-ocr-eng) gave no words");

        // The engine may split a word at punctuation ("varchar" and "(40)"); together the words give
        // the text, and each lies on its own ink.
        QString joined;
        for (const OcrWord& word : words)
            joined += word.text;
        QCOMPARE(joined, QString(text).remove(QLatin1Char(' ')));
        const QFontMetrics metrics(font);
        int from = 0;
        for (const OcrWord& word : words) {
            const int at = text.indexOf(word.text, from);
            QVERIFY(at >= 0);
            from = at + word.text.size();
            const QPoint wordOrigin(origin.x() + metrics.horizontalAdvance(text.left(at)), origin.y());
            const QRect ink = inkBox(drawnText(word.text, font, size, wordOrigin));
            // The word lies within 3 pixels of its ink and covers most of it.
            const QRectF r = word.rect;
            const QRectF around = QRectF(ink).adjusted(-3, -3, 3, 3);
            QVERIFY2(around.contains(r) && r.width() >= 0.8 * ink.width() && r.height() >= 0.8 * ink.height(),
                     qPrintable(QStringLiteral("%1: word (%2, %3, %4, %5), ink (%6, %7, %8, %9)")
                                    .arg(word.text)
                                    .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                    .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        }
    }

    // A table's rows at 100 %: the font's zero has a dot inside, which the engine reads as 6 or 8 among
    // many rows, or as two digits, unless the dot is seen. Fives, nines and ones stay.
    void zerosWithADot()
    {
        const QStringList types = {QStringLiteral("nvarchar(40)"), QStringLiteral("nvarchar(20)"), QStringLiteral("NVARCHAR(160)"),
                                   QStringLiteral("nvarchar(60)"), QStringLiteral("nvarchar(30)"), QStringLiteral("DECIMAL(15,2)"),
                                   QStringLiteral("nvarchar(120)"), QStringLiteral("VARCHAR(50)"), QStringLiteral("CHAR(10)"),
                                   QStringLiteral("nvarchar(200)"), QStringLiteral("nvarchar(99)"), QStringLiteral("nvarchar(80)")};
        QFont font(QStringLiteral("JetBrains Mono"));
        font.setPointSize(10);
        const int pitch = 18;
        QImage picture(360, 40 + pitch * int(types.size()), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            for (int i = 0; i < types.size(); ++i) {
                painter.drawText(QRect(20, 20 + i * pitch, 320, pitch), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("column_%1").arg(i));
                painter.drawText(QRect(20, 20 + i * pitch, 320, pitch), Qt::AlignRight | Qt::AlignVCenter, types.at(i));
            }
        }
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        if (words.isEmpty() && !engineExpected())
            QSKIP("tesseract with English data (libtesseract-dev, tesseract-ocr-eng) gave no words");
        // The words right of the names, joined row by row.
        QStringList read(types.size());
        for (const OcrWord& word : words) {
            const int row = int((word.rect.center().y() - 20) / pitch);
            if (word.rect.x() > 150 && row >= 0 && row < read.size())
                read[row] += word.text;
        }
        QCOMPARE(read, types);
    }

    // Rows as the canvas draws them at 100 %: keys that are foreign keys too in bold italic, underlined,
    // their names holding digits and underscores; an l among small letters, which the font draws with a
    // foot. The engine left letters off the underlined names ("mp_n", "dept_n") and read the l as L.
    void rowsAsTheCanvasDrawsThem()
    {
        struct Row {
            QString name;
            bool key;
        };
        const QList<Row> rows = {{QStringLiteral("emp_no"), true},
                                 {QStringLiteral("dept_no"), true},
                                 {QStringLiteral("salary"), false},
                                 {QStringLiteral("yr_4"), true},
                                 {QStringLiteral("OwnerDisplayName"), false},
                                 {QStringLiteral("LastEditDate"), false},
                                 {QStringLiteral("from_date"), false},
                                 {QStringLiteral("period_no"), true}};
        const int pitch = int(entity_box::kRowPitch);
        QImage picture(360, 40 + pitch * int(rows.size()), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::TextAntialiasing);
            for (int i = 0; i < rows.size(); ++i) {
                QFont font = entityRowFont(rows.at(i).key, rows.at(i).key);
                font.setUnderline(rows.at(i).key);
                painter.setFont(font);
                const QRect line(20, 20 + i * pitch, 320, pitch);
                painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, rows.at(i).name);
                painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("INT"));
            }
        }
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        if (words.isEmpty() && !engineExpected())
            QSKIP("tesseract with English data (libtesseract-dev, tesseract-ocr-eng) gave no words");
        QStringList read(rows.size()), drawn;
        for (const Row& row : rows)
            drawn.append(row.name);
        for (const OcrWord& word : words) {
            const int row = int((word.rect.center().y() - 20) / pitch);
            if (word.rect.x() < 200 && row >= 0 && row < read.size())
                read[row] += word.text;
        }
        QCOMPARE(read, drawn);
    }

    // Keys whose underline a letter's descender or an underscore crosses, in a picture small and in one
    // large enough that its outlines are far longer than any name's underline: the rule is cut out either
    // way and the names read as drawn. Kept under the letters in the large one, it made the engine read
    // "jettingnam" for setting_name.
    void underlinedKeysInPicturesOfAnySize_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("small picture") << 360;
        QTest::newRow("large picture") << 2400;
    }
    void underlinedKeysInPicturesOfAnySize()
    {
        QFETCH(int, side);
        const QStringList names = {QStringLiteral("setting_name"), QStringLiteral("page_name"),
                                   QStringLiteral("favorite_id"), QStringLiteral("message_id"),
                                   QStringLiteral("gedcom_chunk_id")};
        const int pitch = int(entity_box::kRowPitch);
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            // An outline as long as the picture, as a large diagram's boxes and lines are.
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(QRect(10, 10, side - 21, side - 21));
            // As our exports draw a key: its glyphs' outlines filled, the rule at the font's underline
            // position.
            const QFont font = entityRowFont(true, false);
            const QFontMetricsF metrics(font);
            for (int i = 0; i < names.size(); ++i) {
                const QPointF pen(30.3, 30 + i * pitch + metrics.ascent());
                QPainterPath path;
                path.addText(pen, font, names.at(i));
                painter.fillPath(path, Qt::black);
                painter.setPen(QPen(Qt::black, std::max(metrics.lineWidth(), 1.0)));
                const double y = pen.y() + metrics.underlinePos();
                painter.drawLine(QPointF(pen.x(), y),
                                 QPointF(pen.x() + metrics.horizontalAdvance(names.at(i)), y));
            }
        }
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        if (words.isEmpty() && !engineExpected())
            QSKIP("tesseract with English data (libtesseract-dev, tesseract-ocr-eng) gave no words");
        QStringList read(names.size());
        for (const OcrWord& word : words) {
            const int row = int((word.rect.center().y() - 30) / pitch);
            if (row >= 0 && row < read.size())
                read[row] += word.text;
        }
        QCOMPARE(read, names);
    }

    // A title bar whose outline carries a connector and its end marker just left of the title: outline,
    // line and marker are no letters.
    void markerBesideATitle()
    {
        QFont font(QStringLiteral("JetBrains Mono"));
        font.setPointSize(10);
        font.setBold(true);
        QImage picture(360, 120, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::black, 1.5));
            painter.drawRoundedRect(QRectF(120, 30, 200, 28), 4, 4);
            painter.drawLine(QPointF(20, 44), QPointF(120, 44));
            painter.drawLine(QPointF(108, 38), QPointF(108, 50));
            painter.drawLine(QPointF(113, 38), QPointF(113, 50));
            painter.setFont(font);
            painter.drawText(QRectF(120, 30, 200, 28), Qt::AlignCenter, QStringLiteral("customers"));
        }
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        if (words.isEmpty() && !engineExpected())
            QSKIP("tesseract with English data (libtesseract-dev, tesseract-ocr-eng) gave no words");
        QStringList texts;
        for (const OcrWord& word : words)
            texts.append(word.text);
        QCOMPARE(texts, QStringList {QStringLiteral("customers")});
    }

    void nullPictureNeverReachesTheEngine()
    {
        const int before = ocrEngineRunsForTesting();
        QVERIFY(recognizeTextWithWindowsOcr(QImage()).isEmpty());
        QCOMPARE(ocrEngineRunsForTesting(), before);
        bool asked = false;
        setOcrWordSourceForTesting([&asked](const QImage&) {
            asked = true;
            return QList<OcrWord> {OcrWord {QRectF(0, 0, 1, 1), QStringLiteral("x")}};
        });
        QVERIFY(recognizeTextWithWindowsOcr(QImage()).isEmpty());
        QVERIFY(!asked);
    }

    void wordSourceReplacesTheEngine()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        const QImage picture = drawnText(QStringLiteral("orders"), font, QSize(200, 60), QPoint(10, 40));
        const int before = ocrEngineRunsForTesting();
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
        QVERIFY(recognizeTextWithWindowsOcr(picture).isEmpty());
        setOcrWordSourceForTesting([](const QImage& image) {
            return QList<OcrWord> {OcrWord {QRectF(QPointF(0, 0), image.size()), QStringLiteral("synthetic")}};
        });
        const QList<OcrWord> words = recognizeTextWithWindowsOcr(picture);
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first().text, QStringLiteral("synthetic"));
        QCOMPARE(ocrEngineRunsForTesting(), before);
    }
};

TESSVAR_TEST(OcrAccessTest)
#include "OcrAccessTest.moc"
