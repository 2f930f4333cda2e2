/*
 * Checks the SVG side of image import, from small helpers up to whole documents. The lower tests
 * hand path data, transforms, number lists and attributes to the parsers and compare the results.
 * The upper ones wrap a body in an svg root, pass the bytes to readSvgShapesFromBytes and compare
 * the boxes, links, markers, ticks and texts found in a RecognitionResult. A table of its own runs
 * selfContainedSvg and looks for pieces of text that must be in its output or gone from it. A slot
 * ending in _data fills a table, and the slot of the same name without the ending runs once for
 * each row. Tests share no state: each builds its input and its result afresh.
 */
#include "ImageImportTestSupport.h"
#include "TestRegistry.h"

#include "imageimport/SvgPathData.h"
#include "imageimport/SvgShapeReader.h"

#include <QImage>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

// The size of 1000 by 800 matters to the rows of shapes(): a rectangle covering just that area
// counts as a background frame there. Change it and that row must change too.
QByteArray svg(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"800\">" + body + "</svg>";
}

// Holds the four lists that parseSvgPathData fills through references. One closed outline goes to
// boxes or headers or nowhere, while an open connector shows up twice: whole in polylines and
// piece by piece in lines.
struct Sinks {
    QList<QRectF> boxes;
    QList<QRectF> headers;
    QList<QLineF> lines;
    QList<QList<QPointF>> polylines;
};

// The default transform is the identity, so a call with path data alone gets its results in the
// path's own coordinates.
Sinks parsePath(const QString& d, const QTransform& t = QTransform())
{
    Sinks s;
    parseSvgPathData(d, t, s.boxes, s.headers, s.lines, s.polylines);
    return s;
}

// All four numbers are needed: an infinite corner can leave x and y finite and show only in the
// width or height.
bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

// Qt Test calls the private slots as tests, so a helper added among them would run as a test too.
// Helpers therefore stand in the unnamed namespace above.
class SvgShapesTest : public QObject {
    Q_OBJECT
private slots:
    // Expected counts for each path. The columns put polylines before lines, the other way round
    // from Sinks, so a new row has to follow the order of the addColumn calls and not that of the
    // struct.
    void pathData_data()
    {
        QTest::addColumn<QString>("d");
        // Rows must write the scale as 1.0 and not 1: Qt Test checks the type of each value
        // against its column and stops on an int given for a double.
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("headers");
        QTest::addColumn<int>("polylines");
        QTest::addColumn<int>("lines");
        QTest::newRow("closed rectangle") << "M 10 10 L 110 10 L 110 70 L 10 70 Z" << 1.0 << 1 << 0 << 0 << 0;
        // The same four corners as the row above but without Z: one polyline of four points, which
        // makes three single lines, and no box.
        QTest::newRow("open outline is a connector") << "M 10 10 L 110 10 L 110 70 L 10 70" << 1.0 << 0 << 0 << 1 << 3;
        QTest::newRow("outline back to its start without Z")
            << "M0,6 C0,2 2,0 6,0 L201,0 C205,0 207,2 207,6 L207,129 C207,132 205,135 201,135 L6,135 C2,135 0,132 0,129 L0,6"
            << 1.0 << 1 << 0 << 0 << 0;
        // Straight open subpaths are connectors when their longer side reaches 28.
        QTest::newRow("straight horizontal") << "M 0 0 L 300 0" << 1.0 << 0 << 0 << 1 << 1;
        // The length that counts is the longer side of the extent, here 300 - 50 = 250 in height
        // with no width at all.
        QTest::newRow("straight vertical") << "M 160,50 L 160,300" << 1.0 << 0 << 0 << 1 << 1;
        // One below the limit of 28, so neither a polyline nor a line is reported.
        QTest::newRow("straight but short") << "M 0 0 L 27 0" << 1.0 << 0 << 0 << 0 << 0;
        // Three points give one polyline and two lines, one for each segment.
        QTest::newRow("bent connector") << "M 0 0 L 300 0 L 300 40" << 1.0 << 0 << 0 << 1 << 2;
        // Lower-case commands add to the current point: (10,10), then (60,10), then (60,50).
        // pathGeometry() checks these points, this row just the counts.
        QTest::newRow("relative moveto and lineto") << "m 10 10 l 50 0 l 0 40" << 1.0 << 0 << 0 << 1 << 2;
        // A closed outline 80 wide and 24 high is a header and not a box, so the two lists exclude
        // each other here.
        QTest::newRow("title bar") << "M 0 0 H 80 V 24 H 0 Z" << 1.0 << 0 << 1 << 0 << 0;
        // Between the kinds lies a gap: 30 is too high for a header and too low for a box, and the
        // outline is dropped without falling back to a connector.
        QTest::newRow("30 high is neither") << "M 0 0 H 80 V 30 H 0 Z" << 1.0 << 0 << 0 << 0 << 0;
        // A closed outline about 8 wide and 12 high, the size of a letter drawn as a path. It must
        // not turn into a box, a header or a connector.
        QTest::newRow("small letter") << "M 0 0 C 1 1 2 2 8 0 C 8 4 8 8 8 12 C 4 12 2 12 0 12 Z" << 1.0 << 0 << 0 << 0 << 0;
        // The 30 has no partner to form a point with. From (10,20) to (40,50) the extent would be
        // 30, past the limit of 28, yet the row expects nothing to be reported.
        QTest::newRow("numbers waiting in the queue") << "M 10 20 30 L 40 50" << 1.0 << 0 << 0 << 0 << 0;
        // Limits are applied after the transform: 40 by 20 in the path becomes 80 by 40, which is
        // large enough for a box.
        QTest::newRow("scaled by 2 becomes a box") << "M 0 0 L 40 0 L 40 20 L 0 20 Z" << 2.0 << 1 << 0 << 0 << 0;
        // With 1e999 read as 0 the corners fall together on (0,0), so the closed outline has no
        // extent and is dropped. Kept as infinity it would yield a box of infinite size.
        QTest::newRow("non-finite numbers read as 0") << "M 0 0 L 1e999 0 L 1e999 1e999 Z" << 1.0 << 0 << 0 << 0 << 0;
        // Unknown letters, stray commas, a broken exponent and a command without numbers: parsing
        // has to come to an end and report nothing.
        QTest::newRow("garbage") << "Q Q , , 1e- x M" << 1.0 << 0 << 0 << 0 << 0;
    }
    void pathData()
    {
        QFETCH(QString, d);
        QFETCH(double, scale);
        QFETCH(int, boxes);
        QFETCH(int, headers);
        QFETCH(int, polylines);
        QFETCH(int, lines);
        // One factor for both axes, applied by the parser itself and not to the path text
        // beforehand.
        const Sinks s = parsePath(d, QTransform::fromScale(scale, scale));
        QCOMPARE(s.boxes.size(), boxes);
        QCOMPARE(s.headers.size(), headers);
        QCOMPARE(s.polylines.size(), polylines);
        QCOMPARE(s.lines.size(), lines);
        // The counts alone would let a rectangle with a nan side through, so the values are looked
        // at as well.
        for (const QRectF& r : s.boxes + s.headers)
            QVERIFY(finite(r));
    }

    // Complements the counts of pathData() with coordinates. Calling first() needs a list that
    // isn't empty, which the same paths in that table establish.
    void pathGeometry()
    {
        // The rectangle runs from the smallest to the largest corner: 110 - 10 = 100 wide and 70 -
        // 10 = 60 high.
        QCOMPARE(parsePath("M 10 10 L 110 10 L 110 70 L 10 70 Z").boxes.first(), QRectF(10, 10, 100, 60));
        QCOMPARE(parsePath("M 0 0 L 40 0 L 40 20 L 0 20 Z", QTransform::fromScale(2, 2)).boxes.first(), QRectF(0, 0, 80, 40));
        const Sinks relative = parsePath("m 10 10 l 50 0 l 0 40");
        // The extra parentheses keep the list one macro argument. The preprocessor doesn't group
        // by braces and would split QCOMPARE at the commas inside.
        QCOMPARE(relative.polylines.first(), (QList<QPointF> {QPointF(10, 10), QPointF(60, 10), QPointF(60, 50)}));
    }

    // Tests the two point helpers directly, without path data in front of them.
    void pointTests()
    {
        // No points give the zero rectangle, so a caller gets finite numbers and no leftover start
        // values of a minimum search.
        QCOMPARE(pointsBoundingBox({}), QRectF(0, 0, 0, 0));
        // x runs from -1 to 5 and y from 7 to 10, hence a width of 6 and a height of 3. The points
        // are given out of order on purpose: the left one comes second.
        QCOMPARE(pointsBoundingBox({QPointF(5, 7), QPointF(-1, 10)}), QRectF(-1, 7, 6, 3));
        // A diamond touches its box's sides with every corner; a star's inner corners do not.
        QVERIFY(isRectangleLike({QPointF(40, 0), QPointF(80, 30), QPointF(40, 60), QPointF(0, 30)}));
        // Ten corners around (100,100), 36 degrees apart, with the radius going 100, 30, 100, 30.
        // The corner at k = 1 lies near (117.6, 75.7), far from each side of the bounding box.
        QList<QPointF> star;
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 ? 30 : 100;
            star.append(QPointF(100 + r * std::sin(k * M_PI / 5), 100 - r * std::cos(k * M_PI / 5)));
        }
        QVERIFY(!isRectangleLike(star));
        // Its corners do sit on the box's sides, so shape isn't the reason for the refusal: 27 is
        // too narrow.
        QVERIFY(!isRectangleLike({QPointF(0, 0), QPointF(27, 0), QPointF(27, 40), QPointF(0, 40)}));
    }

    // Each row maps one point through the parsed transform, which tests the effect and leaves the
    // matrix elements open.
    void transforms_data()
    {
        QTest::addColumn<QString>("transform");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("empty") << QString() << QPointF(3, 4) << QPointF(3, 4);
        // A missing second number of translate counts as 0, so y stays 1.
        QTest::newRow("translate one number") << "translate(5)" << QPointF(1, 1) << QPointF(6, 1);
        // The rightmost entry acts on the point first: 1 * 2 + 10 = 12 and 1 * 2 + 20 = 22. In the
        // other order the result would be (22, 42).
        QTest::newRow("translate then scale") << "translate(10 20) scale(2)" << QPointF(1, 1) << QPointF(12, 22);
        QTest::newRow("scale two numbers") << "scale(2,3)" << QPointF(1, 1) << QPointF(2, 3);
        // (60,50) lies 10 to the right of the centre (50,50). With y pointing down, 90 degrees
        // turn that into 10 below it, which is (50,60).
        QTest::newRow("rotate about a point") << "rotate(90, 50, 50)" << QPointF(60, 50) << QPointF(50, 60);
        // A centre needs both coordinates. With just one given the turn is about the origin, as if
        // the 50 were not there.
        QTest::newRow("rotate about the origin") << "rotate(90, 50)" << QPointF(10, 0) << QPointF(0, 10);
        QTest::newRow("matrix") << "matrix(1,0,0,1,7,8)" << QPointF(1, 1) << QPointF(8, 9);
        // Five numbers instead of six leave the point where it was: the entry is ignored as a
        // whole and isn't filled up with zeros.
        QTest::newRow("matrix too short") << "matrix(1,0,0,1,7)" << QPointF(1, 1) << QPointF(1, 1);
        // Both values become 0, so the translation moves nothing. A nan let through would spoil
        // each coordinate computed from it later.
        QTest::newRow("nan and huge read as 0") << "translate(nan, 1e999)" << QPointF(1, 1) << QPointF(1, 1);
    }
    void transforms()
    {
        QFETCH(QString, transform);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        const QPointF mapped = parseSvgTransform(transform).map(point);
        // An absolute tolerance works for an expected coordinate of 0 too, as in the rotation
        // about the origin, where a relative one would leave no room. On failure the mapped point
        // is printed.
        QVERIFY2(std::abs(mapped.x() - expected.x()) < 1e-9 && std::abs(mapped.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(mapped.x()).arg(mapped.y())));
    }

    // Covers how the text is cut into numbers: which characters separate, and what happens to a
    // piece that is no number.
    void numberLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("numbers");
        QTest::newRow("commas and blanks") << "10,20 30 , 40" << QList<double> {10, 20, 30, 40};
        // A sign starts a new number without a separator, except right after an e: -1.5e1 is -15,
        // then +2, then .5 as 0.5.
        QTest::newRow("signs and exponents") << "-1.5e1+2 .5" << QList<double> {-15, 2, 0.5};
        QTest::newRow("lone sign skipped") << "- 7" << QList<double> {7};
        // Qt 6.4 reports 1e999 as not converted (it would be infinite): skipped like a lone sign.
        QTest::newRow("1e999 never infinite") << "1e999 3 4" << QList<double> {3, 4};
    }
    void numberLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, numbers);
        // The whole list is compared, so a skipped piece must leave no 0 behind in its place.
        QCOMPARE(parseSvgNumberList(text), numbers);
    }

    // Separates two cases that are easy to mix up: an absent attribute gives the fallback 5.0,
    // while one that is present but unreadable gives 0.
    void numberAttributes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << QString() << 5.0;
        QTest::newRow("plain") << "12.5" << 12.5;
        // The number isn't cut off in front of the unit: 12px as a whole fails to convert and
        // reads as 0, not as 12.
        QTest::newRow("with unit") << "12px" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("1e999") << "1e999" << 0.0;
    }
    void numberAttributes()
    {
        QFETCH(QString, value);
        QFETCH(double, expected);
        // A null string stands for the absent attribute. Testing isEmpty() here instead would
        // treat x="" in the same way.
        const QString xml = value.isNull() ? QStringLiteral("<rect/>") : QStringLiteral("<rect x=\"%1\"/>").arg(value);
        QXmlStreamReader reader(xml);
        // Attributes can be read just while the reader stands on a start element. The loop has no
        // other exit, which is fine as both strings contain a rect.
        while (!reader.isStartElement())
            reader.readNext();
        QCOMPARE(svgNumberAttribute(reader, "x", 5.0), expected);
    }

    // Header and row rectangles worked out for one box 200 by 120, depending on what is drawn
    // inside it.
    void boxRows_data()
    {
        // Body values have to be wrapped in QByteArray: Qt Test turns a bare literal into a
        // QString, which wouldn't fit this column.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QRectF>("header");
        QTest::addColumn<QList<double>>("rowTops");
        // Without drawn row bands the rows are left to the text lines.
        QTest::newRow("plain box") << QByteArray("<rect x=\"0\" y=\"0\" width=\"200\" height=\"120\"/>") << QRectF(4, 2, 192, 18)
                                   << QList<double>();
        // The header is the drawn bar inset by 4 at the sides and 1 above and below: 200 - 8 = 192
        // wide and 28 - 2 = 26 high. Without a bar, as in the row before, it is (4, 2, 192, 18).
        QTest::newRow("with title bar")
            << QByteArray("<rect x=\"0\" y=\"0\" width=\"200\" height=\"120\"/><rect x=\"0\" y=\"0\" width=\"200\" height=\"28\"/>")
            << QRectF(4, 1, 192, 26) << QList<double>();
        // Drawn bands of 18 set the pitch; a part of a band left below the last one gives one more row.
        QTest::newRow("with row bands")
            << QByteArray("<rect x=\"0\" y=\"0\" width=\"200\" height=\"120\"/><rect x=\"0\" y=\"0\" width=\"200\" height=\"28\"/>"
                          "<rect x=\"0\" y=\"28\" width=\"200\" height=\"18\"/><rect x=\"0\" y=\"46\" width=\"200\" height=\"18\"/>")
            << QRectF(4, 1, 192, 26) << QList<double> {27, 45, 63};
    }
    // Also proves that bars and bands inside the outline are taken as parts of it, since exactly
    // one box may come out.
    void boxRows()
    {
        QFETCH(QByteArray, body);
        QFETCH(QRectF, header);
        QFETCH(QList<double>, rowTops);
        RecognitionResult result;
        QVERIFY(readSvgShapesFromBytes(svg(body), result));
        QCOMPARE(result.boxes.size(), 1);
        QCOMPARE(result.boxes.first().header, header);
        QList<double> tops;
        // Rows are inset by 5 at each side, 200 - 10 = 190. In the banded row the tops lie 1 above
        // the drawn bands at 28 and 46, and the added one follows at 45 + 18 = 63.
        for (const QRectF& row : result.boxes.first().rows) {
            tops.append(row.y());
            QCOMPARE(row.x(), 5.0);
            QCOMPARE(row.width(), 190.0);
        }
        QCOMPARE(tops, rowTops);
    }

    // Whole documents in, with the boxes, links, markers and ticks expected out. Links name boxes
    // by their position in the boxes column, so the order of the rectangles there matters.
    void shapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<QStringList>("links"); // "from-to"
        QTest::addColumn<int>("markers");
        QTest::addColumn<int>("ticks");
        using R = QList<QRectF>;
        // Common start of many rows: box 0 from x 0 to 100 and box 1 from x 300 to 400, leaving a
        // gap of 200 between them.
        const QByteArray two = "<rect x=\"0\" y=\"0\" width=\"100\" height=\"60\"/><rect x=\"300\" y=\"0\" width=\"100\" height=\"60\"/>";
        QTest::newRow("empty document") << QByteArray() << false << R() << QStringList() << 0 << 0;
        // The inner transform acts first: x is 10 * 2 + 100 = 120, y is 10 * 2 = 20, and the size
        // doubles to 80 by 40.
        QTest::newRow("transforms nest")
            << QByteArray("<g transform=\"translate(100,0)\"><rect transform=\"scale(2)\" x=\"10\" y=\"10\" width=\"40\" height=\"20\"/></g>")
            << true << R {QRectF(120, 20, 80, 40)} << QStringList() << 0 << 0;
        // The ends lie inside the boxes, not on their borders. The link runs from the box at the
        // start of the line to the box at its end.
        QTest::newRow("line between two boxes") << two + "<line x1=\"50\" y1=\"30\" x2=\"350\" y2=\"30\"/>" << true
                                                << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)} << QStringList {"0-1"} << 0 << 0;
        // The first line is 220 long and runs from box 0 to box 1, the second is 300 long and runs
        // back. One link per pair of boxes is kept, and the longer line decides its direction.
        QTest::newRow("longer line replaces, direction too")
            << two + "<line x1=\"90\" y1=\"30\" x2=\"310\" y2=\"30\"/><line x1=\"350\" y1=\"50\" x2=\"50\" y2=\"50\"/>" << true
            << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)} << QStringList {"1-0"} << 0 << 0;
        // A path with ends exactly on the borders links the boxes just as a line element does.
        QTest::newRow("straight path connector")
            << two + "<path d=\"M100,30 L300,30\"/>" << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)}
            << QStringList {"0-1"} << 0 << 0;
        // The line touches both boxes but is just 10 long, which is too short for a link. The
        // boxes, 10 apart side by side, stay two.
        QTest::newRow("short line between close boxes")
            << QByteArray("<rect x=\"0\" y=\"0\" width=\"100\" height=\"60\"/><rect x=\"110\" y=\"0\" width=\"100\" height=\"60\"/>"
                          "<line x1=\"100\" y1=\"30\" x2=\"110\" y2=\"30\"/>")
            << true << R {QRectF(0, 0, 100, 60), QRectF(110, 0, 100, 60)} << QStringList() << 0 << 0;
        // Each corner of the polyline lies in a box, so it is cut into one link per step. No link
        // 0-2 from its first to its last box is expected.
        QTest::newRow("polyline through three boxes")
            << two + "<rect x=\"600\" y=\"0\" width=\"100\" height=\"60\"/><polyline points=\"50,30 350,30 650,30\"/>" << true
            << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60), QRectF(600, 0, 100, 60)} << QStringList {"0-1", "1-2"} << 0 << 0;
        // A route bending 20 beside a third box passes it: one link between its ends.
        QTest::newRow("bend beside a third box")
            << two + "<rect x=\"150\" y=\"100\" width=\"100\" height=\"60\"/><path d=\"M100,30 L130,30 L130,120 L300,120 L300,60\"/>"
            << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60), QRectF(150, 100, 100, 60)} << QStringList {"0-1"} << 0 << 0;
        // The corner (200,100) lies on the top border of box 2 and splits the route there. The
        // corner (200,30) is near no box and is passed over, so the links are 0-2 and 2-1.
        QTest::newRow("bend on a third box")
            << two + "<rect x=\"150\" y=\"100\" width=\"100\" height=\"60\"/><polyline points=\"100,30 200,30 200,100 300,30\"/>"
            << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60), QRectF(150, 100, 100, 60)} << QStringList {"0-2", "2-1"}
            << 0 << 0;
        // A closed triangle 10 by 12 at a box's border counts as the end marker of a connector. It
        // is neither a box nor a link by itself.
        QTest::newRow("small triangle is a marker")
            << two + "<polygon points=\"100,30 110,24 110,36\"/>" << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)}
            << QStringList() << 1 << 0;
        QTest::newRow("diamond is a box") << QByteArray("<polygon points=\"40,0 80,30 40,60 0,30\"/>") << true
                                          << R {QRectF(0, 0, 80, 60)} << QStringList() << 0 << 0;
        // The bar 1.5 wide and 12 high is counted as a tick. The rectangle of 40 by 20 is too
        // small for a box and appears in no list.
        QTest::newRow("tick and nothing") << two + "<rect x=\"150\" y=\"20\" width=\"1.5\" height=\"12\"/><rect x=\"150\" y=\"100\" width=\"40\" height=\"20\"/>"
                                          << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)} << QStringList() << 0 << 1;
        // The frame is as large as the document that svg() declares. If it stayed it would be box
        // 0 and shift the index of the real ones.
        QTest::newRow("background frame dropped")
            << "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"800\"/>" + two << true
            << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)} << QStringList() << 0 << 0;
        // Only the unreadable coordinate turns into 0. The width, the height and the readable x of
        // 300 keep their values, so both boxes survive.
        QTest::newRow("nan geometry reads as 0")
            << QByteArray("<rect x=\"nan\" y=\"1e999\" width=\"100\" height=\"60\"/><rect x=\"300\" y=\"inf\" width=\"100\" height=\"60\"/>")
            << true << R {QRectF(0, 0, 100, 60), QRectF(300, 0, 100, 60)} << QStringList() << 0 << 0;
        // Two tables of one width laid out 11 apart, each drawn as an outline with its header rule, as our
        // export draws them: two boxes, not a title bar on its body.
        const QByteArray table = "<path d=\"M0,6 C0,2.7 2.7,0 6,0 L194,0 C197.3,0 200,2.7 200,6 L200,114 "
                                 "C200,117.3 197.3,120 194,120 L6,120 C2.7,120 0,117.3 0,114 L0,6\"/>"
                                 "<polyline points=\"0,28 200,28\"/>";
        // The second copy starts at 131, which is 120 + 11. The rule at y 28 marks each outline as
        // a table of its own, so the small gap doesn't join them.
        QTest::newRow("stacked tables with header rules")
            << table + "<g transform=\"translate(0,131)\">" + table + "</g>" << true
            << R{QRectF(0, 0, 200, 120), QRectF(0, 131, 200, 120)} << QStringList() << 0 << 0;
        // The same gap of 11 without rules: the outline 40 high is joined with the one below it,
        // and the single box reaches down to 51 + 120 = 171.
        QTest::newRow("stacked outlines without rules joined")
            << QByteArray("<rect x=\"0\" y=\"0\" width=\"200\" height=\"40\"/><rect x=\"0\" y=\"51\" "
                          "width=\"200\" height=\"120\"/>")
            << true << R{QRectF(0, 0, 200, 171)} << QStringList() << 0 << 0;
        // The length is passed because the literal holds a zero byte. Without it the array would
        // end there and the bytes after it would be lost.
        QTest::newRow("not xml") << QByteArray("\x1f\x8b\x08\x00garbage", 12) << false << R() << QStringList() << 0 << 0;
        // Coordinates mapped to infinity are no shapes; finite ones past int stay.
        QTest::newRow("scaled to infinity")
            << QByteArray("<g transform=\"scale(1e300)\"><rect width=\"5e9\" height=\"5e9\"/><line "
                          "x2=\"1e10\" y2=\"1\"/>"
                          "<polyline points=\"0,0 1e10,0 1e10,1e10\"/><polygon points=\"0,0 1e10,0 1e10,1e10 "
                          "0,1e10\"/>"
                          "<text x=\"1e10\" y=\"0\">far</text></g><rect x=\"0\" y=\"0\" width=\"100\" "
                          "height=\"60\"/>")
            << true << R{QRectF(0, 0, 100, 60)} << QStringList() << 0 << 0;
        // 5e9 is larger than the largest 32-bit int, 2147483647, so a conversion to int on the way
        // would spoil this box. Missing x and y count as 0.
        QTest::newRow("past int") << QByteArray("<rect width=\"5e9\" height=\"5e9\"/>") << true
                                  << R{QRectF(0, 0, 5e9, 5e9)} << QStringList() << 0 << 0;
    }
    void shapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QList<QRectF>, boxes);
        QFETCH(QStringList, links);
        QFETCH(int, markers);
        QFETCH(int, ticks);
        RecognitionResult result;
        // Data starting with this byte goes in bare. Inside the svg root it would test a damaged
        // document instead of input that isn't XML at all.
        const QByteArray bytes = body.startsWith('\x1f') ? body : svg(body);
        // The lists are compared for refused input as well, so a false result must come with empty
        // lists.
        QCOMPARE(readSvgShapesFromBytes(bytes, result), found);
        QList<QRectF> got;
        for (const RecognizedBox& box : result.boxes)
            got.append(box.box);
        QCOMPARE(got, boxes);
        QStringList pairs;
        // Each link has to carry a line, since the links of this table come from drawn connectors.
        for (const RecognizedLink& link : result.links) {
            pairs.append(QStringLiteral("%1-%2").arg(link.from).arg(link.to));
            QVERIFY(link.hasLine);
        }
        QCOMPARE(pairs, links);
        QCOMPARE(result.markerRects.size(), markers);
        QCOMPARE(result.tickRects.size(), ticks);
    }

    // What the renderer is given: nothing that points outside the file, entities written out, and nothing
    // for a document past its budget.
    void selfContained_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArrayList>("kept");
        QTest::addColumn<QByteArrayList>("dropped");
        QTest::addColumn<bool>("tooLarge");
        // Thanks to the typed parameters the rows can pass braced lists, which the stream operator
        // of a table row couldn't turn into a QByteArrayList.
        const auto row = [](const char* name, const QByteArray& document, const QByteArrayList& kept,
                            const QByteArrayList& dropped, bool tooLarge) {
            QTest::newRow(name) << document << kept << dropped << tooLarge;
        };
        // The leading blank lets the declaration be put straight behind the tag name in doc(). The
        // first row takes it off again with mid(1) to search for the declaration itself.
        const QByteArray xlink = " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
        const auto doc = [&xlink](const QByteArray& body) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + xlink + ">" + body + "</svg>";
        };
        // Only the reference goes. The element, its width and the namespace declaration have to
        // stay, or the rest of the drawing would change.
        row("image by path", doc("<image xlink:href=\"/etc/passwd\" width=\"9\"/>"),
            {"<image", "width=\"9\"", xlink.mid(1)}, {"passwd"}, false);
        // The blank in front of the address must not hide it from the check.
        row("image by URL", doc("<image href=\" http://example.invalid/a.png\"/>"), {"<image"}, {"example"},
            false);
        row("image by relative name", doc("<image href=\"a.png\"/>"), {"<image"}, {"a.png"}, false);
        // A picture is kept when its bytes are a plain raster picture, written out anew so that Qt reads
        // the bytes checked; anything else could name files of its own.
        QImage dot(2, 2, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so filling it keeps the encoded bytes the same from
        // run to run.
        dot.fill(Qt::white);
        const QByteArray png = imageimport_test::pngBytes(dot);
        const QByteArray pngUri = "data:image/png;base64," + png.toBase64();
        // A complete SVG with a file reference inside, used as the payload of the embedded cases
        // below.
        const QByteArray inner = doc("<image xlink:href=\"/etc/passwd\"/>");
        // Blanks and capitals in the scheme are accepted on input, and the output has the plain
        // lower-case form. The fragment on a use element points into the same document and stays.
        row("fragment and PNG data URI stay",
            doc("<use xlink:href=\"#box\"/><image href=\" DATA:image/png;base64," + png.toBase64() + "\"/>"),
            {"xlink:href=\"#box\"", "href=\"" + pngUri + "\""}, {}, false);
        // Whatever encoding comes in, the picture goes out as base64, and the attribute keeps the
        // xlink prefix it had.
        row("PNG data URI percent-encoded",
            doc("<image xlink:href=\"data:image/png," + png.toPercentEncoding() + "\"/>"),
            {"xlink:href=\"" + pngUri + "\""}, {}, false);
        // The declared type alone isn't enough: bytes that don't form a picture lose their data
        // URI.
        row("data URI that is no picture", doc("<image href=\"data:image/png;base64,AAAA\"/>"), {"<image"},
            {"data:"}, false);
        row("embedded SVG", doc("<image xlink:href=\"data:image/svg+xml;base64," + inner.toBase64() + "\"/>"),
            {"<image"}, {"data:", inner.toBase64()}, false);
        // The type claims PNG but the content is an SVG, so the decision has to rest on the bytes.
        row("embedded SVG typed as PNG",
            doc("<image xlink:href=\"data:image/png;base64," + inner.toBase64() + "\"/>"), {"<image"},
            {"data:", inner.toBase64()}, false);
        // Percent-encoding leaves letters readable, so a search for the bare file name would find
        // the payload in the output.
        row("embedded SVG percent-encoded",
            doc("<image xlink:href=\"data:image/svg+xml," + inner.toPercentEncoding() + "\"/>"), {"<image"},
            {"data:", "passwd"}, false);
        // The PNG part may stay. What was appended behind it has to be gone, which holds when the
        // picture is written out anew and not copied as text.
        row("a PNG and an SVG in one URI",
            doc("<image xlink:href=\"data:image/png;base64," + png.toBase64() + "base64," + inner.toBase64() +
                "\"/>"),
            {"xlink:href=\"data:image/png;base64,iVBOR"}, {"base64,PHN2"}, false);
        // A fragment is kept on a use element but not on an image, where it could be taken for a
        // file name.
        row("fragment on an image", doc("<image xlink:href=\"#ink.png\"/>"), {"<image"}, {"ink.png"}, false);
        row("style sheet by reference",
            "<?xml-stylesheet type=\"text/css\" href=\"s.css\"?>" + doc("<rect/>"), {"<rect"},
            {"s.css", "xml-stylesheet"}, false);
        // The entity is replaced by its text before the DOCTYPE goes. Dropping the declaration
        // alone would leave &t; undefined and the output unreadable.
        row("internal entity written out",
            "<!DOCTYPE svg [<!ENTITY t \"Customer\">]>" + doc("<text>&t;</text>"), {"<text>Customer</text>"},
            {"DOCTYPE", "&t;"}, false);
        row("external entity dropped",
            "<!DOCTYPE svg [<!ENTITY x SYSTEM \"/etc/passwd\">]>" + doc("<text>a</text>"), {"<text>a</text>"},
            {"DOCTYPE", "passwd"}, false);
        row("text, character data and namespaces kept",
            doc("<text xml:space=\"preserve\"> a &amp; b </text><style><![CDATA[rect{fill:red}]]></style>"),
            {"<text xml:space=\"preserve\"> a &amp; b </text>", "<![CDATA[rect{fill:red}]]>"}, {}, false);
        // A short document that grows: 3 * 5000 = 15000 references to 4000 characters each make 60
        // million. It has to be refused with tooLarge set, not written out.
        row("expansion past the budget",
            "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>" +
                doc("<text>" + QByteArray(3 * 5000, '&').replace("&", "&e;") + "</text>"),
            {}, {"<svg"}, true);
        // Broken XML gives no output either, but tooLarge stays false, so a caller can tell the
        // two failures apart.
        row("not XML", "<svg><rect></svg>", {}, {"<svg"}, false);
    }
    void selfContained()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArrayList, kept);
        QFETCH(QByteArrayList, dropped);
        QFETCH(bool, tooLarge);
        // Starts as the opposite of the expected value, so the comparison passes just when
        // selfContainedSvg really writes the flag, for true and for false.
        bool large = !tooLarge;
        const QByteArray out = selfContainedSvg(document, &large);
        QCOMPARE(large, tooLarge);
        for (const QByteArray& piece : kept)
            QVERIFY2(out.contains(piece), out.constData());
        for (const QByteArray& piece : dropped)
            QVERIFY2(!out.contains(piece), out.constData());
        // Output that isn't empty has to parse as XML to its end. Empty output is left out because
        // the reader would report a premature end for it.
        if (!out.isEmpty()) {
            QXmlStreamReader reader(out);
            while (!reader.atEnd())
                reader.readNext();
            QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        }
    }

    // The expected rectangle is an estimate from the font size, not from real glyph widths.
    void texts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QRectF>("first");
        // y is the baseline, so the top is 30 - 14 = 16. The width is 8 letters * 14 * 0.55 = 61.6
        // and the height 14 * 1.2 = 16.8.
        QTest::newRow("font size 14") << QByteArray("<text x=\"10\" y=\"30\" font-size=\"14\">Customer</text>")
                                      << QStringList {"Customer"} << QRectF(10, 16, 61.6, 16.8);
        // 14px reads as 0, as in numberAttributes(). The height becomes 0 and the width 8, which
        // isn't the number of letters: the single letter in the nan row gets 8 too.
        QTest::newRow("font size with unit") << QByteArray("<text x=\"10\" y=\"30\" font-size=\"14px\">Customer</text>")
                                             << QStringList {"Customer"} << QRectF(10, 30, 8, 0);
        // The pieces form one text of 6 letters, placed where the tspan starts. With a size of 12
        // the top is 40 - 12 = 28 and the height 12 * 1.2 = 14.4.
        QTest::newRow("tspan moves the anchor")
            << QByteArray("<text x=\"10\" y=\"20\">Name<tspan x=\"10\" y=\"40\">id</tspan></text>") << QStringList {"Nameid"}
            << QRectF(10, 28, 6 * 12 * 0.55, 14.4);
        QTest::newRow("nan font size") << QByteArray("<text x=\"10\" y=\"30\" font-size=\"nan\">a</text>") << QStringList {"a"}
                                       << QRectF(10, 30, 8, 0);
    }
    void texts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, texts);
        QFETCH(QRectF, first);
        RecognitionResult result;
        QVERIFY(readSvgShapesFromBytes(svg(body), result));
        // Text alone is enough for the reader to report success, even though there is no box to
        // put it in.
        QVERIFY(result.boxes.isEmpty());
        QStringList got;
        for (const TextBlock& block : result.texts)
            got.append(block.text);
        QCOMPARE(got, texts);
        const QRectF r = result.texts.first().rect;
        QVERIFY2(std::abs(r.x() - first.x()) < 1e-9 && std::abs(r.y() - first.y()) < 1e-9
                     && std::abs(r.width() - first.width()) < 1e-9 && std::abs(r.height() - first.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }

    // Runs the reader through to filled boxes: the top line becomes the title and the two below it
    // attributes. The bare name id receives the type uuid without one being written in the
    // drawing.
    void textsGoIntoBoxes()
    {
        RecognitionResult result;
        QVERIFY(readSvgShapesFromBytes(svg("<rect x=\"0\" y=\"0\" width=\"200\" height=\"120\"/>"
                                           "<text x=\"10\" y=\"16\">orders</text><text x=\"10\" y=\"40\">id</text>"
                                           "<text x=\"10\" y=\"60\">total</text>"),
                                       result));
        QCOMPARE(result.boxes.first().title, QStringLiteral("orders"));
        QCOMPARE(result.boxes.first().attributes.size(), 2);
        QCOMPARE(result.boxes.first().attributes.at(0).type, QStringLiteral("uuid"));
    }

    // Calls recordConnector step by step on the same list and index, so each check builds on the
    // calls before it and their order must stay.
    void recordConnectorRules()
    {
        QList<RecognizedLink> links;
        // Carried along with the list from call to call, so that a later connector between the
        // same two boxes finds the link already recorded.
        QMap<std::pair<int, int>, int> index;
        // An end at no box (-1) and a connector from a box to itself are both ignored, however
        // long the line is.
        recordConnector(links, index, -1, 0, QPointF(), QPointF(100, 0));
        recordConnector(links, index, 2, 2, QPointF(), QPointF(100, 0));
        QVERIFY(links.isEmpty());
        // A line of half a unit still records the link, but without a usable line.
        recordConnector(links, index, 0, 1, QPointF(), QPointF(0.5, 0));
        QVERIFY(!links.first().hasLine);
        // The opposite direction counts as the same pair. At 50 against 0.5 the new line wins, so
        // the link is turned round in place and the list stays at one entry.
        recordConnector(links, index, 1, 0, QPointF(), QPointF(50, 0));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().from, 1);
        recordConnector(links, index, 0, 1, QPointF(), QPointF(50, 0));
        QCOMPARE(links.first().from, 1); // not strictly longer
    }
};

// The moc include has to follow the class: Q_OBJECT in a .cpp file needs its generated code
// compiled in the same file, or linking fails.
TESSVAR_TEST(SvgShapesTest)
#include "SvgShapesTest.moc"
