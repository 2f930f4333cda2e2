#include "TestRegistry.h"

#include "model/FileRead.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class FileReadTest : public QObject {
    Q_OBJECT
private slots:
    // A file is read whole up to the cap; a larger one, or a pipe that writes past it, is refused
    // without reading more than a piece past the cap.
    void readUpToTheCap_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<bool>("result");
        QTest::newRow("empty") << qsizetype(0) << qsizetype(10) << true;
        QTest::newRow("at the cap") << qsizetype(3 << 20) << qsizetype(3 << 20) << true;
        QTest::newRow("one past the cap") << qsizetype((3 << 20) + 1) << qsizetype(3 << 20) << false;
    }

    void readUpToTheCap()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, maxBytes);
        QFETCH(bool, result);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(size, 'a')), size);
        file.close();
        QByteArray bytes = "before";
        bool tooLarge = result;
        QCOMPARE(readFileUpTo(path, maxBytes, bytes, &tooLarge), result);
        QCOMPARE(tooLarge, !result);
        if (result)
            QCOMPARE(bytes.size(), size);
        tooLarge = true;
        QVERIFY(!readFileUpTo(dir.filePath(QStringLiteral("missing")), maxBytes, bytes, &tooLarge));
        QVERIFY(!tooLarge);
    }

    void pipePastTheCapIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // /dev/zero through a pipe never ends: the read must stop on its own, one piece past the cap.
        // The child opens the pipe itself: QProcess would open a redirection in this process and wait.
        QProcess writer;
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec cat /dev/zero > \"$0\""), path});
        QVERIFY(writer.waitForStarted());
        QByteArray bytes;
        bool tooLarge = false;
        QVERIFY(!readFileUpTo(path, 1 << 20, bytes, &tooLarge));
        QVERIFY(tooLarge);
        QVERIFY(bytes.isEmpty());
        writer.kill();
        writer.waitForFinished();
    }
};

TESSVAR_TEST(FileReadTest)
#include "FileReadTest.moc"
