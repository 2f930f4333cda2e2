#include "TestRegistry.h"

#include "ImportCommandsSupport.h"

#include "../scene/AutoLayoutTestScenes.h"

#include <QDir>

using namespace mainb_test;
using namespace import_test;

namespace {

QString samplePath(const QString& file)
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/samples/") + file;
}

// Saves the view with the whole diagram fitted in when TESSVAR_SCREENSHOT_DIR names a folder (for a person
// to look at).
void saveView(MainWindow& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    ERView* view = w.form()->view;
    view->fitInView(w.scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();
    view->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    // And the middle of the diagram near its real size, where the lines can be told apart.
    view->setZoom(0.7);
    view->centerOn(w.scene()->itemsBoundingRect().center());
    QCoreApplication::processEvents();
    view->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral("-middle.png")));
}

bool clearOfOtherTables(MainWindow& w, QStringList* found)
{
    return autolayouttest::segmentsOnOtherTables(*w.scene(), found) == 0;
}

} // namespace

// Public sample schemas through the window: imported from Mermaid, laid out with Auto layout, exported to
// draw.io and imported from it again (positions without routes, routed on load). No line is drawn on or
// under a table its relationship does not join, in either theme.
class SampleRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void cleanup() { flushDeletes(); }

    void layoutAndDrawioRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dark");
        QTest::newRow("manufacturing company, light") << QStringLiteral("manufacturing-company.mmd") << false;
        QTest::newRow("manufacturing company, dark") << QStringLiteral("manufacturing-company.mmd") << true;
        QTest::newRow("larger decision-support benchmark, light")
            << QStringLiteral("decision-support-large.mmd") << false;
        QTest::newRow("larger decision-support benchmark, dark")
            << QStringLiteral("decision-support-large.mmd") << true;
        QTest::newRow("film rental store, light") << QStringLiteral("film-rental-store.mmd") << false;
    }
    void layoutAndDrawioRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(bool, dark);
        QTemporaryDir dir;
        const QString drawio = dir.filePath(QStringLiteral("sample.drawio"));
        MainWindow w;
        w.resize(1600, 1000);
        w.show();
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            WindowFixture::toggleTheme(w);
        const QString shot =
            QFileInfo(file).completeBaseName() + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
        FileAnswers files({samplePath(file), drawio, drawio});

        w.form()->actionImport_from_Mermaid->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(!entitiesOf(w.scene()).isEmpty());
        w.form()->actionAuto_layout->trigger();
        QVERIFY(waitUntil([&w] { return !w.spinner()->isActive(); }, 600000));
        QStringList found;
        QVERIFY2(clearOfOtherTables(w, &found), qPrintable(found.join(QLatin1Char('\n'))));
        saveView(w, shot + QStringLiteral("-auto-layout"));

        const int tables = int(entitiesOf(w.scene()).size());
        w.form()->actionExport_to_Drawio->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY(QFileInfo(drawio).size() > 0);
        w.form()->actionImport_from_Drawio->trigger();
        QVERIFY(waitIdle(w));
        QCOMPARE(int(entitiesOf(w.scene()).size()), tables);
        QVERIFY2(clearOfOtherTables(w, &found), qPrintable(found.join(QLatin1Char('\n'))));
        saveView(w, shot + QStringLiteral("-drawio-round-trip"));
    }
};

TESSVAR_TEST(SampleRoutesTest)
#include "SampleRoutesTest.moc"
