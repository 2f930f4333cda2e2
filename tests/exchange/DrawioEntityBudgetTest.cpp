#include "PeakMemory.h"
#include "TestRegistry.h"

#include "DrawioTestSupport.h"
#include "exchange/DrawioFileImport.h"

#include <QStringEncoder>
#include <QtTest>

using namespace drawio_test;

namespace {

// A table cell whose value references an entity of 4,000 characters `references` times, in `encoding`
// (declared unless it is UTF-16, which the byte-order mark tells).
QByteArray cellWithEntity(const QString& entity, int references, const char* encoding = "UTF-8")
{
    const bool utf16 = qstrcmp(encoding, "UTF-16LE") == 0;
    const QString declaration =
        utf16 ? QString()
              : QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
    const QString xml = declaration + QStringLiteral("<!DOCTYPE m [<!ENTITY %1 \"%2\">]><mxGraphModel><root>"
                                                     "<mxCell id=\"t\" value=\"%3\" style=\"shape=table\" "
                                                     "vertex=\"1\" parent=\"1\"/></root></mxGraphModel>")
                                          .arg(entity, QString(4000, u'x'),
                                               QStringLiteral("&%1;").arg(entity).repeated(references));
    QStringEncoder encode(encoding,
                          utf16 ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(xml);
}

} // namespace

// Entity expansions in a draw.io file are refused before they are made, whatever the entity's name and
// the file's encoding: each case runs in a child process that may grow by a few hundred megabytes at most.
class DrawioEntityBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void refusedWithinMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString accented = QStringLiteral("\u00e9\u00e9\u00e9");
        QTest::newRow("name outside ASCII") << cellWithEntity(accented, 150000);
        QTest::newRow("name outside ASCII, 4.8 MB") << cellWithEntity(accented, 600000);
        QTest::newRow("name outside ASCII in UTF-16 with a byte-order mark")
            << cellWithEntity(accented, 150000, "UTF-16LE");
        QTest::newRow("name outside ASCII in ISO-8859-1") << cellWithEntity(accented, 150000, "ISO-8859-1");
        QTest::newRow("name in Shift_JIS")
            << cellWithEntity(QStringLiteral("\u3042\u3044"), 150000, "Shift_JIS");
        QTest::newRow("name outside ASCII in a compressed page")
            << mxfileWithPayloads({drawioPayload(cellWithEntity(accented, 150000))});
    }
    void refusedWithinMemory()
    {
        QFETCH(QByteArray, bytes);
        const QString failure = tessvar_test::failureInChildWithin(
            [&bytes] {
                QString error;
                const QJsonObject diagram = drawioBytesToDiagramJson(bytes, &error);
                if (!diagram.isEmpty() ||
                    error != QLatin1String("The draw.io diagram is too large to import.")) {
                    qWarning("not refused as too large: %s", qPrintable(error));
                    return false;
                }
                return true;
            },
            qint64(400) << 20, 120000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

TESSVAR_TEST(DrawioEntityBudgetTest)
#include "DrawioEntityBudgetTest.moc"
