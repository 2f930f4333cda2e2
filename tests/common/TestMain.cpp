#include "TestRegistry.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace tessvar_test {
std::vector<std::pair<const char*, Factory>>& registry()
{
    static std::vector<std::pair<const char*, Factory>> classes;
    return classes;
}

namespace {
const char* runningClass = "";
}

const char* currentTestClass()
{
    return runningClass;
}
} // namespace tessvar_test

namespace {

const QStringList& formatFlags()
{
    static const QStringList flags = {QStringLiteral("-txt"),      QStringLiteral("-csv"),
                                      QStringLiteral("-xml"),      QStringLiteral("-lightxml"),
                                      QStringLiteral("-junitxml"), QStringLiteral("-teamcity"),
                                      QStringLiteral("-tap")};
    return flags;
}

// Options after which Qt Test lists something and ends without running a test.
bool onlyLists(const QStringList& args)
{
    return args.contains(QStringLiteral("-functions")) || args.contains(QStringLiteral("-datatags")) ||
           args.contains(QStringLiteral("-help")) || args.contains(QStringLiteral("--help"));
}

// The caller's loggers plus one TAP file that tells which test functions the class ran. A second logger
// replaces Qt Test's default one, so the console logger the caller asked for (or the default) is named.
QStringList withResultLog(QStringList args, const QString& resultPath)
{
    bool explicitLogger = false;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-o") && args.at(i + 1).contains(QLatin1Char(',')))
            explicitLogger = true;
    }
    if (!explicitLogger) {
        QString format = QStringLiteral("txt");
        QString target = QStringLiteral("-");
        for (int i = 0; i < args.size();) {
            if (formatFlags().contains(args.at(i))) {
                format = args.at(i).mid(1);
                args.removeAt(i);
            } else if (args.at(i) == QLatin1String("-o") && i + 1 < args.size()) {
                target = args.at(i + 1);
                args.remove(i, 2);
            } else {
                ++i;
            }
        }
        args << QStringLiteral("-o") << target + QLatin1Char(',') + format;
    }
    args << QStringLiteral("-o") << resultPath + QStringLiteral(",tap");
    return args;
}

// True when the TAP file shows a test function run, or a skip with its reason (a missing package):
// anything but a class that Qt Test passed over without a word.
bool ranSomething(const QString& resultPath)
{
    QFile file(resultPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression line(QStringLiteral("^(?:not )?ok \\d+ - ([^(]+)\\(.*$"));
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(raw);
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QString function = m.captured(1);
        if (text.contains(QLatin1String("# SKIP")))
            return true;
        if (function != QLatin1String("initTestCase") && function != QLatin1String("cleanupTestCase"))
            return true;
    }
    return false;
}

// Runs one class in this process; the number of failures (a class that ran nothing counts as one).
int runClass(const char* name, const tessvar_test::Factory& factory, const QStringList& args)
{
    std::unique_ptr<QObject> test(factory());
    // moc can silently skip a class (it has mis-read raw string literals): its test functions would
    // then never run and the class would pass, so a class without its own meta-object fails.
    if (qstrcmp(test->metaObject()->className(), name) != 0) {
        qCritical("%s has no meta-object of its own: was its .moc file generated?", name);
        return 1;
    }
    tessvar_test::runningClass = name;
    if (onlyLists(args))
        return QTest::qExec(test.get(), args);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        qCritical("%s: no temporary folder for its results", name);
        return 1;
    }
    const QString resultPath = dir.filePath(QStringLiteral("results.tap"));
    int failures = QTest::qExec(test.get(), withResultLog(args, resultPath));
    if (!ranSomething(resultPath)) {
        qCritical("%s ran no test", name);
        ++failures;
    }
    return failures;
}

} // namespace

// Usage: test_xxx [--class Name[,Name...]] [QTest options]; named classes run in the order named.
// With more than one class, each runs in a child process of its own: Qt Test keeps state from one
// class to the next (a skip in initTestCase passes over every later class), and a crash ends only its
// own class. `test_xxx --list-classes` prints the registered classes, one a line, for the build to make
// one CTest entry of each.
int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--list-classes") == 0) {
        for (const auto& entry : tessvar_test::registry())
            std::printf("%s\n", entry.first);
        return tessvar_test::registry().empty() ? 1 : 0;
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/resources/fonts/JetBrainsMono-Regular.ttf"));
    // Whatever a test stores goes to a folder of its own process, never the user's settings.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid()) {
        qCritical("no temporary folder for the settings");
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    QStringList args = app.arguments();
    QStringList only;
    const int classIdx = args.indexOf(QStringLiteral("--class"));
    if (classIdx >= 0 && classIdx + 1 < args.size()) {
        only = args.at(classIdx + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        args.remove(classIdx, 2);
    }

    // Every class in registration order, or the named ones in the order named.
    std::vector<std::pair<const char*, tessvar_test::Factory>> selected;
    if (only.isEmpty())
        selected = tessvar_test::registry();
    for (const QString& name : std::as_const(only)) {
        const auto& all = tessvar_test::registry();
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&name](const auto& entry) { return name == QLatin1String(entry.first); });
        if (found == all.end()) {
            qCritical("no test class is named %s", qPrintable(name));
            return 1;
        }
        selected.push_back(*found);
    }
    if (selected.size() == 1)
        return runClass(selected.front().first, selected.front().second, args) == 0 ? 0 : 1;

    int failures = 0;
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList options = args.mid(1);
    for (const auto& [name, factory] : selected) {
        std::fflush(stdout);
        std::fflush(stderr);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(program, QStringList{QStringLiteral("--class"), QString::fromLatin1(name)} + options);
        if (!child.waitForStarted(-1) || !child.waitForFinished(-1)) {
            qCritical("%s: the test process could not run: %s", name, qPrintable(child.errorString()));
            ++failures;
            continue;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            if (child.exitStatus() != QProcess::NormalExit)
                qCritical("%s: the test process crashed", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
