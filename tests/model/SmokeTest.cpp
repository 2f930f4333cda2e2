/*
 * Checks that the application's font database lists a family named JetBrains Mono, exactly as
 * spelled here.
 */
#include "TestRegistry.h"

#include <QFontDatabase>
#include <QtTest>

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void bundledFontIsRegistered()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("JetBrains Mono")));
    }
};

TESSVAR_TEST(SmokeTest)
#include "SmokeTest.moc"
