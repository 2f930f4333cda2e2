/*
 * Calls the start-up functions directly and checks the font list, the family that registration
 * returns, the handling of an oversized write and the application-wide settings. These settings
 * belong to the whole process, so the font is saved before and restored after each test, and the
 * signal test puts back the handler it replaced.
 */
#include "TestRegistry.h"

#include "app/AppStartup.h"
#include "model/FileWrite.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The start-up steps before the window, above all the font rule: only the first file's family becomes
// the application font, and a failing file is skipped.
class StartupTest : public QObject {
    Q_OBJECT

    QFont m_savedFont;

private slots:
    void init() { m_savedFont = QApplication::font(); }
    void cleanup() { QApplication::setFont(m_savedFont); }

    void bundledFontsAllLoad()
    {
        const QStringList files = applicationFontFiles();
        // Adding or removing a bundled font means changing this count.
        QCOMPARE(files.size(), 5);
        for (const QString& file : files)
            QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    void firstFamily_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("family");
        const QString lato = QStringLiteral(":/fonts/resources/fonts/Lato-Regular.ttf");
        const QString serif = QStringLiteral(":/fonts/resources/fonts/NotoSerif-Regular.ttf");
        const QString missing = QStringLiteral(":/fonts/resources/fonts/none.ttf");
        QTest::newRow("first gives the family") << QStringList{lato, serif} << "Lato";
        // The family comes from the font's own data, hence "Noto Serif" with a space although the
        // file name has none.
        QTest::newRow("a later failure changes nothing") << QStringList{serif, missing, lato} << "Noto Serif";
        QTest::newRow("first missing: no family") << QStringList{missing, lato, serif} << "";
        QTest::newRow("no files") << QStringList{} << "";
    }

    void firstFamily()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, family);
        QCOMPARE(registerApplicationFonts(files), family);
    }

    // Unlike the missing file above, this one exists and opens but holds no font data; the outcome
    // must be the same.
    void unreadableFirstFileGivesNoFamily()
    {
        QTemporaryDir dir;
        const QString junk = dir.filePath(QStringLiteral("junk.ttf"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a font");
        f.close();
        const QString serif = QStringLiteral(":/fonts/resources/fonts/NotoSerif-Regular.ttf");
        QCOMPARE(registerApplicationFonts({junk, serif}), QString());
    }

    // A save past the file-size limit fails and says why; without start-up's care the kernel's SIGXFSZ
    // would end the program. Run in a child process, which the signal may kill.
    void writePastTheFileSizeLimitFailsInsteadOfKilling()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.json"));
        // Back to the default action first, so that surviving the signal is due to the
        // prepareApplication call below and not to an earlier one.
        const auto previous = std::signal(SIGXFSZ, SIG_DFL);
        qApp->setStyleSheet(QString());
        prepareApplication();
        // The child inherits the signal setting, while the lowered limit stays in the child and
        // leaves the parent's own writes alone.
        const pid_t child = fork();
        if (child == 0) {
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            QString error;
            // 65536 bytes against a limit of 4096, so the write cannot complete.
            const bool saved = writeFileWhole(path, QByteArray(64 * 1024, 'x'), &error);
            // The exit code carries the result to the parent: 0 for the expected message, 1 if the
            // save succeeded, 2 for another error. _exit skips the exit handlers inherited from
            // the parent.
            _exit(saved ? 1 : error == QLatin1String("Could not write the file: File too large") ? 0 : 2);
        }
        // Restored before the checks, since a failing one returns from the test at once.
        std::signal(SIGXFSZ, previous);
        // A failed fork gives -1, which waitpid would take as "any child".
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Checked before the exit code, which has a meaning only after a normal exit.
        QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("killed by signal %1").arg(WTERMSIG(status))));
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // A failed save must not leave a partial file under the target name.
        QVERIFY(!QFile::exists(path));
    }

    void prepareSetsNamesStyleIconAndFont()
    {
        // A window's style sheet would wrap the style; start from none.
        qApp->setStyleSheet(QString());
        prepareApplication();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Brisvane"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tessvar"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(TESSVAR_VERSION));
        QCOMPARE(QByteArray(QApplication::style()->metaObject()->className()), QByteArray("QFusionStyle"));
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QApplication::font().family(), QStringLiteral("Lato"));
        QCOMPARE(QApplication::font().pointSize(), 10);
        QVERIFY(!QApplication::font().italic());
    }
};

TESSVAR_TEST(StartupTest)
#include "StartupTest.moc"
