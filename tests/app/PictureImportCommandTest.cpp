#include "EventFlush.h"
#include "TestRegistry.h"

#include "ImportCommandsSupport.h"

#include "imageimport/RecognitionResult.h"
#include "imageimport/WindowsOcr.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>

using namespace mainb_test;
using namespace import_test;

namespace {

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// An SVG of boxes in a row, 200 apart; box i shows the title titles[i] when it is not empty and then,
// when `rows`, two columns.
QByteArray boxesSvg(const QStringList& titles, bool rows)
{
    QByteArray body;
    for (int i = 0; i < titles.size(); ++i) {
        const QByteArray x = QByteArray::number(20 + 200 * i);
        const QByteArray textX = QByteArray::number(30 + 200 * i);
        body +=
            "<rect x=\"" + x + "\" y=\"20\" width=\"180\" height=\"120\" fill=\"none\" stroke=\"black\"/>";
        body += "<rect x=\"" + x + "\" y=\"20\" width=\"180\" height=\"28\" fill=\"none\" stroke=\"black\"/>";
        if (titles.at(i).isEmpty())
            continue;
        body += "<text x=\"" + textX + "\" y=\"40\" font-size=\"12\">" + titles.at(i).toUtf8() + "</text>";
        if (rows) {
            body += "<text x=\"" + textX + "\" y=\"64\" font-size=\"12\">id uuid</text>";
            body += "<text x=\"" + textX + "\" y=\"80\" font-size=\"12\">name text</text>";
        }
    }
    const QByteArray width = QByteArray::number(40 + 200 * titles.size());
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"200\">" + body +
           "</svg>";
}

} // namespace

// Import from Image through the window: the recognition runs off the GUI thread while the overlay turns,
// and an import that read far less than it found says so.
class PictureImportCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void init()
    {
        // The engine's reading is not what these tests judge: the SVG's own texts are.
        setOcrWordSourceForTesting([](const QImage&) { return QList<OcrWord>(); });
    }
    void cleanup()
    {
        setOcrWordSourceForTesting({});
        flushDeletes();
    }

    // The recognition is held inside its OCR call until the GUI thread has seen the overlay's arc turn
    // and paint: on the GUI thread that would never happen, whatever the machine's speed.
    void overlayTurnsWhileRecognising()
    {
        QTemporaryDir dir;
        const QString path =
            writeFile(dir, QStringLiteral("shop.svg"), boxesSvg({"customer", "orders"}, true));
        QSemaphore entered;
        QSemaphore release;
        std::atomic<bool> onGuiThread{false};
        setOcrWordSourceForTesting([&](const QImage&) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                onGuiThread = true;
                return QList<OcrWord>();
            }
            entered.release();
            // Bounded, so that a failed check below cannot leave the worker waiting for good.
            release.tryAcquire(1, 60000);
            return QList<OcrWord>();
        });
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PaintCount painted;
        w.spinner()->installEventFilter(&painted);
        ModalAnswerer modals;
        FileAnswers files({path});
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(waitUntil([&] { return onGuiThread || entered.available() > 0; }));
        QVERIFY2(!onGuiThread, "the picture was recognised on the GUI thread");
        QVERIFY(w.spinner()->isActive());
        const int paints = painted.paints;
        const int angle = w.spinner()->angle();
        const bool turned =
            waitUntil([&] { return painted.paints >= paints + 3 && w.spinner()->angle() != angle; });
        release.release();
        QVERIFY2(turned, "the overlay did not turn while the picture was recognised");
        QVERIFY(waitIdle(w));
        QCOMPARE(sortedTitles(w.scene()), QStringList({"customer", "orders"}));
        QCOMPARE(w.project()->name(), QStringLiteral("shop"));
        QCOMPARE(modals.unexpected(), QStringList());
        QCOMPARE(modals.messages(), QStringList());
    }

    // A picture whose boxes were found but whose texts were read far less loads all the same, and a notice
    // says what was found and what was not read; one read well enough says nothing.
    void readingFarShortIsTold_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("notice");
        const QString tail = QStringLiteral(
            "\nA table whose title could not be read is named table_1, table_2 and so on; one whose columns "
            "could not be read has a single key column. Check the diagram against the picture.");
        QTest::newRow("no title, no column")
            << QStringList({"", "", ""}) << false
            << QStringLiteral(
                   "Import from Image | Found 3 tables in p.svg, but could read the titles of 0 and the "
                   "columns of 0 of them.") +
                   tail;
        QTest::newRow("one title in four")
            << QStringList({"customer", "", "", ""}) << true
            << QStringLiteral(
                   "Import from Image | Found 4 tables in p.svg, but could read the titles of 1 and the "
                   "columns of 1 of them.") +
                   tail;
        QTest::newRow("titles without columns")
            << QStringList({"customer", "orders"}) << false
            << QStringLiteral(
                   "Import from Image | Found 2 tables in p.svg, but could read the titles of 2 and the "
                   "columns of 0 of them.") +
                   tail;
        QTest::newRow("one box without anything")
            << QStringList({""}) << false
            << QStringLiteral(
                   "Import from Image | Found one table in p.svg, but could read the titles of 0 and "
                   "the columns of 0 of them.") +
                   tail;
        QTest::newRow("half the titles") << QStringList({"customer", "", "orders", ""}) << true << QString();
        QTest::newRow("everything read") << QStringList({"customer", "orders"}) << true << QString();
    }
    void readingFarShortIsTold()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, rows);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("p.svg"), boxesSvg(titles, rows));
        MainWindow w;
        w.show();
        ModalAnswerer modals;
        modals.acknowledgeMessage();
        FileAnswers files({path});
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(waitIdle(w));
        if (!notice.isEmpty())
            QVERIFY(waitUntil([&] { return !modals.messages().isEmpty(); }, 5000));
        else
            tessvar_test::flushEvents();
        QCOMPARE(modals.messages(), notice.isEmpty() ? QStringList() : QStringList({notice}));
        QCOMPARE(entitiesOf(w.scene()).size(), titles.size());
        QCOMPARE(w.project()->name(), QStringLiteral("p"));
    }
};

TESSVAR_TEST(PictureImportCommandTest)
#include "PictureImportCommandTest.moc"
