#include "TestRegistry.h"

#include "LayoutProperties.h"

#include <QtTest>

// The automatic layout of generated diagrams, judged by what a reader sees: no boxes on top of each
// other, no line through a table it does not join, no more lines on top of or close beside each other, or
// along tables, than the layout gives today; and the same diagram laid out twice, each time in a fresh
// scene, comes out the same.
class LayoutPropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void laidOutDiagramsReadApart_data()
    {
        QTest::addColumn<int>("tables");
        // Today's figures of lines on top of one another, along tables and close beside one another: a
        // change may lower them, never raise them. No route runs through a table it does not join.
        QTest::addColumn<int>("onTop");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("close");
        QTest::newRow("300 tables") << 300 << 110 << 137 << 102;
    }
    void laidOutDiagramsReadApart()
    {
        QFETCH(int, tables);
        QFETCH(int, onTop);
        QFETCH(int, along);
        QFETCH(int, close);
        layoutproperties::checkLayout(QStringLiteral("%1 generated tables").arg(tables),
                                      autolayouttest::generatedDiagram(tables), {0, 0, onTop, along, close});
    }
};

TESSVAR_TEST(LayoutPropertiesTest)
#include "LayoutPropertiesTest.moc"
