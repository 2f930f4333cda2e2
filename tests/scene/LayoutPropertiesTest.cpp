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
        // Lines that keep a line gap off the tables and other pairs' lanes (on top 112 -> 91, along 136 ->
        // 46) crowd the corridors between the tables a little more (close 105 -> 106). Spreading that never
        // puts two pairs' lines on one lane, and lines still on top of another pair's line routed again:
        // on top 91 -> 36, along 46 -> 42, close 106 -> 53. Lines still on top of another pair's line
        // nudged onto a free lane beside it: on top 36 -> 34, close 53 -> 52. Lines that cross where they
        // run on top of one another parted, a pair's lines moved off together, an end part moved alone and
        // loops kept on their lanes after the layout: on top 34 -> 33, close 52 -> 50. Segments along a
        // table moved clear of it where the corridor has room, and a line on top of another or along a
        // table with an end segment given a slot a line gap along its side, for a bounded number of lines
        // (each slide is up to twelve searches): on top 33 -> 28, along 42 -> 26, close 50 -> 48. One
        // search weighing every place of the slot at once, for every such line within a bound of work:
        // along 26 -> 20, close 48 -> 46. Lines spread beside a table clear of it where the corridor has
        // room, not on the edge of its clearance: along 20 -> 19. A line leaving another pair's lane or
        // spread from a bundle kept out of a table's clearance it was clear of, unless it leaves a line it
        // lies on top of: on top 28 -> 27, along 19 -> 16.
        QTest::newRow("300 tables") << 300 << 27 << 16 << 46;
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
