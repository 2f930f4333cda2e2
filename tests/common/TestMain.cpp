#include "TestRegistry.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace tessvar_test {
std::vector<std::pair<const char*, Factory>>& registry()
{
    static std::vector<std::pair<const char*, Factory>> classes;
    return classes;
}
} // namespace tessvar_test

// Usage: test_xxx [--class Name[,Name...]] [QTest options]
int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/resources/fonts/JetBrainsMono-Regular.ttf"));

    QStringList args = app.arguments();
    QStringList only;
    const int classIdx = args.indexOf(QStringLiteral("--class"));
    if (classIdx >= 0 && classIdx + 1 < args.size()) {
        only = args.at(classIdx + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        args.remove(classIdx, 2);
    }

    int failures = 0;
    for (const auto& [name, factory] : tessvar_test::registry()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(name)))
            continue;
        std::unique_ptr<QObject> test(factory());
        // moc can silently skip a class (it has mis-read raw string literals): its test functions would
        // then never run and the class would pass, so a class without its own meta-object fails.
        if (qstrcmp(test->metaObject()->className(), name) != 0) {
            qCritical("%s has no meta-object of its own: was its .moc file generated?", name);
            ++failures;
            continue;
        }
        failures += QTest::qExec(test.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
