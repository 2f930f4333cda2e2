#include "TestRegistry.h"

#include "../scene/LayoutProperties.h"
#include "SampleSchemas.h"

#include <QtTest>

// Public samples imported from Mermaid and laid out, judged as the generated diagrams are: no boxes on
// top of each other, no more routes through, on top of or along tables than today, the same twice.
class SampleLayoutPropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void laidOutSamplesReadApart_data()
    {
        QTest::addColumn<QString>("file");
        // Today's figures of lines on top of one another, along tables and close beside one another: a
        // change may lower them, never raise them. No route runs through a table it does not join.
        QTest::addColumn<int>("onTop");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("close");
        // Tuned on: two keys between store and staff, and two from film to language.
        QTest::newRow("film rental store") << QStringLiteral("film-rental-store.mmd") << 0 << 0 << 0;
        // Held out: two loops on one table, two keys from a link table to one parent.
        QTest::newRow("Q&A site data dump") << QStringLiteral("qa-site-dump.mmd") << 1 << 0 << 0;
        // Held out, dense: up to five keys from one table to one parent.
        QTest::newRow("wholesale importers") << QStringLiteral("wholesale-importers.mmd") << 47 << 5 << 47;
    }
    void laidOutSamplesReadApart()
    {
        QFETCH(QString, file);
        QFETCH(int, onTop);
        QFETCH(int, along);
        QFETCH(int, close);
        const QJsonObject diagram = mermaidFileToDiagramJson(sample_schemas::samplePath(file), nullptr);
        QVERIFY(!diagram.isEmpty());
        layoutproperties::checkLayout(file, diagram, {0, 0, onTop, along, close});
    }
};

TESSVAR_TEST(SampleLayoutPropertiesTest)
#include "SampleLayoutPropertiesTest.moc"
