/*
 * Checks TextItem from creation to painting: its default style and size rules, reading and writing
 * JSON, editing in place, resizing by handles, hover cursors and the context menu. The current
 * theme lives in the ThemeManager singleton and outlasts a single test, so it is set to light
 * before every test and row, and the theme found at the start is put back at the end. Tests of
 * plain properties use an item on the stack, while those that need events or focus put a heap item
 * into an ERScene, which then owns it. Table tests take their rows from the slot of the same name
 * ending in _data.
 */
#include "TestRegistry.h"
#include "TextItemTestSupport.h"

#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/style/ThemeManager.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace textgroup_test;

class TextItemTest : public QObject {
    Q_OBJECT

    ThemeKind savedKind_ = ThemeKind::Light;

private slots:
    // Qt Test calls initTestCase() once before the first test, so this stores the theme before
    // init() overwrites it.
    void initTestCase() { savedKind_ = ThemeManager::instance().kind(); }
    // Runs before each test function and each data row. Tests that switch to the dark theme need
    // not switch back, and the others may rely on the light colour being the effective one.
    void init() { ThemeManager::instance().setTheme(ThemeKind::Light); }
    void cleanupTestCase() { ThemeManager::instance().setTheme(savedKind_); }

    void newItemStartsWithTheDefaultStyle()
    {
        TextItem item(QStringLiteral("Text"));
        // 65640 is QGraphicsItem::UserType (65536) + 104. qgraphicsitem_cast compares this number,
        // so it must stay unique among the item classes.
        QCOMPARE(item.type(), 65640);
        // 36 characters without a leading brace fit the plain form of a UUID: 32 hex digits and 4
        // hyphens. The braced form would have 38.
        QCOMPARE(item.id().size(), 36);
        QVERIFY(!item.id().startsWith(QLatin1Char('{')));
        QCOMPARE(item.font().family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(item.font().pointSizeF(), 12.0);
        // Here and in readingFont() a weight up to Medium counts as not bold, so a default font of
        // Medium weight passes too.
        QVERIFY(item.font().weight() <= QFont::Medium);
        QCOMPARE(item.colorLight(), QColor(0, 0, 0));
        QCOMPARE(item.colorDark(), QColor(0xe6, 0xe6, 0xe6));
        QCOMPARE(item.size(), item.naturalSize());
        QCOMPARE(item.zValue(), 1000.0);
        // 0x803 is ItemIsMovable (0x1) + ItemIsSelectable (0x2) + ItemSendsGeometryChanges
        // (0x800). The comparison is exact, so an additional flag fails as well.
        QCOMPARE(int(item.flags()), 0x803);
        QVERIFY(item.acceptHoverEvents());
        // A second item with the same text must get another id, so the id cannot be derived from
        // the content.
        QVERIFY(TextItem(QStringLiteral("Text")).id() != item.id());
    }

    void naturalSizeOfEmptyTextIsThatOfText()
    {
        TextItem item(QStringLiteral("Text"));
        const QFontMetricsF fm(item.font());
        // The natural width is the text's advance plus 8, which leaves 4 on either side, but at
        // least 24; the height is the font's line height plus 6.
        const QSizeF expected(qMax(fm.horizontalAdvance(QStringLiteral("Text")) + 8, 24.0), fm.height() + 6);
        QCOMPARE(item.naturalSize(), expected);
        // An empty text is measured as if it were "Text", so the box keeps a usable size. The
        // braces matter: with QString() in their place the line would declare a function.
        TextItem empty(QString{});
        QCOMPARE(empty.naturalSize(), expected);
        QCOMPARE(empty.size(), expected);
    }

    // Each dimension of the box is raised to the natural size when it is too small and otherwise
    // left alone. A box that has grown, by text or by hand, therefore survives a shorter text.
    void setTextGrowsButNeverShrinks()
    {
        TextItem item(QStringLiteral("A fairly long text"));
        const QSizeF start = item.size();
        item.setText(QStringLiteral("A"));
        QCOMPARE(item.text(), QStringLiteral("A"));
        QCOMPARE(item.size(), start);

        item.setText(QStringLiteral("A fairly long text, and then some more of it"));
        QCOMPARE(item.size().width(), item.naturalSize().width());
        QVERIFY(item.size().width() > start.width());
        // The font is unchanged and the text has one line, so only the width grows.
        QCOMPARE(item.size().height(), start.height());
    }

    // setFont() follows the same rule as setText(): at 8 points the text needs less room and the
    // box stays, at 24 points both dimensions grow to exactly the natural size.
    void setFontGrowsOnlyAsFarAsNeeded()
    {
        TextItem item(QStringLiteral("Header"));
        const QSizeF start = item.size();
        QFont small = item.font();
        small.setPointSizeF(8);
        item.setFont(small);
        QCOMPARE(item.font().pointSizeF(), 8.0);
        QCOMPARE(item.size(), start);

        QFont large = item.font();
        large.setPointSizeF(24);
        item.setFont(large);
        QCOMPARE(item.size(), item.naturalSize());
        QVERIFY(item.size().width() > start.width());
        QVERIFY(item.size().height() > start.height());
    }

    void setColorsIgnoresInvalidColours()
    {
        TextItem item(QStringLiteral("Text"));
        // The two colours are handled separately: the invalid light one leaves the default black
        // in place, while the valid dark one is still applied.
        item.setColors(QColor(), QColor(QStringLiteral("#123456")));
        QCOMPARE(item.colorLight(), QColor(0, 0, 0));
        QCOMPARE(item.colorDark(), QColor(QStringLiteral("#123456")));
    }

    // The item belongs to no scene and is not told of the switch here, yet the next call already
    // returns the dark colour.
    void effectiveColorFollowsTheTheme()
    {
        TextItem item(QStringLiteral("Text"));
        item.setColors(QColor(Qt::red), QColor(Qt::green));
        QCOMPARE(item.effectiveColor(), QColor(Qt::red));
        ThemeManager::instance().setTheme(ThemeKind::Dark);
        QCOMPARE(item.effectiveColor(), QColor(Qt::green));
    }

    void newItemIsWrittenWithTheDocumentedKeys()
    {
        TextItem item(QStringLiteral("Text"));
        item.setPos(12.5, -4);
        const QJsonObject json = item.toJson();
        QStringList keys = json.keys();
        keys.sort();
        // The comparison covers the full set of 14 keys, so a key that is added, renamed or left
        // out when it holds a default value fails here. Sorting both lists makes their order
        // irrelevant.
        QStringList expected{"bold",   "colorDark", "colorLight", "fontFamily", "fontSize", "height", "id",
                             "italic", "kind",      "text",       "underline",  "width",    "x",      "y"};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(json.value("kind").toString(), QStringLiteral("text-item"));
        QCOMPARE(json.value("id").toString(), item.id());
        QCOMPARE(json.value("x").toDouble(), 12.5);
        QCOMPARE(json.value("y").toDouble(), -4.0);
        // Colours are written as #AARRGGBB with the alpha part first, even when they are opaque:
        // black becomes #ff000000.
        QCOMPARE(json.value("colorLight").toString(), QStringLiteral("#ff000000"));
        QCOMPARE(json.value("colorDark").toString(), QStringLiteral("#ffe6e6e6"));
        QCOMPARE(json.value("fontSize").toDouble(), 12.0);
        QCOMPARE(json.value("bold").toBool(), false);
    }

    void jsonWrittenReadAndWrittenAgainIsIdentical_data()
    {
        QTest::addColumn<QByteArray>("source");
        // The sources use single quotes, which JSON does not allow, so they have to go through the
        // parse() helper.
        QTest::newRow("new item") << QByteArray("{'kind':'text-item'}");
        // The height of 10 is less than the text needs. It must come through unchanged, so reading
        // may not enlarge a stored box to the natural size.
        QTest::newRow("styled, box smaller than its text")
            << QByteArray("{'kind':'text-item','id':'abc','x':-20.25,'y':300,'width':90,'height':10, "
                          "'text':'  two words  ','fontFamily':'JetBrains Mono','fontSize':10.5,'bold':true, "
                          "'italic':true,'underline':true,'colorLight':'#80102030','colorDark':'#ffa0b0c0'}");
        QTest::newRow("legacy colour") << QByteArray("{'id':'legacy','text':'Old','color':'#336699'}");
    }

    void jsonWrittenReadAndWrittenAgainIsIdentical()
    {
        QFETCH(QByteArray, source);
        TextItem first(QStringLiteral("Text"));
        // The first reading normalises the source: missing keys are filled in and a legacy colour
        // becomes the two new keys. That is why the second output is compared with the first one
        // and not with the source.
        first.fromJson(parse(source));
        const QJsonObject written = first.toJson();

        TextItem second(QStringLiteral("Text"));
        second.fromJson(written);
        QCOMPARE(second.toJson(), written);
        // Comparing the serialised bytes as well catches differences in how values are printed.
        QCOMPARE(QJsonDocument(second.toJson()).toJson(), QJsonDocument(written).toJson());
    }

    // The rules for the two colour keys and the older single key "color". The old key sets both
    // colours, and a value that cannot be read leaves the current colour, which on a new item is
    // black for light and #e6e6e6 for dark.
    void readingColours_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");

        const QColor black(0, 0, 0);
        const QColor lightGray(0xe6, 0xe6, 0xe6);
        QTest::newRow("legacy colour sets both")
            << QByteArray("{'color':'#112233'}") << QColor("#112233") << QColor("#112233");
        QTest::newRow("legacy colour name")
            << QByteArray("{'color':'red'}") << QColor(Qt::red) << QColor(Qt::red);
        QTest::newRow("unreadable legacy colour keeps both")
            << QByteArray("{'color':'#zz'}") << black << lightGray;
        // One new key is enough to switch the legacy key off: light stays black and does not
        // become #112233.
        QTest::newRow("colorDark alone: light kept, legacy ignored")
            << QByteArray("{'colorDark':'#445566','color':'#112233'}") << black << QColor("#445566");
        QTest::newRow("unparsable new key keeps that colour")
            << QByteArray("{'colorLight':'nonsense','colorDark':'#445566'}") << black << QColor("#445566");
        QTest::newRow("non-string new key keeps that colour")
            << QByteArray("{'colorLight':5,'colorDark':'#ff445566'}") << black << QColor("#445566");
        // The strings put alpha first, QColor::fromRgb() takes it last: '#80112233' is red 0x11,
        // green 0x22, blue 0x33 and alpha 0x80.
        QTest::newRow("alpha kept") << QByteArray("{'colorLight':'#80112233','colorDark':'#10445566'}")
                                    << QColor::fromRgb(0x11, 0x22, 0x33, 0x80)
                                    << QColor::fromRgb(0x44, 0x55, 0x66, 0x10);
        QTest::newRow("upper-case rgb from other writers")
            << QByteArray("{'colorLight':'#AABBCC'}") << QColor("#aabbcc") << lightGray;
    }

    void readingColours()
    {
        QFETCH(QByteArray, source);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        TextItem item(QStringLiteral("Text"));
        item.fromJson(parse(source));
        QCOMPARE(item.colorLight(), light);
        QCOMPARE(item.colorDark(), dark);
    }

    // A numeric size is taken with its fraction and kept between 1 and 1000 points, but zero or
    // less gives 12. Without a number the item's current size is rounded to a whole point. The
    // flags do not keep their current value: whatever is not a JSON true turns them off.
    void readingFont_data()
    {
        QTest::addColumn<qreal>("startSize");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");

        QTest::newRow("fractional size")
            << 12.0 << QByteArray("{'fontSize':10.5}") << 10.5 << false << false << false;
        QTest::newRow("no size on a new item") << 12.0 << QByteArray("{}") << 12.0 << false << false << false;
        // A missing size does not leave the font alone: the current 10.5 becomes 11.
        QTest::newRow("no size rounds the current one half away from zero")
            << 10.5 << QByteArray("{}") << 11.0 << false << false << false;
        // The string '14' is not converted but treated like a missing size, so the current 9.25
        // rounds to 9.
        QTest::newRow("non-numeric size")
            << 9.25 << QByteArray("{'fontSize':'14'}") << 9.0 << false << false << false;
        // The start size is 9 here, so the expected 12 cannot come from the current font.
        QTest::newRow("zero size gives 12")
            << 9.0 << QByteArray("{'fontSize':0}") << 12.0 << false << false << false;
        QTest::newRow("negative size gives 12")
            << 9.0 << QByteArray("{'fontSize':-3}") << 12.0 << false << false << false;
        QTest::newRow("absurd size is capped")
            << 12.0 << QByteArray("{'fontSize':1e12}") << 1000.0 << false << false << false;
        // A tiny positive size is raised to the lower bound of 1, whereas zero and negative sizes
        // are replaced by 12.
        QTest::newRow("vanishing size is raised to one point")
            << 12.0 << QByteArray("{'fontSize':1e-300}") << 1.0 << false << false << false;
        QTest::newRow("half a point is raised to one point")
            << 12.0 << QByteArray("{'fontSize':0.5}") << 1.0 << false << false << false;
        QTest::newRow("bold, italic, underline")
            << 12.0 << QByteArray("{'bold':true,'italic':true,'underline':true}") << 12.0 << true << true
            << true;
        QTest::newRow("flags of another type read as false")
            << 12.0 << QByteArray("{'bold':'yes','italic':1,'underline':null}") << 12.0 << false << false
            << false;
    }

    void readingFont()
    {
        QFETCH(qreal, startSize);
        QFETCH(QByteArray, source);
        QFETCH(qreal, pointSize);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);

        TextItem item(QStringLiteral("Text"));
        QFont start = item.font();
        start.setPointSizeF(startSize);
        start.setBold(true); // not in the object: reading drops it
        item.setFont(start);
        item.fromJson(parse(source));
        QCOMPARE(item.font().family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(item.font().pointSizeF(), pointSize);
        QCOMPARE(item.font().weight() > QFont::Medium, bold);
        QCOMPARE(item.font().style() != QFont::StyleNormal, italic);
        QCOMPARE(item.font().underline(), underline);
        // The size must also be written as it was applied, so a capped or replaced value does not
        // return to the file.
        QCOMPARE(item.toJson().value("fontSize").toDouble(), pointSize);
    }

    // A stored box counts only if width and height are both numbers above zero. Otherwise both are
    // dropped and the item takes its natural size, even if one of them was usable.
    void readingSize_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QSizeF>("size"); // empty: the natural size after reading

        QTest::newRow("width only gives the natural size") << QByteArray("{'width':200}") << QSizeF();
        QTest::newRow("box smaller than the text is kept")
            << QByteArray("{'width':200,'height':10}") << QSizeF(200, 10);
        QTest::newRow("zero height") << QByteArray("{'width':200,'height':0}") << QSizeF();
        QTest::newRow("negative width") << QByteArray("{'width':-5,'height':30}") << QSizeF();
        QTest::newRow("numbers as strings") << QByteArray("{'width':'200','height':'30'}") << QSizeF();
        // The natural size has to be computed after the text and font have been read; with the old
        // ones the box would be too small for this text.
        QTest::newRow("natural size of the new text and font")
            << QByteArray("{'text':'a much longer text than Text','fontSize':20}") << QSizeF();
    }

    void readingSize()
    {
        QFETCH(QByteArray, source);
        QFETCH(QSizeF, size);
        TextItem item(QStringLiteral("Text"));
        // Starting from 500 x 300 separates the outcomes: an item that merely kept its old box
        // would not pass as one that fell back to its natural size.
        item.fromJson(parse("{'width':500,'height':300}"));
        QCOMPARE(item.size(), QSizeF(500, 300));
        item.fromJson(parse(source));
        // A default QSizeF is -1 x -1 and therefore counts as empty, which marks the rows that
        // expect the natural size.
        QCOMPARE(item.size(), size.isEmpty() ? item.naturalSize() : size);
    }

    // A key that is absent or of the wrong type leaves the id, position and text as they are. Each
    // key is judged alone, so y can change while x stays.
    void readingKeepsIdPositionAndTextWhenAbsent()
    {
        TextItem item(QStringLiteral("Text"));
        item.setPos(7, 8);
        const QString id = item.id();
        // 'far' is no number, 42 is no string and y is missing, so the position stays (7, 8) and
        // the text "Text".
        item.fromJson(parse("{'x':'far','text':42}"));
        QCOMPARE(item.id(), id);
        QCOMPARE(item.pos(), QPointF(7, 8));
        QCOMPARE(item.text(), QStringLiteral("Text"));
        item.fromJson(parse("{'id':17}"));
        QCOMPARE(item.id(), id);
        QCOMPARE(item.toJson().value("id").toString(), id);
        // An empty string is still a string: unlike a missing key it replaces the text. The x of 7
        // is kept from before.
        item.fromJson(parse("{'id':'stored','y':-2.5,'text':''}"));
        QCOMPARE(item.id(), QStringLiteral("stored"));
        QCOMPARE(item.pos(), QPointF(7, -2.5));
        QCOMPARE(item.text(), QString());
        QCOMPARE(item.zValue(), 1000.0);
    }

    // Input that is empty or only blanks leaves the item with "Text". Blanks around a word are
    // kept, so trimming may serve to test for emptiness but not to change what is stored.
    void editing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("Text");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Text");
        QTest::newRow("surrounding blanks kept") << QStringLiteral("  word  ") << QStringLiteral("  word  ");
        QTest::newRow("longer text") << QStringLiteral("a text much longer than the box")
                                     << QStringLiteral("a text much longer than the box");
    }

    void editing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        ERScene scene;
        // An item reports focus only in an active scene, so the hasFocus() check further down
        // depends on this call.
        activate(&scene);
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        const QSizeF start = item->size();

        item->startEditing();
        // QPointer becomes null when the editor is destroyed, which lets the end of the test check
        // that it is really gone.
        QPointer<SingleLineTextItem> editor = item->editor();
        QVERIFY(editor);
        QCOMPARE(editor->parentItem(), item);
        QVERIFY(editor->hasFocus());
        QCOMPARE(editor->toPlainText(), QStringLiteral("Text"));
        // The x of 4 matches the left margin that naturalSize() counts and the export test
        // measures.
        QCOMPARE(editor->pos(), QPointF(4, 2));
        // A second call while editing must not replace the editor, or text already typed would be
        // lost.
        item->startEditing(); // already open: nothing new
        QCOMPARE(item->editor(), editor.data());

        editor->setPlainText(typed);
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return closes the editor and commits the text. The key event goes to the editor, not to
        // the item.
        scene.sendEvent(editor, &returnKey);

        QVERIFY(!item->isEditing());
        QCOMPARE(item->text(), expected);
        // expandedTo() takes the larger value per dimension, so committing a text grows the box
        // but never shrinks it.
        QCOMPARE(item->size(), start.expandedTo(item->naturalSize()));
        // Objects released with deleteLater() wait for the event loop, which does not run inside
        // this test. The deletions are therefore flushed by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
    }

    // The editor is a child item that needs a scene for its focus; without one the request is
    // ignored.
    void editingNeedsAScene()
    {
        TextItem item(QStringLiteral("Text"));
        item.startEditing();
        QVERIFY(!item.isEditing());
    }

    void doubleClickStartsEditing()
    {
        ERScene scene;
        activate(&scene);
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        sendMouse(item, QEvent::GraphicsSceneMouseDoubleClick, QPointF(1, 1));
        QVERIFY(item->isEditing());
    }

    // An open editor must follow changes made while it is in use: both the theme's colour and a
    // new font on the item reach it at once.
    void themeSwitchRecoloursAnOpenEditor()
    {
        ERScene scene;
        activate(&scene);
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        item->startEditing();
        QCOMPARE(item->editor()->defaultTextColor(), QColor(0, 0, 0));
        ThemeManager::instance().setTheme(ThemeKind::Dark);
        QCOMPARE(item->editor()->defaultTextColor(), QColor(0xe6, 0xe6, 0xe6));
        QFont font = item->font();
        font.setPointSizeF(20);
        item->setFont(font);
        QCOMPARE(item->editor()->font().pointSizeF(), 20.0);
    }

    void deletingItemOrSceneWhileEditingIsSafe()
    {
        // A unique_ptr holds the scene so that it can be destroyed in the middle of the test.
        auto scene = std::make_unique<ERScene>();
        activate(scene.get());
        auto* first = new TextItem(QStringLiteral("Text"));
        auto* second = new TextItem(QStringLiteral("Text"));
        scene->addItem(first);
        scene->addItem(second);
        first->startEditing();
        QPointer<SingleLineTextItem> editor = first->editor();
        // Deleting the item takes it out of the scene and must take the open editor along, hence
        // the null check.
        delete first;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());

        second->startEditing();
        // The scene owns the second item and destroys it with its editor still open. There is
        // nothing left to compare: the test passes if neither this nor the flush of pending
        // deletions crashes.
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The smallest size a drag can reach is the item's natural size. The moves of 900 units go far
    // beyond the box so that this limit applies.
    void resizeByHandles_data()
    {
        QTest::addColumn<ResizeHandle>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QString>("expect"); // which edges stay: "grow", "keep-bottom-right", "keep-left"

        QTest::newRow("bottom-right grows") << ResizeHandle::BottomRight << QPointF(30, 20) << "grow";
        QTest::newRow("top-left far right and down")
            << ResizeHandle::TopLeft << QPointF(900, 900) << "keep-bottom-right";
        QTest::newRow("right far left") << ResizeHandle::Right << QPointF(-900, 0) << "keep-left";
    }

    void resizeByHandles()
    {
        QFETCH(ResizeHandle, handle);
        QFETCH(QPointF, delta);
        QFETCH(QString, expect);

        ERScene scene;
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        // The box spans x 100 to 400 and y 50 to 130; the expected rectangles below are built from
        // these edges.
        item->fromJson(parse("{'x':100,'y':50,'width':300,'height':80}"));
        // Handles react only on a selected item, see
        // pressOnHandleOfUnselectedItemStartsNoResize().
        item->setSelected(true);
        const QSizeF natural = item->naturalSize();
        const QPointF grip = item->mapToScene(resizeHandlePoint(QRectF(QPointF(), item->size()), handle));

        sendMouse(item, QEvent::GraphicsSceneMousePress, grip);
        // Movability is taken away for the length of the drag; otherwise the standard item
        // handling could move the item while it is being resized.
        QVERIFY(!(item->flags() & QGraphicsItem::ItemIsMovable));
        sendMouse(item, QEvent::GraphicsSceneMouseMove, grip + delta);
        QRectF rect(item->pos(), item->size());
        if (expect == "grow") {
            QCOMPARE(rect, QRectF(100, 50, 330, 100));
        } else if (expect == "keep-bottom-right") {
            // Right edge 400 and bottom edge 130 stay in place, so the position follows from the
            // natural size. This drag changes position and size together.
            QCOMPARE(rect, QRectF(400 - natural.width(), 130 - natural.height(), natural.width(),
                                  natural.height()));
        } else {
            // Only the width shrinks to its minimum; left edge, top edge and the height of 80 are
            // untouched.
            QCOMPARE(rect, QRectF(100, 50, natural.width(), 80));
        }
        sendMouse(item, QEvent::GraphicsSceneMouseRelease, grip + delta);
        // The release must give the flag back, or the item could not be moved again.
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
        QVERIFY(item->isSelected());

        // After the release a move is an ordinary one again: no further resize.
        const QSizeF after = item->size();
        sendMouse(item, QEvent::GraphicsSceneMouseMove, grip + delta + QPointF(40, 40));
        QCOMPARE(item->size(), after);
    }

    void pressOnHandleOfUnselectedItemStartsNoResize()
    {
        ERScene scene;
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        const QSizeF start = item->size();
        // The point is exactly the bottom-right handle, so only the missing selection can keep the
        // resize from starting.
        const QPointF corner = item->mapToScene(QPointF(start.width(), start.height()));
        sendMouse(item, QEvent::GraphicsSceneMousePress, corner);
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
        sendMouse(item, QEvent::GraphicsSceneMouseMove, corner + QPointF(50, 50));
        sendMouse(item, QEvent::GraphicsSceneMouseRelease, corner + QPointF(50, 50));
        QCOMPARE(item->size(), start);
    }

    void hoverCursor_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("cursor"); // -1: no cursor of its own

        // (1, -1) lies outside the box but within the 6 units around the corner, so the handle is
        // found there too.
        QTest::newRow("selected, top-left handle") << true << QPointF(1, -1) << int(Qt::SizeFDiagCursor);
        // The box is 24 high, which puts the left handle at y = 12.
        QTest::newRow("selected, left handle") << true << QPointF(0, 12) << int(Qt::SizeHorCursor);
        // With handles at x 0, 60 and 120, x = 15 is more than 6 units from the nearest one: a
        // selected item shows the arrow there.
        QTest::newRow("selected, inside") << true << QPointF(15, 10) << int(Qt::ArrowCursor);
        QTest::newRow("unselected, on a handle") << false << QPointF(1, -1) << -1;
    }

    void hoverCursor()
    {
        QFETCH(bool, selected);
        QFETCH(QPointF, pos);
        QFETCH(int, cursor);
        ERScene scene;
        auto* item = new TextItem(QStringLiteral("A text"));
        scene.addItem(item);
        item->fromJson(parse("{'width':120,'height':24}"));
        // A cursor is set beforehand so that the unselected row shows hovering removes it, not
        // merely that none was ever set.
        item->setCursor(Qt::CrossCursor);
        item->setSelected(selected);
        sendHover(item, pos);
        if (cursor < 0) {
            QVERIFY(!item->hasCursor());
        } else {
            QVERIFY(item->hasCursor());
            QCOMPARE(int(item->cursor().shape()), cursor);
        }
        QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
        scene.sendEvent(item, &leave);
        // Leaving gives up the item's own cursor in every row, whatever hovering had set.
        QVERIFY(!item->hasCursor());
    }

    // The bounding rectangle always includes a margin of 6 for the handles, so selecting the item
    // does not alter it. Only the shape, which decides what the mouse hits, grows: (-3, -3)
    // belongs to the item only while it is selected.
    void shapeGrowsWhenSelected()
    {
        ERScene scene;
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        const QSizeF size = item->size();
        QCOMPARE(item->boundingRect(), QRectF(-6, -6, size.width() + 12, size.height() + 12));
        QVERIFY(!item->shape().contains(QPointF(-3, -3)));
        item->setSelected(true);
        QVERIFY(item->shape().contains(QPointF(-3, -3)));
        QCOMPARE(item->boundingRect(), QRectF(-6, -6, size.width() + 12, size.height() + 12));
    }

    // The frame and handles appear only when the item is both selected and painted on screen; an
    // export leaves them out even if it is selected. The text colour follows the theme in both
    // cases.
    void painting_data()
    {
        QTest::addColumn<ThemeKind>("theme");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("selectionDrawn");

        QTest::newRow("light, screen") << ThemeKind::Light << false << true << false;
        QTest::newRow("light, screen, selected") << ThemeKind::Light << true << true << true;
        QTest::newRow("dark, screen") << ThemeKind::Dark << false << true << false;
        QTest::newRow("dark, screen, selected") << ThemeKind::Dark << true << true << true;
        QTest::newRow("light, export, selected") << ThemeKind::Light << true << false << false;
        QTest::newRow("dark, export") << ThemeKind::Dark << false << false << false;
    }

    void painting()
    {
        QFETCH(ThemeKind, theme);
        QFETCH(bool, selected);
        QFETCH(bool, onScreen);
        QFETCH(bool, selectionDrawn);

        ThemeManager::instance().setTheme(theme);
        TextItem item(QStringLiteral("Wide enough"));
        item.setColors(QColor(200, 0, 0), QColor(0, 200, 0));
        QFont font = item.font();
        font.setPointSizeF(28);
        item.setFont(font);

        // A mid-grey background differs from both text colours and from the white of the handles,
        // so the pixel counts are not distorted.
        const QColor background(128, 128, 128);
        const QImage image = paintItem(&item, selected, onScreen, background);
        const QColor textColour = theme == ThemeKind::Dark ? QColor(0, 200, 0) : QColor(200, 0, 0);
        const QColor otherColour = theme == ThemeKind::Dark ? QColor(200, 0, 0) : QColor(0, 200, 0);
        QVERIFY2(countPixels(image, textColour) > 30, "the text is drawn in the theme's colour");
        // The colour for the other theme must not appear at all, which rules out that the text is
        // drawn twice.
        QCOMPARE(countPixels(image, otherColour), 0);
        const QColor selection = ThemeManager::instance().colors().selection;
        QCOMPARE(countPixels(image, selection) > 0, selectionDrawn);
        // Handles are white squares; nothing else is white.
        QCOMPARE(countPixels(image, Qt::white, 0) > 0, selectionDrawn);
    }

    void exportDrawsTextAsGlyphPathsInTheBox()
    {
        TextItem item(QStringLiteral("MMMM"));
        item.fromJson(parse("{'x':0,'y':0,'width':200,'height':60,'fontSize':20}"));
        const QImage image = paintItem(&item, false, false);
        // Vertically centred in the text rectangle, left edge at x 4: image pixel = item coordinate + 7.
        int top = image.height(), bottom = -1, left = image.width();
        // Finds the extent of the dark pixels. If nothing was drawn, top stays at the image height
        // and bottom at -1, and the check after the loop fails.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                    left = qMin(left, x);
                }
        QVERIFY(bottom > top);
        // Expected is image column 11: the offset of 7 plus the margin of 4, with one pixel of
        // tolerance for the rendering.
        QVERIFY2(qAbs(left - 7 - 4) <= 1, qPrintable(QString::number(left)));
        // Half the box height of 60 is 30, so the middle of the glyphs should be near image row
        // 37.
        QVERIFY2(qAbs((top + bottom) / 2.0 - 7 - 30) <= 1.5,
                 qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
    }

    void nothingIsDrawnOfTheTextWhileEditing()
    {
        ERScene scene;
        activate(&scene);
        auto* item = new TextItem(QStringLiteral("Text"));
        // The invalid dark colour is ignored. Only the light one matters, as init() has set the
        // light theme.
        item->setColors(QColor(200, 0, 0), QColor());
        scene.addItem(item);
        // From here on the editor shows the text. If the item painted it as well, both would lie
        // on top of each other.
        item->startEditing();
        QCOMPARE(countPixels(paintItem(item, false, true), QColor(200, 0, 0)), 0);
        QCOMPARE(countPixels(paintItem(item, false, false), QColor(200, 0, 0)), 0);
        // Selected: the frame and the handles only.
        const QImage selected = paintItem(item, true, true);
        QCOMPARE(countPixels(selected, QColor(200, 0, 0)), 0);
        QVERIFY(countPixels(selected, ThemeManager::instance().colors().selection) > 0);
    }

    void contextMenuAsksTheSceneForTheStyleDialog()
    {
        ERScene scene;
        activate(&scene);
        auto* item = new TextItem(QStringLiteral("Text"));
        auto* other = new TextItem(QStringLiteral("Other"));
        scene.addItem(item);
        scene.addItem(other);
        // Another item is selected first, to show that the right click adds to the selection and
        // does not replace it.
        other->setSelected(true);
        // Both signals are watched: a single text item must ask for the text dialog and never for
        // the one for groups.
        QSignalSpy textSpy(&scene, &ERScene::textStyleDialogRequested);
        QSignalSpy groupSpy(&scene, &ERScene::groupStyleDialogRequested);

        // The answer has to be prepared before the event is sent, because the menu is opened and
        // answered during sendContextMenu().
        const auto shown = answerNextMenu(QStringLiteral("Colors and fonts\u2026"));
        sendContextMenu(item);
        QCOMPARE(shown->texts, QStringList{QStringLiteral("Colors and fonts\u2026")});
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(groupSpy.count(), 0);
        QVERIFY(item->isSelected());
        QVERIFY(other->isSelected());

        const auto dismissed = answerNextMenu(QString());
        sendContextMenu(item);
        QCOMPARE(dismissed->texts.size(), 1);
        // The menu did appear again, but no entry was chosen, so the count is still 1 from the
        // first round.
        QCOMPARE(textSpy.count(), 1);
    }

    // In a plain QGraphicsScene there is no ERScene to pass the request to. The menu is still
    // shown and the item still gets selected, but choosing the entry must simply have no effect.
    void contextMenuOutsideADiagramSceneDoesNothing()
    {
        QGraphicsScene scene;
        auto* item = new TextItem(QStringLiteral("Text"));
        scene.addItem(item);
        const auto shown = answerNextMenu(QStringLiteral("Colors and fonts\u2026"));
        sendContextMenu(item);
        QCOMPARE(shown->texts.size(), 1);
        QVERIFY(item->isSelected());
    }
};

TESSVAR_TEST(TextItemTest)
#include "TextItemTest.moc"
