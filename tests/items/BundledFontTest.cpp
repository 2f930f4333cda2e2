#include "TestRegistry.h"

#include <QFile>
#include <QFontDatabase>
#include <QtTest>

// The monospaced face of text items and type cells travels in the resource bundle: the bundle must hold
// it and it must register, whatever fonts the machine has installed.
class BundledFontTest : public QObject {
    Q_OBJECT
private slots:
    void bundleHoldsAndRegistersTheFont()
    {
        const QString path = QStringLiteral(":/fonts/resources/fonts/JetBrainsMono-Regular.ttf");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), "the bundle lacks the font");
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 10000);
        // A TrueType file starts with version 1.0 of the sfnt header.
        QCOMPARE(bytes.left(4), QByteArray("\x00\x01\x00\x00", 4));

        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        QVERIFY(id >= 0);
        QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("JetBrains Mono")));
        QVERIFY(QFontDatabase::removeApplicationFont(id));
    }
};

TESSVAR_TEST(BundledFontTest)
#include "BundledFontTest.moc"
