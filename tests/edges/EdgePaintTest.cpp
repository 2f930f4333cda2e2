/*
 * Paints edges straight into a small image and checks single pixels, to pin down the cardinality
 * symbols at the ends of an edge and the arrow of an edge that touches an entity view. Most tests
 * set the theme colours first, then build the entities and the edge, give it a fixed route and
 * call paint without a view, so that scene coordinates equal pixel coordinates. The sampled points
 * follow from the symbol geometry that symbolGeometry checks, so a change in symbol size or
 * proportions means working out those points again.
 */
#include "TestRegistry.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/EntityViewEdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include "EdgeTestSupport.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <memory>

using edgetest::JoinedBoxes;
using edgetest::ThemeGuard;

namespace {

// A colour no theme uses, for the untouched canvas.
const QColor kCanvas(1, 2, 3);

// A theme in which every colour the edge uses is different, so each rule is visible.
ThemeColors distinctColors()
{
    // Starts from a complete theme so that colours not overridden here still have usable values.
    // Note that selection, used for symbols, and edgeSelection, used for the preview line and the
    // arrow, differ.
    ThemeColors c = ThemeManager::lightColors();
    c.background = QColor(250, 240, 200);
    c.itemBorder = QColor(200, 30, 30);
    c.selection = QColor(30, 30, 200);
    c.edgeLine = QColor(30, 160, 30);
    c.edgeSelection = QColor(160, 30, 160);
    return c;
}

// Calls paint directly, so selection comes from the style option and not from the item's own
// selected state. The painter has no transform, and the 200 by 100 image just holds a route from
// (0, 50) to (200, 50).
QImage render(EdgeItem* edge, bool selectedState)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(kCanvas);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    if (selectedState)
        option.state |= QStyle::State_Selected;
    edge->paint(&painter, &option, nullptr);
    // Painting must be finished before the image is handed out and read.
    painter.end();
    return image;
}

QColor at(const QImage& image, QPoint p)
{
    // Builds an opaque colour from the pixel, ignoring its alpha. The comparisons are exact, so a
    // sampled point has to lie where one colour covers the pixel.
    return QColor(image.pixel(p));
}

// Names what a pixel should show without fixing a colour, so the same row pattern works for all
// themes; colourOf in startSymbols turns it into the current colour.
enum class Expect { Canvas, Symbol, Fill, Line };

} // namespace

// Lets Expect be stored as test data in addColumn and QFETCH. The macro has to stand outside any
// namespace, which is why it follows the anonymous one.
Q_DECLARE_METATYPE(Expect)

// A horizontal edge from (0, 50) to (200, 50). The start symbol's anchor is (14, 50) and its +x axis points
// left, back to the from entity, so a symbol point (x, y) lands on (14 - x, 50 - y).
class EdgePaintTest : public QObject {
    Q_OBJECT

private slots:
    void symbolGeometry()
    {
        // Many at size 14: bar at x 0, three prongs reaching (14, 0) and (14, +-4.9).
        const QPainterPath many = cardinalitySymbolPath(1, 14);
        // Four separate lines, each a move and a line element: the bar and three prongs. Elements
        // 0 and 1 are therefore the bar, and element 5 is the end of the third line.
        QCOMPARE(many.elementCount(), 8);
        QCOMPARE(QPointF(many.elementAt(0)), QPointF(0, -4.9));
        QCOMPARE(QPointF(many.elementAt(1)), QPointF(0, 4.9));
        QCOMPARE(QPointF(many.elementAt(5)), QPointF(14, -4.9));
        QCOMPARE(many.boundingRect(), QRectF(0, -4.9, 14, 9.8));
        // One: two bars 4.9 apart.
        QCOMPARE(cardinalitySymbolPath(0, 14).boundingRect(), QRectF(0, -4.9, 4.9, 9.8));
        // The circle of ZeroOrOne is centred 1.6a before the bar with radius a.
        const QRectF zeroOrOne = cardinalitySymbolPath(2, 14).boundingRect();
        // The half height a is 4.9 at size 14. The centre at -1.6a less the radius a gives -2.6a,
        // or -12.74; the right edge at 0 is the bar.
        QCOMPARE(zeroOrOne.left(), -2.6 * 4.9);
        QCOMPARE(zeroOrOne.right(), 0.0);
        QCOMPARE(cardinalitySymbolPath(3, 14).boundingRect(), QRectF(-2.6 * 4.9, -4.9, 2.6 * 4.9 + 14, 9.8));
        // Cardinalities run from 0 to 3; the values just outside give an empty path instead of a
        // fallback symbol.
        QVERIFY(cardinalitySymbolPath(4, 14).isEmpty());
        QVERIFY(cardinalitySymbolPath(-1, 14).isEmpty());
    }

    void startSymbols_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("theme"); // 0 light, 1 dark, 2 distinct colours
        QTest::addColumn<bool>("selected");
        // These points come from the mapping above the class. One's second bar at x 4.9 lands on
        // 14 - 4.9 = 9.1, so pixel 9; the circle's centre at x -7.84 lands on 21.84, so pixel 21,
        // and its top at 50 - 4.9 = 45.1, so pixel 45.
        QTest::addColumn<Expect>("bar");         // (14, 46): the bar 14 out
        QTest::addColumn<Expect>("secondBar");   // (9, 46): One's second bar, 9.1 out
        QTest::addColumn<Expect>("prong");       // (4, 46): the upper prong of a foot
        QTest::addColumn<Expect>("circleInner"); // (21, 50): centre of the circle, on the line
        QTest::addColumn<Expect>("circleEdge");  // (21, 45): top of the circle

        for (int theme = 0; theme < 3; ++theme) {
            const QByteArray t = theme == 0 ? "light" : theme == 1 ? "dark" : "distinct";
            QTest::newRow(t + ", One") << 0 << theme << false << Expect::Symbol << Expect::Symbol
                                       << Expect::Canvas << Expect::Line << Expect::Canvas;
            QTest::newRow(t + ", Many") << 1 << theme << false << Expect::Symbol << Expect::Canvas
                                        << Expect::Symbol << Expect::Line << Expect::Canvas;
            // Fill at the circle's centre means the circle hides the edge line that would
            // otherwise show there, as it does in the One and Many rows.
            QTest::newRow(t + ", ZeroOrOne") << 2 << theme << false << Expect::Symbol << Expect::Canvas
                                             << Expect::Canvas << Expect::Fill << Expect::Symbol;
            QTest::newRow(t + ", ZeroOrMany") << 3 << theme << false << Expect::Canvas << Expect::Canvas
                                              << Expect::Symbol << Expect::Fill << Expect::Symbol;
        }
        QTest::newRow("distinct, ZeroOrOne selected") << 2 << 2 << true << Expect::Symbol << Expect::Canvas
                                                      << Expect::Canvas << Expect::Fill << Expect::Symbol;
        // No symbol is drawn for 9, but the line itself still is.
        QTest::newRow("out of range") << 9 << 2 << false << Expect::Canvas << Expect::Canvas << Expect::Canvas
                                      << Expect::Line << Expect::Canvas;
    }
    void startSymbols()
    {
        QFETCH(int, card);
        QFETCH(int, theme);
        QFETCH(bool, selected);
        QFETCH(Expect, bar);
        QFETCH(Expect, secondBar);
        QFETCH(Expect, prong);
        QFETCH(Expect, circleInner);
        QFETCH(Expect, circleEdge);

        ThemeGuard guard;
        if (theme == 2)
            ThemeManager::instance().restoreColors(distinctColors(), ThemeKind::Light);
        else
            ThemeManager::instance().setTheme(theme == 0 ? ThemeKind::Light : ThemeKind::Dark);
        // Read back from the manager, so the light and dark rows follow whatever those themes
        // define.
        const ThemeColors c = ThemeManager::instance().colors();

        JoinedBoxes pair(QPointF(400, 0));
        pair.edge->setStartCard(card);
        // The end stays a Many foot in all rows, so the checks at the end do not depend on the
        // start cardinality.
        pair.edge->setEndCard(1);
        pair.edge->setRoutePoints({{0, 50}, {200, 50}});
        const QImage image = render(pair.edge, selected);

        auto colourOf = [&](Expect e) {
            switch (e) {
            case Expect::Canvas:
                return kCanvas;
            case Expect::Symbol:
                return selected ? c.selection : c.itemBorder;
            case Expect::Fill:
                return c.background;
            case Expect::Line:
                return c.edgeLine;
            }
            // Reached only by a value without a case above. An invalid colour matches no pixel, so
            // such a row would fail.
            return QColor();
        };
        QCOMPARE(at(image, {14, 46}), colourOf(bar));
        QCOMPARE(at(image, {9, 46}), colourOf(secondBar));
        QCOMPARE(at(image, {4, 46}), colourOf(prong));
        QCOMPARE(at(image, {21, 50}), colourOf(circleInner));
        QCOMPARE(at(image, {21, 45}), colourOf(circleEdge));
        // The line keeps edgeLine in the selected row too: the selected state in the option
        // recolours the symbols, not the line.
        QCOMPARE(at(image, {100, 50}), c.edgeLine);
        // The end is a Many foot: its bar 14 before the end, its prongs reaching the end.
        QCOMPARE(at(image, {185, 46}), colourOf(Expect::Symbol));
        QCOMPARE(at(image, {195, 46}), colourOf(Expect::Symbol));
    }

    void slotDragPreviewColoursTheSymbols()
    {
        ThemeGuard guard;
        ThemeManager::instance().restoreColors(distinctColors(), ThemeKind::Light);
        JoinedBoxes pair(QPointF(300, 0));
        EdgeItem* edge = pair.edge;
        edge->showSlotDragPreview();
        QCOMPARE(edge->pen().color(), distinctColors().edgeSelection);
        QCOMPARE(edge->pen().style(), Qt::DashLine);

        // Draw the preview line shifted into the image: from slot (140, y) to (300, y).
        const double y = edge->fromSlot()->anchorScenePos().y();
        // Wider than the image in render, because the preview line runs on to x 300.
        QImage image(400, 100, QImage::Format_ARGB32);
        image.fill(kCanvas);
        QPainter painter(&image);
        // Moves the line to row 50, so the usual offsets of the symbol points apply.
        painter.translate(0, 50 - y);
        QStyleOptionGraphicsItem option;
        edge->paint(&painter, &option, nullptr);
        painter.end();
        // The option carries no selected state, so the preview alone has to give the symbol its
        // selection colour. The start bar is 14 units out from the slot at x 140.
        QCOMPARE(at(image, {140 + 14, 46}), distinctColors().selection);
    }

    void singlePointPathDrawsNothing()
    {
        QGraphicsScene scene;
        auto* a = new EntityItem("a", QSizeF(140, 63));
        scene.addItem(a);
        // The edge is not added to the scene, so the test owns it. Being declared after the scene,
        // it is destroyed first, while the entity it refers to still exists.
        std::unique_ptr<EdgeItem> edge(new EdgeItem(a, a, false));
        edge->setRoutePoints({{50, 50}});
        const QImage image = render(edge.get(), false);
        // One point gives no direction for a line or symbol, so all 20000 pixels are compared and
        // not just a few samples.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(at(image, {x, y}), kCanvas);
        }
    }

    void entityViewArrow_data()
    {
        QTest::addColumn<bool>("viewAtFrom");
        QTest::addColumn<bool>("viewAtTo");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPoint>("arrowPixel");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QPoint>("bareEnd"); // where a symbol's bar would stand at the end without arrow
        // Arrow head pixel (x - 9, y + 3 from the tip): inside the head, off the line.
        QTest::newRow("view to table: tip 4.2 before the end")
            << true << false << false << QPoint(186, 53) << true << QPoint(14, 46);
        // The arrow points at the table, whichever end that is. With the view at the end, the tip
        // is at x 4.2 and the head reaches right, so the sample is 4.2 + 9 = 13.2, pixel 13; in
        // the row above it is 195.8 - 9 = 186.8, pixel 186.
        QTest::newRow("table to view: tip 4.2 after the start")
            << false << true << false << QPoint(13, 53) << true << QPoint(185, 46);
        QTest::newRow("selected") << true << false << true << QPoint(186, 53) << true << QPoint(14, 46);
        QTest::newRow("two tables: no arrow")
            << false << false << false << QPoint(186, 53) << false << QPoint(14, 46);
        // Together with the row before, this checks both ends for an arrow and for a symbol bar
        // when neither entity is a view.
        QTest::newRow("two tables: nothing at the start")
            << false << false << false << QPoint(13, 53) << false << QPoint(185, 46);
    }
    void entityViewArrow()
    {
        QFETCH(bool, viewAtFrom);
        QFETCH(bool, viewAtTo);
        QFETCH(bool, selected);
        QFETCH(QPoint, arrowPixel);
        QFETCH(bool, drawn);
        QFETCH(QPoint, bareEnd);
        ThemeGuard guard;
        ThemeManager::instance().restoreColors(distinctColors(), ThemeKind::Light);
        const ThemeColors c = distinctColors();

        QGraphicsScene scene;
        auto* a = new EntityItem("a", QSizeF(140, 63));
        auto* b = new EntityItem("b", QSizeF(140, 63));
        scene.addItem(a);
        scene.addItem(b);
        if (viewAtFrom)
            a->setKind(EntityKind::EntityView);
        if (viewAtTo)
            b->setKind(EntityKind::EntityView);
        std::unique_ptr<EntityViewEdgeItem> edge(new EntityViewEdgeItem(a, b, false));
        edge->setRoutePoints({{0, 50}, {200, 50}});
        const QImage image = render(edge.get(), selected);
        // A selected arrow takes edgeSelection, whereas the cardinality symbols take selection;
        // the distinct theme makes a mix-up visible.
        const QColor arrow = selected ? c.edgeSelection : c.edgeLine;
        QCOMPARE(at(image, arrowPixel), drawn ? arrow : kCanvas);
        // Nothing of a cardinality symbol: the spot of a bar stays empty.
        QCOMPARE(at(image, bareEnd), kCanvas);
    }
};

TESSVAR_TEST(EdgePaintTest)
#include "EdgePaintTest.moc"
