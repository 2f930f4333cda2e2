/*
 * Tests that export a diagram to SVG or PDF and then read the written file back, holding its
 * declared size, rendered pixels, page format and text against the scene it came from. Tests of
 * the exporters call them directly on the scene; tests of the commands trigger the window's
 * actions with a prepared file dialog answer and wait for the busy overlay to go away. A fresh
 * window in the light theme stands ready for each test. The theme, the message handler and the
 * dialog answer belong to the whole process, so the fixture and its helpers put them back.
 */
#include "EventFlush.h"
#include "FileSizeLimit.h"
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "app/BusySpinnerWidget.h"
#include "app/SceneExport.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "ui/FileDialogSeam.h"

#include <QFile>
#include <QGraphicsEffect>
#include <QGraphicsPathItem>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <csignal>
#include <cmath>
#include <sys/resource.h>

using namespace mainb_test;

namespace {

// Records every message while it lives, the program's debug messages included, and passes it on.
class MessageLog {
public:
    // The instance is published before the handler is installed, so handle finds it from the first
    // message on. The filter rule switches on the debug output of the category tessvar, which the
    // success check in commands reads.
    MessageLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("tessvar.debug=true"));
    }
    // The former handler is back in place before the pointer is cleared, so messages stop coming
    // here while there is still an object to take them.
    ~MessageLog()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : m_lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    // Static because Qt takes a plain function pointer; the live log is reached through s_current.
    // Debug messages are recorded but not handed on, which keeps the switched-on category out of
    // the test output, while warnings and the rest still reach the former handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current) {
            s_current->m_lines << message;
            if (s_current->m_previous && type != QtDebugMsg)
                s_current->m_previous(type, context, message);
        }
    }
    // Holds one log at a time: a second one alive would take over the messages, and its destructor
    // would leave the first without any.
    static inline MessageLog* s_current = nullptr;
    // The handler in force before this log; it receives the non-debug messages and is reinstalled
    // at the end.
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// The texts are kept as the file spells them, units included. A field stays empty when its
// attribute or element is absent.
struct SvgHeader {
    QString width;
    QString height;
    QString viewBox;
    QString title;
    QString desc;
};

// Walks the start elements and keeps the first non-empty title and desc, so those of nested shapes
// do not replace the document's own. The loop also ends on malformed input, because atEnd turns
// true on an error; what was read up to there is returned.
SvgHeader readSvgHeader(const QByteArray& bytes)
{
    SvgHeader h;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("svg")) {
            h.width = xml.attributes().value(QLatin1String("width")).toString();
            h.height = xml.attributes().value(QLatin1String("height")).toString();
            h.viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
        } else if (xml.name() == QLatin1String("title") && h.title.isEmpty()) {
            // Reading the text moves the reader on to the closing tag, and the loop continues from
            // there.
            h.title = xml.readElementText();
        } else if (xml.name() == QLatin1String("desc") && h.desc.isEmpty()) {
            h.desc = xml.readElementText();
        }
    }
    return h;
}

// Millimetres back to units at the resolution the export declares.
double unitsFromMm(const QString& mm)
{
    // Used when there is no primary screen; otherwise the screen's logical resolution counts,
    // rounded to a whole number.
    int dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = int(std::lround(screen->logicalDotsPerInch()));
    // Cuts off the two letters of the unit. At 96 dpi "25.4mm" becomes 25.4 * 96 / 25.4 = 96
    // units; text that is no number gives 0.
    QString number = mm;
    number.chop(2);
    return number.toDouble() * dpi / 25.4;
}

// The image takes the size of the view box, so one diagram unit is one pixel and scene distances
// can be used as pixel distances.
QImage renderSvg(const QByteArray& bytes)
{
    QSvgRenderer renderer(bytes);
    const QSize size = renderer.viewBox().size();
    QImage image(size, QImage::Format_ARGB32);
    // Starting from transparent means that a white pixel in the result was painted by the file and
    // is not the image's own ground.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Ends the painting before the image is returned, since the return value may be built while
    // the painter still exists.
    painter.end();
    return image;
}

// An unreadable file and an empty one both give an empty array, so callers test the size or the
// content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Compares channel by channel and ignores alpha. The tolerance is inclusive: with 6, a red of 250
// matches 244 but not 243.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels in `r` far from both the fill and the header: the glyphs of the title.
int inkPixels(const QImage& image, const QRect& r, const QColor& fill, const QColor& header)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // The rectangle may reach past the picture, where pixelColor has nothing to read.
            if (!image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            // Being far from both colours means that some channel differs by more than 40 from
            // each. The lightness bound then drops pale smoothing pixels: #606060 has lightness 96
            // and can count, #808080 has 128 and cannot.
            if (!near(c, fill, 40) && !near(c, header, 40) && c.lightness() < 110)
                ++n;
        }
    }
    return n;
}

// Sets ok only when the tool ended by itself within 30 seconds with exit code 0; a tool that could
// not be started fails at the wait. The standard output is returned either way, so a failing check
// can print it.
QString runTool(const QString& tool, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(tool, args);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// SVG and PDF export: declared size, view box and texts, the drawing read back, the light theme on
// white whatever is on screen, nothing of selection or editing in the file, one A2 page, and failures
// that leave an existing file whole and say so.
class ExportTest : public QObject {
    Q_OBJECT

private:
    // Made anew by init and destroyed by cleanup, so no items carry over from test to test.
    std::unique_ptr<MainWindow> m_window;
    // Lives as long as the test object, so files written by one test are still there for the next.
    // A test that checks for a missing file needs a name that no other test writes.
    QTemporaryDir m_dir;

    ERScene* scene() const { return m_window->scene(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Two tables with an edge and a foreign key, a text item and a group.
    void buildDiagram()
    {
        scene()->createEntityAt(QPointF(0, 0));
        scene()->createEntityAt(QPointF(500, 200));
        scene()->createTextAt(QPointF(50, 400));
        scene()->createGroupAt(QPointF(400, 450));
        const QList<EntityItem*> e = entities();
        // entities() is sorted by x, so the edge joins the left table to the right one. A failing
        // check here leaves just this helper; the calling test runs on, already marked as failed.
        QVERIFY(scene()->createEdge(e.at(0), e.at(1), true));
        scene()->clearSelection();
        // Let the items' own zero-delay follow-ups (row styling, routes) settle, as on screen.
        tessvar_test::flushEvents();
    }

    // Sorting from left to right makes the indexes meaningful whatever order the scene lists its
    // items in. The tests place their tables at different x positions, so there are no ties.
    QList<EntityItem*> entities() const
    {
        QList<EntityItem*> all = entitiesOf(scene());
        std::sort(all.begin(), all.end(), [](EntityItem* a, EntityItem* b) { return a->x() < b->x(); });
        return all;
    }

    // Recomputes the area an export should cover, independently of the exporter. An empty scene
    // gives 160 x 160 here, not the 800 x 600 that emptySvg expects, so this serves scenes with
    // items.
    QRectF sourceRect() const
    {
        QRectF r;
        const QList<QGraphicsItem*> all = scene()->items();
        for (QGraphicsItem* item : all) {
            // The type of the outermost parent decides, so parts of a table count along with it,
            // while a top-level item of any other type is left out.
            const int t = item->topLevelItem()->type();
            if (t == EntityItem::Type || t == EdgeItem::Type || t == TextItem::Type || t == GroupItem::Type)
                r |= item->sceneBoundingRect();
        }
        return r.adjusted(-80, -80, 80, 80);
    }

    // An empty result stands for a failed export; the reason goes out as a warning so that it
    // appears beside the check that fails next.
    QByteArray exportSvg(const QString& name)
    {
        QString error;
        const bool ok = exportSceneToSvg(scene(), path(name), &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok ? readAll(path(name)) : QByteArray();
    }

private slots:
    void initTestCase()
    {
        prepareApplication();
        QVERIFY(m_dir.isValid());
    }

    // The theme outlives the window in ThemeManager, so a dark row of an earlier test would colour
    // this window too. Toggling through the window brings the light theme back before a test
    // begins.
    void init()
    {
        m_window = std::make_unique<MainWindow>();
        if (ThemeManager::instance().kind() != ThemeKind::Light)
            MainWindowBTestAccess::toggleTheme(*m_window);
    }

    void cleanup()
    {
        // The answers installed by the command tests refer to local variables of those tests,
        // which are gone by now, so they must not stay installed.
        setFileDialogAnswerForTesting(nullptr);
        m_window.reset();
        flushDeletes();
    }

    // Both exporters have to refuse a missing scene by returning false, and the SVG one must do so
    // before it creates a file.
    void nullScene()
    {
        QString error;
        QVERIFY(!exportSceneToSvg(nullptr, path("null.svg"), &error));
        QVERIFY(!exportSceneToPdf(nullptr, path("null.pdf"), &error));
        QVERIFY(!QFile::exists(path("null.svg")));
    }

    // Items spanning 1000 x 600 give a 1160 x 760 drawing with the same view box.
    void svgSizeAndViewBox()
    {
        scene()->createGroupAt(QPointF(0, 0));
        // items() lists the topmost item first. The cast itself checks nothing, so the type test
        // follows at once.
        auto* group = static_cast<GroupItem*>(scene()->items().first());
        QVERIFY(group->type() == GroupItem::Type);
        group->setGeometry(QRectF(0, 0, 1000, 600));
        const QRectF br = group->sceneBoundingRect();
        // The bounding rectangle is larger than the geometry by what is drawn around it, so the
        // second call takes the excess off. If it measured 1002 x 602, the geometry becomes 998 x
        // 598 and the bounds come out at 1000 x 600.
        group->setGeometry(QRectF(0, 0, 1000 - (br.width() - 1000), 600 - (br.height() - 600)));
        QCOMPARE(group->sceneBoundingRect().size(), QSizeF(1000, 600));

        const SvgHeader h = readSvgHeader(exportSvg("size.svg"));
        // A margin of 80 on both sides gives 1000 + 160 = 1160 and 600 + 160 = 760. Rounding
        // absorbs what the conversion to millimetres and back loses.
        QCOMPARE(qRound(unitsFromMm(h.width)), 1160);
        QCOMPARE(qRound(unitsFromMm(h.height)), 760);
        QCOMPARE(h.viewBox, QStringLiteral("0 0 1160 760"));
        QCOMPARE(h.title, QStringLiteral("ER Diagram"));
        QCOMPARE(h.desc, QStringLiteral("Exported ER Diagram"));
    }

    // Without items there are no bounds to derive a size from; the expected result is a plain
    // white 800 x 600 drawing, checked in the centre and near a corner.
    void emptySvg()
    {
        const QByteArray bytes = exportSvg("empty.svg");
        const SvgHeader h = readSvgHeader(bytes);
        QCOMPARE(qRound(unitsFromMm(h.width)), 800);
        QCOMPARE(qRound(unitsFromMm(h.height)), 600);
        QCOMPARE(h.viewBox, QStringLiteral("0 0 800 600"));
        const QImage image = renderSvg(bytes);
        QCOMPARE(image.pixelColor(400, 300), QColor(Qt::white));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }

    void themes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("from light") << false;
        QTest::newRow("from dark") << true;
    }

    // White ground, boxes in light colours where they stand, glyphs in each title (drawn as paths);
    // the same file from the dark theme, which is back on screen afterwards.
    void themes()
    {
        QFETCH(bool, dark);
        buildDiagram();
        // Written in the light theme before the toggle, as the picture that the later export has
        // to match.
        const QByteArray reference = exportSvg("reference.svg");
        if (dark)
            MainWindowBTestAccess::toggleTheme(*m_window);
        // Taken after the toggle, so these are the colours on screen that the export has to leave
        // in force.
        const QPalette palette = QApplication::palette();
        const ThemeColors screenColors = ThemeManager::instance().colors();
        // The grid is certainly on when the export starts, so finding it on afterwards shows that
        // it was put back.
        scene()->setShowGrid(true);

        const QByteArray bytes = exportSvg("themes.svg");
        QCOMPARE(ThemeManager::instance().kind(), dark ? ThemeKind::Dark : ThemeKind::Light);
        QVERIFY(ThemeManager::instance().colors() == screenColors);
        QCOMPARE(QApplication::palette(), palette);
        QVERIFY(scene()->showGrid());
        QVERIFY(!scene()->useCustomBackground());

        const QImage image = renderSvg(bytes);
        // Compared as pixels, so a difference in the file's text that does not show is allowed
        // here.
        QCOMPARE(image, renderSvg(reference));
        const QRectF source = sourceRect();
        QCOMPARE(image.size(), source.size().toSize());
        QCOMPARE(image.pixelColor(3, 3), QColor(Qt::white));
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));

        const ThemeColors light = ThemeManager::lightColors();
        for (EntityItem* e : entities()) {
            // The top left corner of the source area becomes pixel (0, 0). The leftmost item's
            // bounds therefore start at x = 80, the width of the margin.
            const QRect box = e->sceneBoundingRect().translated(-source.topLeft()).toAlignedRect();
            // Inside the box, below the title row: the light fill, never a dark-theme colour.
            const QPoint inside(box.left() + 6, box.bottom() - 6);
            const QColor c = image.pixelColor(inside);
            QVERIFY2(near(c, light.itemFill, 12) || near(c, light.itemHeader, 12), qPrintable(c.name()));
            // A strip 22 pixels high in the title row, kept 4 pixels clear of the sides so that
            // the box's border is not taken for glyphs.
            const QRect title(box.left() + 4, box.top() + 2, box.width() - 8, 22);
            // The bound of 15 dark pixels tells a drawn title from an empty row; it does not judge
            // the lettering.
            QVERIFY2(inkPixels(image, title, light.itemFill, light.itemHeader) > 15, qPrintable(e->title()));
        }
    }

    // With everything selected and a relationship source chosen, the file is the one of nothing
    // selected; afterwards the selection, the band and the handles are as they were.
    void selectionLeavesNoTrace()
    {
        buildDiagram();
        // A selection round first: what selecting leaves behind for good (row styling, say) is not
        // the export's business, only what is shown while items are selected.
        const QList<QGraphicsItem*> items = scene()->items();
        for (QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type || item->type() == EdgeItem::Type)
                item->setSelected(true);
        }
        // The reactions to selecting have to run before the selection is cleared, or the two would
        // cancel out and leave no lasting effect to include in the plain file.
        tessvar_test::flushEvents();
        scene()->clearSelection();
        tessvar_test::flushEvents();
        const QByteArray plain = exportSvg("plain.svg");

        // Enters relationship mode, picks the right table as source with a click and moves the
        // mouse, which brings up the rubber band. The signals are emitted directly in scene
        // coordinates, so no mapping through the viewport is involved.
        m_window->form()->actionAdd_Relationship->trigger();
        const QList<EntityItem*> e = entities();
        emit m_window->form()->view->sceneClicked(e.at(1)->sceneBoundingRect().center(), Qt::LeftButton);
        // The point lies far to the left of where the items were placed, so a band counted in the
        // export would also change the size of the drawing.
        emit m_window->form()->view->sceneMouseMoved(QPointF(-400, 900));
        QGraphicsPathItem* band = MainWindowBTestAccess::rubberBand(*m_window);
        QVERIFY(band);
        const QList<QGraphicsItem*> all = scene()->items();
        for (QGraphicsItem* item : all) {
            const int t = item->type();
            if (t == EntityItem::Type || t == EdgeItem::Type || t == TextItem::Type || t == GroupItem::Type)
                item->setSelected(true);
        }
        // What the screen shows: glow, selected edge pen, shown slot handles, highlighted rows.
        tessvar_test::flushEvents();
        const QList<QGraphicsItem*> selected = scene()->selectedItems();
        // Two tables, one edge, one text item and one group.
        QCOMPARE(selected.size(), 5);
        // Recorded in the order of items() and compared position by position below, so a changed
        // stacking order could fail the test as well.
        QList<qreal> slotOpacity;
        QList<bool> slotVisible;
        int glowing = 0;
        for (QGraphicsItem* item : all) {
            if (item->type() == SlotItem::Type) {
                slotOpacity << item->opacity();
                slotVisible << item->isVisible();
            }
            glowing += item->graphicsEffect() ? 1 : 0;
        }
        QVERIFY(glowing > 0);

        const QByteArray busy = exportSvg("busy.svg");
        // The pixels come first because a visible trace is the plainer failure. The comparison of
        // bytes after it is stricter and also catches differences that do not show.
        QCOMPARE(renderSvg(busy), renderSvg(plain));
        QCOMPARE(busy, plain);

        QCOMPARE(scene()->selectedItems().size(), 5);
        for (QGraphicsItem* item : selected)
            QVERIFY(item->isSelected());
        QVERIFY(band->isVisible());
        // Visibility alone would not reveal a band that had been taken out of the scene.
        QCOMPARE(band->scene(), scene());
        QList<qreal> slotOpacityAfter;
        QList<bool> slotVisibleAfter;
        int glowingAfter = 0;
        for (QGraphicsItem* item : scene()->items()) {
            if (item->type() == SlotItem::Type) {
                slotOpacityAfter << item->opacity();
                slotVisibleAfter << item->isVisible();
            }
            // This time an effect has to be enabled to count. One that was switched off for the
            // export and left off would otherwise pass unnoticed.
            glowingAfter += item->graphicsEffect() && item->graphicsEffect()->isEnabled() ? 1 : 0;
        }
        QCOMPARE(slotVisibleAfter, slotVisible);
        QCOMPARE(slotOpacityAfter, slotOpacity);
        QCOMPARE(glowingAfter, glowing);
        // Follow-ups queued during the export run here; they must not undo the selection either.
        tessvar_test::flushEvents();
        QCOMPARE(scene()->selectedItems().size(), 5);
    }

    // A scene's own background colour and switch come back, and so does the grid.
    void backgroundPutBack()
    {
        buildDiagram();
        // The colour is clearly not white, so a corner pixel would give it away in the file. The
        // grid is off this time, unlike in themes, so putting back has to mean the old value and
        // not simply on.
        scene()->setUseCustomBackground(true);
        scene()->setCustomBackgroundColor(QColor("#336699"));
        scene()->setShowGrid(false);
        const QImage image = renderSvg(exportSvg("bg.svg"));
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(scene()->useCustomBackground());
        QCOMPARE(scene()->customBackgroundColor(), QColor("#336699"));
        QVERIFY(!scene()->showGrid());
    }

    // The shape also names the output files. Square and empty diagrams expect portrait, so the
    // page turns for a diagram that is wider than tall and a tie stays upright.
    void pdfPages_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("orientation");
        QTest::newRow("wide") << "wide" << "landscape";
        QTest::newRow("square") << "square" << "portrait";
        QTest::newRow("empty") << "empty" << "portrait";
    }

    // One A2 page, turned by the diagram's shape; the boxes on white; no title as text.
    void pdfPages()
    {
        QFETCH(QString, shape);
        QFETCH(QString, orientation);
        // Looking for pdfinfo stands in for all three tools, which come in one package. Their
        // absence skips the test on a developer's machine but fails it where CI is set, so the
        // check cannot drop out there unnoticed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("poppler-utils is missing");
            QSKIP("poppler-utils (pdfinfo, pdftoppm, pdftotext) is not installed");
        }
        if (shape == QLatin1String("wide")) {
            buildDiagram();
            // A third table this far to the right makes the diagram clearly wider than tall.
            scene()->createEntityAt(QPointF(1800, 0));
        } else if (shape == QLatin1String("square")) {
            scene()->createGroupAt(QPointF(0, 0));
            auto* group = static_cast<GroupItem*>(scene()->items().first());
            group->setGeometry(QRectF(0, 0, 700, 700));
            const QRectF br = group->sceneBoundingRect();
            // The bounds may exceed the geometry by different amounts in width and height. If 700
            // x 700 measured 702 x 710, the height becomes 692 and the bounds are 702 x 702, an
            // exact square.
            group->setGeometry(QRectF(0, 0, 700, 700 - (br.height() - br.width())));
        }
        const QString file = path(shape + QStringLiteral(".pdf"));
        QString error;
        QVERIFY2(exportSceneToPdf(scene(), file, &error), qPrintable(error));

        bool ok = false;
        const QString info = runTool(QStringLiteral("pdfinfo"), {file}, &ok);
        QVERIFY2(ok, qPrintable(info));
        // The line break after the 1 keeps a count such as 10 from matching.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QVERIFY2(info.contains(QStringLiteral("(A2)")), qPrintable(info));
        // Captures width and height in points; an upright A2 page is about 1190.55 x 1683.78, so a
        // larger first number means landscape.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        QVERIFY(size.hasMatch());
        const bool landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
        QCOMPARE(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"), orientation);

        const QString prefix = path(shape + QStringLiteral("-page"));
        // At 12 dots per inch an A2 page is only about 198 x 281 pixels, few enough to look at
        // each one. With -singlefile the picture is named after the prefix alone, without a page
        // number.
        runTool(QStringLiteral("pdftoppm"), {"-r", "12", "-png", "-singlefile", file, prefix}, &ok);
        QVERIFY(ok);
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        QCOMPARE(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white));
        // Counts pixels a good deal darker than white. The limit of 200 lets thin lines count that
        // the low resolution has blurred to grey; an empty diagram must show none.
        int dark = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x)
                dark += page.pixelColor(x, y).lightness() < 200 ? 1 : 0;
        }
        if (shape == QLatin1String("empty"))
            QCOMPARE(dark, 0);
        else
            QVERIFY(dark > 20);

        // The dash sends the text to standard output. Titles drawn as outlines yield no text; the
        // loop names a title that slipped through, and the last check demands that nothing at all
        // is found.
        const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, &ok);
        QVERIFY(ok);
        for (EntityItem* e : entities())
            QVERIFY2(!text.contains(e->title()), qPrintable(text));
        QVERIFY(text.trimmed().isEmpty());
    }

    // Also feeds failedCommand and shortWriteKeepsFile through small forwarding slots, because Qt
    // Test finds a test's rows by the test's name with _data added.
    void commands_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("svg") << "SVG";
        QTest::newRow("pdf") << "PDF";
    }

    // The command writes the file behind the overlay and logs its success line.
    void commands()
    {
        QFETCH(QString, format);
        buildDiagram();
        const QString file = path(QStringLiteral("command.") + format.toLower());
        QString caption;
        QString filter;
        setFileDialogAnswerForTesting([&](const FileDialogRequest& r) {
            caption = r.caption;
            filter = r.filter;
            return file;
        });
        MessageLog log;
        ModalAnswerer answers;
        QAction* action = format == QLatin1String("SVG") ? m_window->form()->actionExport_to_SVG
                                                         : m_window->form()->actionExport_to_PDF;
        // The dialog is answered inside this call, so the overlay is already up when it returns
        // and the second trigger meets it.
        action->trigger();
        QVERIFY(m_window->spinner()->isActive());
        action->trigger(); // dropped while the overlay is up
        // The file and the log entry are checked after the overlay has gone, because the export
        // may still be running until then.
        QVERIFY(waitUntil([&] { return !m_window->spinner()->isActive(); }));
        QCOMPARE(caption, QStringLiteral("Export Diagram to ") + format);
        QCOMPARE(filter, format + QStringLiteral(" Files (*.") + format.toLower() + QStringLiteral(")"));
        // A low bound that shows real content was written; what the content looks like is checked
        // by the tests above.
        QVERIFY(readAll(file).size() > 100);
        QVERIFY(log.contains(QStringLiteral("Diagram exported to ") + format + QStringLiteral(" successfully")));
        QVERIFY(answers.unexpected().isEmpty());
    }

    // A target inside a plain file: the command shows its warning with the reason and logs no success.
    void failedCommand()
    {
        QFETCH(QString, format);
        buildDiagram();
        // A path that uses a plain file as a folder cannot be opened by any user, so the failure
        // does not depend on permissions.
        QFile plain(path("plain-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("x");
        plain.close();
        const QString file = path("plain-file/out.") + format.toLower();
        setFileDialogAnswerForTesting([&](const FileDialogRequest&) { return file; });
        MessageLog log;
        ModalAnswerer answers;
        // Arranged before the trigger, since the warning has to be answered while the test is
        // waiting.
        answers.acknowledgeMessage();
        (format == QLatin1String("SVG") ? m_window->form()->actionExport_to_SVG : m_window->form()->actionExport_to_PDF)
            ->trigger();
        // Waits for both ends of the command: the warning has been answered and the overlay is
        // gone.
        QVERIFY(waitUntil([&] { return answers.pending() == 0 && !m_window->spinner()->isActive(); }));
        QCOMPARE(answers.messages().size(), 1);
        QVERIFY2(answers.messages().first().startsWith(QStringLiteral("Export to ") + format + QStringLiteral(" | Could not")),
                 qPrintable(answers.messages().first()));
        QVERIFY(!log.contains(QStringLiteral("successfully")));
        QVERIFY(!QFile::exists(file));
        // A failed export has to restore the theme and the grid just as a successful one does.
        QCOMPARE(ThemeManager::instance().kind(), ThemeKind::Light);
        QVERIFY(scene()->showGrid());
    }
    void failedCommand_data() { commands_data(); }

    // A write that fails part-way over an existing file leaves that file whole, and all is put back.
    void shortWriteKeepsFile()
    {
        QFETCH(QString, format);
        buildDiagram();
        const QList<EntityItem*> e = entities();
        e.at(0)->setSelected(true);
        const QString file = path(QStringLiteral("keep.") + format.toLower());
        {
            // The block closes the file, so its content is on disk before the export tries to
            // replace it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("KEEP ME");
        }
        bool ok = true;
        QString error;
        {
            // Either export is longer than 512 bytes, so writing fails on the way with the system
            // error whose text is "File too large". The block ends the limit before the checks
            // read the file.
            tessvar_test::FileSizeLimit limit(512);
            ok = format == QLatin1String("SVG") ? exportSceneToSvg(scene(), file, &error)
                                                : exportSceneToPdf(scene(), file, &error);
        }
        QVERIFY(!ok);
        QVERIFY(error.startsWith(QStringLiteral("Could not write the ") + format + QStringLiteral(" file.")));
        // The system's own reason, not Qt's "Unknown error".
        QVERIFY2(error.endsWith(QLatin1String(": File too large")), qPrintable(error));
        // The old content has to survive byte for byte; a target truncated or half written fails
        // here.
        QCOMPARE(readAll(file), QByteArray("KEEP ME"));
        QVERIFY(e.at(0)->isSelected());
        QVERIFY(scene()->showGrid());
        QVERIFY(!scene()->useCustomBackground());
    }
    void shortWriteKeepsFile_data() { commands_data(); }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
TESSVAR_TEST(ExportTest)
#include "ExportTest.moc"
