#pragma once

// What the tests that hand our files to the formats' own readers (pinned in tests/conformance) share:
// where the readers live and whether they can run here.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace conformance {

inline QString conformanceDir()
{
    return QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR)).absoluteFilePath(QStringLiteral("conformance"));
}

inline bool underCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Why the readers cannot run here (Node.js 20 or later and the named packages), or an empty text.
inline QString missingPeer(const QStringList& packages)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return QStringLiteral("nodejs (20 or later) is not installed");
    QProcess version;
    version.start(node, {QStringLiteral("-p"), QStringLiteral("process.versions.node.split('.')[0]")});
    if (!version.waitForFinished(30000) || version.readAllStandardOutput().trimmed().toInt() < 20)
        return QStringLiteral("nodejs 20 or later is needed for %1")
            .arg(packages.join(QStringLiteral(" and ")));
    for (const QString& package : packages) {
        if (!QFileInfo::exists(conformanceDir() +
                               QStringLiteral("/node_modules/%1/package.json").arg(package)))
            return QStringLiteral("the %1 package is not installed: run npm ci in tests/conformance")
                .arg(package);
    }
    return QString();
}

} // namespace conformance

// A missing reader skips the test on a developer's machine and fails it under CI.
#define CONFORMANCE_SKIP_OR_FAIL(reason)                                                                     \
    do {                                                                                                     \
        if (conformance::underCi())                                                                          \
            QFAIL(reason);                                                                                   \
        QSKIP(reason);                                                                                       \
    } while (false)
