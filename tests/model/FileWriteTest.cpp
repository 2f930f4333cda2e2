/*
 * Checks that writeFileWhole either replaces a file completely or leaves the old one as it was.
 * Each case works in its own QTemporaryDir and reads the result back with a plain QFile. Failures
 * are provoked by a lowered file-size limit and by a path that runs through a regular file.
 */
#include "TestRegistry.h"
#include "FileSizeLimit.h"

#include "model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>


class FileWriteTest : public QObject {
    Q_OBJECT
private slots:
    void writesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.json"));
        // 3145745 bytes, 17 more than a whole number of MiB, so a lost tail would show in the
        // comparison.
        const QByteArray bytes(3 * (1 << 20) + 17, 'x');
        QString error;
        QVERIFY(writeFileWhole(path, bytes, &error));
        QVERIFY(error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // A write the file-size limit cuts short fails whole, keeps the old file and says why in the
    // system's words.
    void shortWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::newRow("large write") << 4096 << 64 * 1024;
        // Smaller than QFile's buffer: the bytes reach the disk only when the buffer is flushed.
        QTest::newRow("small write cut short") << 1024 << 7000;
        QTest::newRow("several pieces") << 3 * (1 << 20) << 5 * (1 << 20);
    }

    void shortWriteKeepsOldFile()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.json"));
        QVERIFY(writeFileWhole(path, QByteArray("old contents"), nullptr));
        QString error;
        {
            // The inner block ends sizeLimit's lifetime before the old file is read back.
            const tessvar_test::FileSizeLimit sizeLimit{rlim_t(limit)};
            QVERIFY(!writeFileWhole(path, QByteArray(size, 'n'), &error));
        }
        QCOMPARE(error, QStringLiteral("Could not write the file: File too large"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old contents"));
        // A temporary file left behind by the failed write would show up here as a second name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.json"});
    }

    void unopenableTargetFails()
    {
        QTemporaryDir dir;
        QVERIFY(writeFileWhole(dir.filePath(QStringLiteral("plain")), "x", nullptr));
        QString error;
        // "plain" is a regular file, so no path can lie beneath it.
        QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("plain/inside.json")), "x", &error));
        QVERIFY(!error.isEmpty());
        // The failing path must also accept a null error pointer.
        QVERIFY(!writeFileWhole(dir.filePath(QStringLiteral("plain/inside.json")), "x", nullptr));
    }
};

TESSVAR_TEST(FileWriteTest)
#include "FileWriteTest.moc"
