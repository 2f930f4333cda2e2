/*
 * Tests of the commands that bring diagrams in from Mermaid, draw.io and pictures and write
 * Mermaid and draw.io files out. A test prepares an input file and the dialog answers, triggers an
 * action of a real window, waits until the overlay has gone and then looks at the project, the
 * scene, the dialog requests and the messages. Successful imports must replace the open project as
 * a whole; refused, failed or cancelled ones must leave it as it was. Windows, answerers and
 * folders are local to a test, so they are gone when cleanup looks for leftover windows.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "DeflateTestSupport.h"
#include "ImportCommandsSupport.h"

#include "exchange/DrawioFileImport.h"
#include "exchange/MermaidImport.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QStringEncoder>

using namespace mainb_test;
using namespace import_test;

namespace {

// Defines three entities joined by two relationships. The counts of 3 in exportsReadBack and
// importWithSourceAndCurrentEntity depend on it.
const char* const kMermaid = "erDiagram\n"
                             "    CUSTOMER ||--o{ ORDERS : places\n"
                             "    ORDERS ||--|{ LINE_ITEM : contains\n"
                             "    CUSTOMER {\n"
                             "        int id PK\n"
                             "        string name\n"
                             "    }\n"
                             "    ORDERS {\n"
                             "        int id PK\n"
                             "        int customer_id FK\n"
                             "    }\n"
                             "    LINE_ITEM {\n"
                             "        int id PK\n"
                             "        int orders_id FK\n"
                             "    }\n";

// Returns an empty path when the file cannot be opened or takes fewer bytes than given. The file
// is closed on return, so the path can be read at once.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The path is built from the source folder known at compile time. A missing sample gives empty
// bytes, which fileImport refuses before it does anything else.
QByteArray drawioSample()
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/drawio-samples/worked-example.drawio"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample's page as draw.io stores it compressed: percent-encoded, raw-deflated, Base64.
QByteArray compressedDrawio(const QByteArray& plain)
{
    const int start = plain.indexOf("<mxGraphModel");
    const int end = plain.indexOf("</mxGraphModel>");
    if (start < 0 || end < 0)
        return QByteArray();
    // The length runs through the closing tag: its position plus its 15 characters, less the
    // start.
    const QByteArray model = plain.mid(start, end + int(qstrlen("</mxGraphModel>")) - start);
    // qCompress: a 4-byte length, then a zlib stream (2-byte header, 4-byte checksum at the end).
    const QByteArray zlib = qCompress(model.toPercentEncoding(), 9);
    // Drops 4 + 2 bytes at the front and 4 at the end, hence the 10: of 100 bytes, the 90 from
    // offset 6 remain as the raw deflate data.
    const QByteArray raw = zlib.mid(6, zlib.size() - 10);
    return "<mxfile><diagram id=\"p\" name=\"Page-1\">" + raw.toBase64() + "</diagram></mxfile>";
}

// The boxes are 200 wide and start at 0 and 400, so 200 units lie between them and a click on one
// centre cannot hit the other. There are no edges.
QJsonObject twoTableDiagram()
{
    QJsonObject a{{"id", "a"}, {"title", "author"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 90}};
    QJsonObject b{{"id", "b"}, {"title", "book"}, {"x", 400}, {"y", 0}, {"width", 200}, {"height", 90}};
    return QJsonObject{{"entities", QJsonArray{a, b}}, {"edges", QJsonArray{}}};
}

// The two-table diagram opened as the project "Kept" with a current file in `dir`: what a refused import
// must leave as it was. The file's path, empty when the diagram did not load.
QString openKeptProject(MainWindow& w, const QTemporaryDir& dir)
{
    // Loading comes first so that it cannot overwrite the name and path set after it. The path is
    // merely noted in the scene; no file is written there.
    if (!WindowFixture::loadProjectOrDiagram(w, twoTableDiagram()))
        return QString();
    w.project()->setName(QStringLiteral("Kept"));
    const QString current = dir.filePath(QStringLiteral("kept.json"));
    w.scene()->setFilePath(current);
    return current;
}

// Checks the name, the table titles and the current file. Positions and ids are not compared.
bool keptAsItWas(MainWindow& w, const QString& current)
{
    return w.project()->name() == QLatin1String("Kept") &&
           sortedTitles(w.scene()) == QStringList({"author", "book"}) && w.scene()->filePath() == current;
}

} // namespace

// Each test makes its own window and declares the answerers after it, so these are destroyed first
// and their dialog hooks do not outlast the window they serve.
class ImportCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    // Runs after a test's local objects are gone. Widgets still waiting to be deleted are dealt
    // with first, so what the check then finds is a window that really stayed open.
    void cleanup()
    {
        flushDeletes();
        QVERIFY(noTopLevelLeft());
    }

    // Rows give the raw file content and the exact caption and filter expected of the dialog. In
    // the UTF-16 row the added bytes 00 D8 are the unit D800 in little-endian order, the first
    // half of a surrogate pair with nothing after it. Their length is passed along because the
    // first byte is zero and would end the text.
    void fileImport_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        const QString mermaidCaption = QStringLiteral("Import ER Diagram from Mermaid");
        const QString mermaidFilter =
            QStringLiteral("Mermaid (*.mmd *.mermaid *.md *.txt);;Markdown (*.md);;All files (*.*)");
        const QString drawioCaption = QStringLiteral("Import ER Diagram from draw.io");
        const QString drawioFilter = QStringLiteral("draw.io (*.drawio *.xml);;XML (*.xml);;All files (*.*)");
        QTest::newRow("mermaid plain") << "mermaid" << "shop.mmd" << QByteArray(kMermaid) << mermaidCaption
                                       << mermaidFilter;
        QTest::newRow("mermaid fenced in markdown")
            << "mermaid" << "shop.md"
            << QByteArray("# Shop\n\nSome prose.\n\n```mermaid\n") + kMermaid + "```\n\nMore prose.\n"
            << mermaidCaption << mermaidFilter;
        // An unpaired surrogate in the last comment once hid the whole diagram.
        QTest::newRow("mermaid UTF-16 with an unpaired surrogate")
            << "mermaid"
            << "shop.mmd"
            << QByteArray(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                              .encode(QString::fromLatin1(kMermaid) + "%% note ")) +
                   QByteArray("\x00\xd8", 2)
            << mermaidCaption << mermaidFilter;
        QTest::newRow("drawio plain") << "drawio" << "shop.drawio" << drawioSample() << drawioCaption
                                      << drawioFilter;
        // The same page in its stored form, so both draw.io rows stand for one diagram while the
        // compressed one also takes the inflating path.
        QTest::newRow("drawio compressed") << "drawio" << "shop.xml" << compressedDrawio(drawioSample())
                                           << drawioCaption << drawioFilter;
    }
    // The expected diagram comes from calling the reader directly on the same file. The test thus
    // checks what the command does with the result and leaves the parsing itself aside.
    void fileImport()
    {
        QFETCH(QString, command);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        // Catches a sample that could not be read or compressed, which would otherwise look like a
        // failed import.
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = writeFile(dir, fileName, bytes);
        QVERIFY(!path.isEmpty());
        QString error;
        const QJsonObject expected = command == QLatin1String("mermaid") ? mermaidFileToDiagramJson(path, &error)
                                                                         : drawioFileToDiagramJson(path, &error);
        QVERIFY2(!expected.isEmpty(), qPrintable(error));

        MainWindow w;
        w.show();
        // A named project with a file, so that the import visibly replaces both.
        w.project()->setName(QStringLiteral("Old"));
        w.scene()->setFilePath(dir.filePath(QStringLiteral("old.json")));
        // No answers are queued, so any message box that opens counts as unexpected.
        ModalAnswerer modals;
        FileAnswers files({path});
        QAction* action = command == QLatin1String("mermaid") ? w.form()->actionImport_from_Mermaid
                                                              : w.form()->actionImport_from_Drawio;
        action->trigger();
        QVERIFY(waitIdle(w));

        QCOMPARE(files.requests().size(), 1);
        // Compared as numbers, which a failing QCOMPARE can print.
        QCOMPARE(int(files.requests().first().kind), int(FileDialogKind::OpenFile));
        QCOMPARE(files.requests().first().caption, caption);
        QCOMPARE(files.requests().first().filter, filter);
        QCOMPARE(modals.unexpected(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("Untitled Project"));
        QCOMPARE(sortedTitles(w.scene()), sortedTitles(expected));
        QCOMPARE(edgeEnds(w.scene()->toJson()), edgeEnds(expected));
        // The imported file does not become the project's file, and the old path must not stay
        // either, or the next save would write over the old project.
        QCOMPARE(w.scene()->filePath(), QString());
        QCOMPARE(w.statusControls()->fileNameLabel()->text(), QStringLiteral("No file"));
        // The project holds the diagram too: one model, one diagram with the imported entities.
        QVERIFY(w.currentModel() && w.currentDiagram());
        QCOMPARE(sortedTitles(w.currentDiagram()->sceneData()), sortedTitles(expected));
        // Fitted through the view: its zoom follows the fitted transform.
        const QRectF padded = w.scene()->itemsBoundingRect().adjusted(-100, -100, 100, 100);
        // The fitted area is the bounds of the items with 100 units added on each side.
        QCOMPARE(w.scene()->sceneRect(), padded);
        // m11 is the horizontal scale of the view's transform. The zoom has to agree with it, or
        // the next zoom step would start from a wrong value.
        QVERIFY(qAbs(w.form()->view->zoom() - w.form()->view->transform().m11()) < 1e-9);

        // Save now asks for a name.
        w.files()->saveDiagram();
        QVERIFY(waitIdle(w));
        QCOMPARE(files.requests().size(), 2);
        QCOMPARE(files.requests().last().caption, QStringLiteral("Save Project"));
    }

    void rejectedFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // past the bytes: a hole (nothing written to disk); 0 for none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("mermaid without entities")
            << "mermaid" << QByteArray("erDiagram\n") << qint64(0) << "Import from Mermaid"
            << "The Mermaid file does not define any ER entities.";
        QTest::newRow("mermaid prose")
            << "mermaid" << QByteArray("just <b>prose</b>\n") << qint64(0) << "Import from Mermaid"
            << "No Mermaid erDiagram was found in the file.";
        // The content is the valid sample and the file is one byte over the cap, so its size is
        // the one ground for refusal. The trailing %% opens a Mermaid comment, in which the
        // padding would fall.
        QTest::newRow("mermaid padded past the size cap")
            << "mermaid" << QByteArray(kMermaid) + "%% " << kMermaidMaxFileBytes + 1 << "Import from Mermaid"
            << "The Mermaid file is too large to import.";
        QTest::newRow("drawio prose")
            << "drawio" << QByteArray("not xml <b>at all</b>") << qint64(0) << "Import from draw.io"
            << "No draw.io diagram was found in the file.";
        // The 4000 characters of the entity are referenced 250000 times, so a file of about 754 KB
        // would expand to 1000 million characters.
        QTest::newRow("drawio entity bomb")
            << "drawio"
            << "<!DOCTYPE m [<!ENTITY e \"" + QByteArray(4000, 'x') +
                   "\">]><mxGraphModel><root><mxCell id=\"t\" value=\"" +
                   QByteArray(250000, '&').replace("&", "&e;") +
                   "\" style=\"shape=table\" vertex=\"1\" parent=\"1\"/></root></mxGraphModel>"
            << qint64(0) << "Import from draw.io"
            << "The draw.io diagram is too large to import.";
        // Two compressed pages that inflate to 130 MiB each: together past the budget of one file.
        const QByteArray page = "<diagram>" + deflatedZeros(qint64(130) << 20).toBase64() + "</diagram>";
        // The two pages, 260 MiB together once inflated, stand before the sample's own page. That
        // page is sound, so the refusal can only come from them.
        QTest::newRow("drawio pages past the inflation budget")
            << "drawio" << compressedDrawio(drawioSample()).replace("<mxfile>", "<mxfile>" + page + page)
            << qint64(0) << "Import from draw.io"
            << "The draw.io diagram is too large to import.";
    }
    // Opens a known project, offers the bad file to the command and expects exactly one message
    // with the given words, shown as plain text, and an unchanged project.
    void rejectedFile()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("bad.txt"), bytes);
        if (size > 0) {
            QFile file(path);
            // Opened for reading and writing because write-only would truncate the content first.
            // Enlarging the file adds the rest without writing it.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(size));
        }
        MainWindow w;
        w.show();
        const QString current = openKeptProject(w, dir);
        QVERIFY(!current.isEmpty());
        ModalAnswerer modals;
        // Starts at a value other than the expected one, so PlainText below can only have come
        // from the message box.
        Qt::TextFormat format = Qt::AutoText;
        QStringList messages;
        // Takes message boxes and returns false for other dialogs, which leaves those unanswered.
        // Title, text and format are read before the click, as the box may be gone once it is
        // closed.
        modals.then([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            format = box->textFormat();
            messages << box->windowTitle() + QStringLiteral(" | ") + box->text();
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        FileAnswers files({path});
        (command == QLatin1String("mermaid") ? w.form()->actionImport_from_Mermaid : w.form()->actionImport_from_Drawio)
            ->trigger();
        // Generous: the inflation budget's case inflates 256 MiB on the worker, slow under the sanitizers.
        QVERIFY(waitIdle(w, 180000));
        // The message may appear after the overlay has gone, so it gets a wait of its own.
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }, 5000));
        // Comparing the whole list also fails when a second message turns up.
        QCOMPARE(messages, QStringList{title + QStringLiteral(" | ") + text});
        // As plain text, any markup in a message is shown as written and not interpreted.
        QCOMPARE(int(format), int(Qt::PlainText));
        QVERIFY(keptAsItWas(w, current));
    }

    void exportsReadBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("mermaid") << "mermaid" << "out.mmd";
        QTest::newRow("mermaid markdown") << "mermaid" << "out.md";
        QTest::newRow("drawio") << "drawio" << "out.drawio";
    }
    // Takes the sample from file to scene to file and reads the result with the matching reader.
    // Titles and edge ends are compared; positions and columns are not.
    void exportsReadBack()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        const QString source = writeFile(dir, QStringLiteral("shop.mmd"), kMermaid);
        MainWindow w;
        w.show();
        ModalAnswerer modals;
        const QString out = dir.filePath(fileName);
        // Used up in order: the first dialog opens the source, the second names the target.
        FileAnswers files({source, out});
        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        // Taken from the scene before the export, so the written file is measured against what was
        // on screen and not against the source text.
        const QJsonObject shown = w.scene()->toJson();
        QCOMPARE(sortedTitles(shown).size(), 3);

        (format == QLatin1String("mermaid") ? w.form()->actionExport_to_Mermaid : w.form()->actionExport_to_Drawio)
            ->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(files.requests().size(), 2);
        QCOMPARE(int(files.requests().last().kind), int(FileDialogKind::SaveFile));
        QCOMPARE(files.requests().last().caption, format == QLatin1String("mermaid")
                                                      ? QStringLiteral("Export ER Diagram to Mermaid")
                                                      : QStringLiteral("Export ER Diagram to draw.io"));
        QCOMPARE(files.requests().last().filter,
                 format == QLatin1String("mermaid")
                     ? QStringLiteral("Mermaid (*.mmd *.mermaid);;Markdown (*.md);;Text (*.txt);;All files (*.*)")
                     : QStringLiteral("draw.io (*.drawio);;XML (*.xml);;All files (*.*)"));
        // Gives a late message box the chance to open before the check that there was none.
        tessvar_test::flushEvents();
        // A successful export shows nothing.
        QCOMPARE(modals.unexpected(), QStringList());
        QString error;
        const QJsonObject back = format == QLatin1String("mermaid") ? mermaidFileToDiagramJson(out, &error)
                                                                    : drawioFileToDiagramJson(out, &error);
        QVERIFY2(!back.isEmpty(), qPrintable(error));
        QCOMPARE(sortedTitles(back), sortedTitles(shown));
        QCOMPARE(edgeEnds(back), edgeEnds(shown));
    }

    // The expected texts stop after the last colon, because the reason that follows is the
    // system's and is checked apart.
    void exportFailure_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mermaid") << "mermaid" << "Export to Mermaid | Could not write the Mermaid file. Could not open the file for writing: ";
        QTest::newRow("drawio") << "drawio" << "Export to draw.io | Could not write the draw.io file. Could not open the file for writing: ";
    }
    // A diagram has to be loaded so that there is something to export; the attempt then fails on
    // opening the target, whose folder is absent from the fresh directory.
    void exportFailure()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, twoTableDiagram()));
        ModalAnswerer modals;
        modals.acknowledgeMessage();
        // A folder that does not exist cannot take the file.
        FileAnswers files({dir.filePath(QStringLiteral("missing/out.txt"))});
        (format == QLatin1String("mermaid") ? w.form()->actionExport_to_Mermaid : w.form()->actionExport_to_Drawio)
            ->trigger();
        QVERIFY(waitIdle(w));
        // The overlay can be gone before the message shows, so both are waited for.
        QVERIFY(waitUntil([&] { return !modals.messages().isEmpty(); }, 5000));
        // The system's reason follows the sentence.
        QCOMPARE(modals.messages().size(), 1);
        QVERIFY2(modals.messages().first().startsWith(expected) &&
                     modals.messages().first().contains(QStringLiteral("No such file or directory")),
                 qPrintable(modals.messages().first()));
    }

    // While the overlay is up no command of these opens a dialog.
    void busyOverlayDropsCommands()
    {
        MainWindow w;
        w.show();
        FileAnswers files;
        // Started by hand, so the overlay is up without any work running behind it and nothing has
        // to finish before the check.
        w.spinner()->start();
        const QList<QAction*> actions{w.form()->actionImport_from_Mermaid, w.form()->actionImport_from_Drawio,
                                      w.form()->actionExport_to_Mermaid, w.form()->actionExport_to_Drawio,
                                      w.form()->actionImport_from_Image};
        for (QAction* action : actions)
            action->trigger();
        w.spinner()->stop();
        // A command that got through would have asked for a file, and the request would be counted
        // even though it gets an empty answer.
        QCOMPARE(files.requests().size(), 0);
    }

    void cancelledDialogChangesNothing()
    {
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, twoTableDiagram()));
        w.project()->setName(QStringLiteral("Kept"));
        FileAnswers files; // every dialog answered "cancel"
        // There is no wait after these triggers: a cancelled dialog must end the command at once,
        // without the overlay having been left on.
        w.form()->actionImport_from_Mermaid->trigger();
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(!w.spinner()->isActive());
        QCOMPARE(files.requests().size(), 2);
        QCOMPARE(w.project()->name(), QStringLiteral("Kept"));
        QCOMPARE(entitiesOf(w.scene()).size(), 2);
    }

    // The import deletes every item: neither the current entity nor a chosen relationship source may
    // be used afterwards (the sanitizer build catches a use of a deleted item).
    void importWithSourceAndCurrentEntity()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("shop.mmd"), kMermaid);
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, twoTableDiagram()));
        // These pointers are valid up to the import, which deletes the items. After that trigger
        // the test must not touch them again and asks the scene for its entities anew.
        const QList<EntityItem*> before = entitiesOf(w.scene());
        QCOMPARE(before.size(), 2);
        before.first()->setSelected(true);
        // Queued reactions to the selection run now, so that they do not change the current entity
        // after it is set by hand.
        QCoreApplication::processEvents();
        w.sync()->setCurrentEntity(before.first());
        w.form()->actionAdd_Relationship->trigger();
        // The action stays checked while a relationship is being drawn.
        QVERIFY(w.form()->actionAdd_Relationship->isChecked());
        // Choose the source with a click on it, as the user does.
        const QPoint at = w.form()->view->mapFromScene(before.last()->sceneBoundingRect().center());
        // The click goes to the viewport, since mapFromScene gives positions in its coordinates.
        QTest::mouseClick(w.form()->view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(WindowFixture::relationshipSource(w), before.last());

        ModalAnswerer modals;
        FileAnswers files({path});
        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(entitiesOf(w.scene()).size(), 3);
        // Three holders of old items have to be empty now: the current entity, the relationship
        // source and the rubber band drawn from it.
        QCOMPARE(w.sync()->currentEntity(), nullptr);
        QCOMPARE(WindowFixture::relationshipSource(w), nullptr);
        QCOMPARE(WindowFixture::rubberBand(w), nullptr);
        // The commands that act on the current entity find none and touch nothing deleted.
        w.form()->actionAdd_Column->trigger();
        QTest::keyClick(w.form()->view, Qt::Key_F2);
        QTest::keyClick(w.form()->view, Qt::Key_Return, Qt::ControlModifier);
        // A click on an imported entity starts a fresh relationship from it.
        EntityItem* fresh = entitiesOf(w.scene()).first();
        QTest::mouseClick(w.form()->view->viewport(), Qt::LeftButton, {},
                          w.form()->view->mapFromScene(fresh->sceneBoundingRect().center()));
        QCOMPARE(WindowFixture::relationshipSource(w), fresh);
        // Triggered again, the checkable action is switched off, so the test ends outside
        // relationship mode.
        w.form()->actionAdd_Relationship->trigger();
        QCOMPARE(modals.unexpected(), QStringList());
    }

    void pictureImport()
    {
        QTemporaryDir dir;
        QImage image(900, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in this block because it has to be finished before the image is
            // saved.
            QPainter p(&image);
            p.setPen(QPen(Qt::black, 4));
            p.drawRect(60, 60, 300, 200);
            p.drawLine(60, 120, 360, 120);
            p.drawRect(540, 60, 300, 200);
            p.drawLine(540, 120, 840, 120);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(28);
            p.setFont(font);
            p.drawText(QRect(60, 60, 300, 60), Qt::AlignCenter, QStringLiteral("customer"));
            p.drawText(QRect(540, 60, 300, 60), Qt::AlignCenter, QStringLiteral("orders"));
            p.drawText(QRect(80, 130, 260, 50), Qt::AlignVCenter, QStringLiteral("id"));
            p.drawText(QRect(560, 130, 260, 50), Qt::AlignVCenter, QStringLiteral("id"));
        }
        // The second dot is deliberate: the project is expected to be called "shop.plan", so just
        // the last extension may be removed.
        const QString path = dir.filePath(QStringLiteral("shop.plan.png"));
        QVERIFY(image.save(path));

        MainWindow w;
        w.show();
        ModalAnswerer modals;
        FileAnswers files({path});
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().first().caption, QStringLiteral("Import ER Diagram from Image"));
        QCOMPARE(files.requests().first().filter,
                 QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.svg);;PNG (*.png);;JPEG (*.jpg *.jpeg);;"
                                "BMP (*.bmp);;SVG (*.svg)"));
        QCOMPARE(modals.unexpected(), QStringList());
        QCOMPARE(w.project()->name(), QStringLiteral("shop.plan"));
        QCOMPARE(entitiesOf(w.scene()).size(), 2);
        // The picture gives the project its name but does not become its file.
        QCOMPARE(w.statusControls()->fileNameLabel()->text(), QStringLiteral("No file"));
        QCOMPARE(sortedTitles(w.currentDiagram()->sceneData()).size(), 2);
    }

    // An entirely white picture can be read but shows no entities. The command has to say what a
    // picture must hold and keep the open project.
    void pictureWithoutDiagram()
    {
        QTemporaryDir dir;
        QImage blank(300, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString path = dir.filePath(QStringLiteral("blank.png"));
        QVERIFY(blank.save(path));
        MainWindow w;
        w.show();
        QVERIFY(WindowFixture::loadProjectOrDiagram(w, twoTableDiagram()));
        w.project()->setName(QStringLiteral("Kept"));
        ModalAnswerer modals;
        modals.acknowledgeMessage();
        FileAnswers files({path});
        // Has to be announced before the trigger. It keeps the warning out of the output and also
        // fails the test if the warning does not come. The reason after the colon is left open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Image import failed: .+")));
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(waitUntil([&] { return !modals.messages().isEmpty(); }, 5000));
        QCOMPARE(modals.messages(),
                 QStringList{QStringLiteral("Import from Image | Could not interpret an ER diagram in the selected "
                                            "image.\nThe file must contain rectangular entities, optionally with "
                                            "attributes, and lines connecting them.")});
        QCOMPARE(w.project()->name(), QStringLiteral("Kept"));
        // An empty path given straight to the import function, past the dialog, must be refused
        // too.
        QVERIFY(!WindowFixture::importImageFile(w, QString()));
    }

    // A picture refused for its size says so, where one that shows no diagram gets the notice that tells
    // what a picture must hold; the open project stays as it was.
    void pictureRefusedForItsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // References the 4000 characters 25000 times, so about 79 KB of file would expand to 100
        // million characters. The rectangle makes it a picture with something to draw, so the
        // refusal is about size and not about an empty drawing.
        const QByteArray svg = "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(4000, 'x') +
                               "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"300\">"
                               "<rect x=\"20\" y=\"20\" width=\"180\" height=\"120\"/><text>" +
                               QByteArray(25000, '&').replace("&", "&e;") + "</text></svg>";
        QTest::newRow("SVG entity bomb") << "bomb.svg" << svg;
        // The same bytes with another extension: the refusal has to follow from the content and
        // not from the file's name.
        QTest::newRow("SVG entity bomb under a bitmap's name") << "bomb.png" << svg;
    }
    void pictureRefusedForItsSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = writeFile(dir, name, bytes);
        MainWindow w;
        w.show();
        const QString current = openKeptProject(w, dir);
        QVERIFY(!current.isEmpty());
        ModalAnswerer modals;
        modals.acknowledgeMessage();
        FileAnswers files({path});
        // The exact text is expected here, unlike in pictureWithoutDiagram, since the reason
        // itself is under test. It must match the sentence shown to the user below.
        QTest::ignoreMessage(QtWarningMsg, "Image import failed: The SVG picture is too large to import.");
        w.form()->actionImport_from_Image->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(waitUntil([&] { return !modals.messages().isEmpty(); }, 5000));
        QCOMPARE(modals.messages(),
                 QStringList{QStringLiteral("Import from Image | The SVG picture is too large to import.")});
        // The message alone is not enough; the name, the tables and the file path must have
        // survived as well.
        QVERIFY(keptAsItWas(w, current));
    }

private:
    // Looks at visible windows; hidden ones that Qt still keeps are ignored, and so are menus,
    // which are told apart by their class name.
    static bool noTopLevelLeft()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* widget : widgets) {
            if (widget->isVisible() && widget->isWindow() && !widget->inherits("QMenu"))
                return false;
        }
        return true;
    }
};

// The moc output is included after the class because its Q_OBJECT declaration stands in this
// source file.
TESSVAR_TEST(ImportCommandsTest)
#include "ImportCommandsTest.moc"
