/*
 * Runs a Mermaid import and a database import through a real main window and checks what ends up
 * on screen. The first test writes a small diagram to a temporary file, puts the application in
 * the wanted theme, triggers the menu action and judges the theme by the mean lightness of the
 * canvas. The second puts a sleeping script in the place of the schema reader, so that the
 * progress dialog stays up while its label is read and its button clicked. Pictures are written
 * only on request; the checks run either way.
 */
#include "TestRegistry.h"

#include "ImportCommandsSupport.h"
#include "PostgresTestServer.h"

#include "dbimport/DbImportDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>

using namespace mainb_test;
using namespace import_test;

namespace {

// Saves a picture when TESSVAR_SCREENSHOT_DIR names a folder (for a person to look at).
void saveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Mean lightness of the view's middle, where the imported boxes are.
double meanLightness(const QImage& image)
{
    double sum = 0;
    int n = 0;
    // Takes every fourth pixel of the middle half in both directions: an 800 by 600 image is
    // sampled at x 200 to 596 and y 150 to 446, which is 100 by 75 points.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 4) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++n;
        }
    }
    // An image with no pixels gives no samples, and the test on n keeps that from dividing by
    // zero.
    return n ? sum / n : 0.0;
}

const char* const kMermaid = "erDiagram\n"
                             "    CUSTOMER ||--o{ ORDERS : places\n"
                             "    CUSTOMER {\n        int id PK\n        string name\n    }\n"
                             "    ORDERS {\n        int id PK\n        int customer_id FK\n    }\n";

} // namespace

// An imported diagram in both themes and the database import's progress dialog, as pictures.
class ImportScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void cleanup() { flushDeletes(); }

    void importedDiagram_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void importedDiagram()
    {
        QFETCH(bool, dark);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.mmd"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kMermaid);
        // Closing flushes the text to disk before the import opens the same path.
        file.close();
        MainWindow w;
        w.resize(1200, 800);
        w.show();
        // The theme belongs to a shared instance and outlasts the window, so it is toggled only
        // when it differs from what the row wants.
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            MainWindowBTestAccess::toggleTheme(w);
        FileAnswers files({path});
        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(entitiesOf(w.scene()).size(), 2);
        QCoreApplication::processEvents();
        const QImage shot = w.grab().toImage();
        saveShot(shot, dark ? QStringLiteral("import-mermaid-dark") : QStringLiteral("import-mermaid-light"));
        const QImage view = w.form()->view->grab().toImage();
        const double lightness = meanLightness(view);
        QVERIFY2(dark ? lightness < 0.5 : lightness > 0.5, qPrintable(QString::number(lightness)));
    }

    void progressDialog()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            TESSVAR_SKIP_OR_FAIL_MISSING("python3 not found (Debian package python3)");
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("slow.py"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The message has no newline, so the label must follow partial output. The sleep of 30
        // seconds outlasts the 20 second default of waitUntil, so the script is still running
        // while the label is awaited.
        file.write("import sys, time\nsys.stderr.write('Reading columns of 12 tables...')\nsys.stderr.flush()\n"
                   "time.sleep(30)\n");
        file.close();
        MainWindow w;
        w.resize(1200, 800);
        w.show();
        ModalAnswerer answers;
        answers.dialog<DbImportDialog>(
            [python, script](DbImportDialog* dialog) {
                // The fields are recognised by their preset text, not by object name, so changed
                // defaults in the dialog would leave the real command in place.
                for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                    if (edit->text() == QLatin1String("python"))
                        edit->setText(python);
                    else if (edit->text().endsWith(QLatin1String("schema_inspector.py")))
                        edit->setText(script);
                }
                dialog->accept();
            },
            {});
        // The progress dialog is exempted because the test itself reads and clicks it below.
        answers.leaveAlone([](QWidget* modal) { return qobject_cast<QProgressDialog*>(modal) != nullptr; });
        ImportCommandsTestAccess::importDatabase(w);
        QProgressDialog* progress = ImportCommandsTestAccess::progress(w);
        QVERIFY(progress);
        QVERIFY(waitUntil([&] { return progress->labelText() == QStringLiteral("Reading columns of 12 tables..."); }));
        QVERIFY(progress->isVisible());
        saveShot(progress->grab().toImage(), QStringLiteral("import-database-progress"));
        progress->findChild<QPushButton*>()->click();
        // No event loop runs between the click and this check, so cancelling must drop the
        // importer before click() returns.
        QVERIFY(!ImportCommandsTestAccess::importer(w));
    }
};

TESSVAR_TEST(ImportScreenshotsTest)
#include "ImportScreenshotsTest.moc"
