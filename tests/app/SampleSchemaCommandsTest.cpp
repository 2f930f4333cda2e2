#include "EventFlush.h"
#include "TestRegistry.h"

#include "../exchange/SampleSchemas.h"
#include "AppTestSupport.h"
#include "ImportCommandsSupport.h"

#include <QLoggingCategory>

using namespace mainb_test;
using namespace import_test;
using namespace sample_schemas;

namespace {

// Runs one of the window's import or export commands, answering its file dialog with `path`.
bool runCommand(MainWindow& w, QAction* action, FileAnswers& files, const QString& path)
{
    files.push(path);
    action->trigger();
    return waitIdle(w);
}

} // namespace

// The public sample schemas through the main window's own commands: the Mermaid import of lines labelled
// with verbs or nothing, and the draw.io and Mermaid round trips that follow it.
class SampleSchemaCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplication();
        // Quiet the scene's per-item log lines: these diagrams are large.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    }
    void cleanup()
    {
        flushDeletes();
        QVERIFY(noTopLevelWidgetsLeft());
    }

    void mermaidImportKeepsEveryLine_data() { addRelabelledRows(); }
    // Every line is a relationship on the canvas, and lines between one pair of tables link distinct rows.
    void mermaidImportKeepsEveryLine()
    {
        QFETCH(QString, file);
        QFETCH(int, relationships);
        QFETCH(QString, label);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(relabelledSample(file, label).toUtf8());
        out.close();

        MainWindow w;
        w.show();
        ModalAnswerer modals;
        FileAnswers files;
        QVERIFY(runCommand(w, w.form()->actionImport_from_Mermaid, files, path));
        const QJsonObject shown = w.scene()->toJson();
        QCOMPARE(modals.unexpected(), QStringList());
        QCOMPARE(shown.value("edges").toArray().size(), relationships);
        QCOMPARE(parallelLinesSharingRows(shown), QStringList());
    }

    void roundTripsKeepForeignKeys_data()
    {
        QTest::addColumn<QString>("file");
        for (const Sample& s : samples())
            QTest::newRow(s.name) << s.file;
    }
    // Export to draw.io and import it: each foreign-key row names its line again; export that to Mermaid
    // and import it: every line comes back with its rows.
    void roundTripsKeepForeignKeys()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString drawio = dir.filePath(QStringLiteral("out.drawio"));
        const QString mermaid = dir.filePath(QStringLiteral("out.mmd"));
        MainWindow w;
        w.show();
        ModalAnswerer modals;
        FileAnswers files;
        QVERIFY(runCommand(w, w.form()->actionImport_from_Mermaid, files, samplePath(file)));
        const QJsonObject imported = w.scene()->toJson();
        QVERIFY(linkedRowCount(imported) > 0);

        QVERIFY(runCommand(w, w.form()->actionExport_to_Drawio, files, drawio));
        QVERIFY(runCommand(w, w.form()->actionImport_from_Drawio, files, drawio));
        const QJsonObject fromDrawio = w.scene()->toJson();
        QCOMPARE(linkedRowCount(fromDrawio), linkedRowCount(imported));
        QCOMPARE(relationshipLinks(fromDrawio), relationshipLinks(imported));

        QVERIFY(runCommand(w, w.form()->actionExport_to_Mermaid, files, mermaid));
        QVERIFY(runCommand(w, w.form()->actionImport_from_Mermaid, files, mermaid));
        const QJsonObject fromMermaid = w.scene()->toJson();
        QCOMPARE(relationshipLinks(fromMermaid), relationshipLinks(imported));
        tessvar_test::flushEvents();
        QCOMPARE(modals.unexpected(), QStringList());
        QCOMPARE(files.requests().size(), 5);
    }
};

TESSVAR_TEST(SampleSchemaCommandsTest)
#include "SampleSchemaCommandsTest.moc"
