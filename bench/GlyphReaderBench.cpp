#include "imageimport/GlyphReader.h"

#include <QFont>
#include <QPainter>
#include <QtTest>

// Classifying glyphs against a warm template set: 1,000 glyphs cut from lines of bold sans text at
// 20 pixels, compared on packed cells. Target (Release): at most 20 ms for the 1,000.
class GlyphReaderBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_templates = buildGlyphTemplates(20);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(20);
        font.setBold(true);
        const QString& characters = glyphCharacterSet();
        for (int i = 0; m_glyphs.size() < 1000; ++i) {
            QImage glyph(24, 30, QImage::Format_Grayscale8);
            glyph.fill(255);
            QPainter painter(&glyph);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(3, 22), QString(characters.at(i % characters.size())));
            painter.end();
            m_glyphs.append(glyph);
        }
    }

    void classifyThousandGlyphs()
    {
        int read = 0;
        QBENCHMARK {
            read = 0;
            for (const QImage& glyph : std::as_const(m_glyphs))
                read += classifyGlyph(glyph, m_templates, nullptr).isNull() ? 0 : 1;
        }
        QVERIFY(read > 900);
    }

private:
    QList<GlyphTemplate> m_templates;
    QList<QImage> m_glyphs;
};

QTEST_MAIN(GlyphReaderBench)
#include "GlyphReaderBench.moc"
