/*
 * Exercises GroupItem, a titled frame in the diagram, through its JSON form, colours, title
 * editing, resizing, painting and context menu. JSON tests pass text through parse and readGroup
 * and compare the resulting accessors or the JSON written back. Interaction tests put the group
 * into an ERScene, send it synthetic mouse, hover or menu events and inspect the outcome, while
 * painting tests render it to an image and look for colours. The theme is held by one shared
 * ThemeManager, so each test starts from the light theme and the theme kind found at the start is
 * put back at the end.
 */
#include "TestRegistry.h"
#include "TextItemTestSupport.h"

#include "diagram/items/GroupItem.h"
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

namespace {

// What the scene's diagram reader builds before it reads an object into it.
std::unique_ptr<GroupItem> readGroup(const QJsonObject& json)
{
    // The title and size given here are what remains when the JSON lacks them, because fromJson
    // overlays an existing object. The expectations of 240 x 160 in the size tests depend on it.
    auto group = std::make_unique<GroupItem>(QStringLiteral("Group"), QSizeF(240, 160));
    group->fromJson(json);
    return group;
}

// Turns a colour name or hex text into a QColor. Eight-digit text has the alpha first, so
// "#5afafafa" is the grey fa with alpha 5a.
QColor argb(const char* name)
{
    return QColor::fromString(QLatin1String(name));
}

// The frame's left edge at item height 75 (between two handles), as drawn by paintItem. An antialiased
// 1.5-wide border covers two pixel columns by three quarters each, so compare with a wide tolerance.
bool leftEdgeShows(const QImage& image, const QColor& color, int tolerance)
{
    // The strip is one pixel high and 16 wide. With the image's offset of 7 it spans item x from
    // -7 up to 9, enough to hold the border on both sides of x = 0.
    return countPixels(image.copy(0, 7 + 75, 16, 1), color, tolerance) > 0;
}

} // namespace

// Only the theme and savedKind_ outlive a single test. The groups live on the stack, in a smart
// pointer or in a scene, or are deleted by the test itself.
class GroupItemTest : public QObject {
    Q_OBJECT

    ThemeKind savedKind_ = ThemeKind::Light;

private slots:
    void initTestCase() { savedKind_ = ThemeManager::instance().kind(); }
    // Qt Test calls this before every test function and every data row, so a test may switch to
    // the dark theme without undoing it.
    void init() { ThemeManager::instance().setTheme(ThemeKind::Light); }
    void cleanupTestCase() { ThemeManager::instance().setTheme(savedKind_); }

    // Pins down what a freshly constructed group looks like and what it writes, down to the exact
    // set of keys.
    void newGroupIsWrittenWithTheDefaultColours()
    {
        GroupItem group(QStringLiteral("group_1"), QSizeF(240, 160));
        group.setPos(10, 20);
        QCOMPARE(group.type(), 65641);
        QCOMPARE(group.zValue(), -1000.0);
        // The whole mask is compared, so setting an additional flag or losing one fails here.
        QCOMPARE(int(group.flags()), 0x803);
        QCOMPARE(group.id().size(), 36);
        // Fills are translucent and borders opaque: alpha 90 is 5a in hex, the leading pair in the
        // fill texts checked below.
        QCOMPARE(group.fillLight().alpha(), 90);
        QCOMPARE(group.fillDark().alpha(), 90);
        QCOMPARE(group.borderLight().alpha(), 255);

        const QJsonObject json = group.toJson();
        QStringList keys = json.keys();
        QStringList expected{"borderDark", "borderLight",   "fillDark",       "fillLight", "height", "id",
                             "kind",       "textColorDark", "textColorLight", "title",     "width",  "x",
                             "y"};
        // QJsonObject returns its keys in sorted order, so the expected list has to be sorted
        // before the two can be compared.
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(json.value("kind").toString(), QStringLiteral("group-item"));
        QCOMPARE(json.value("title").toString(), QStringLiteral("group_1"));
        QCOMPARE(json.value("x").toDouble(), 10.0);
        QCOMPARE(json.value("width").toDouble(), 240.0);
        QCOMPARE(json.value("fillLight").toString(), QStringLiteral("#5afafafa"));
        QCOMPARE(json.value("fillDark").toString(), QStringLiteral("#5a262626"));
        QCOMPARE(json.value("borderLight").toString(), QStringLiteral("#ff000000"));
        QCOMPARE(json.value("borderDark").toString(), QStringLiteral("#ffd2d2d2"));
        QCOMPARE(json.value("textColorLight").toString(), QStringLiteral("#ff000000"));
        QCOMPARE(json.value("textColorDark").toString(), QStringLiteral("#ffe6e6e6"));
    }

    // The rows range from no values at all to every current key, plus an object with the older
    // single-colour keys.
    void jsonWrittenReadAndWrittenAgainIsIdentical_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("bare") << QByteArray("{'kind':'group-item'}");
        QTest::newRow("everything set")
            << QByteArray("{'kind':'group-item','id':'g1','x':-12.5,'y':40,'width':333.25,'height':44,"
                          "'title':'  Billing ','fillLight':'#20ff0000','borderLight':'#ff00ff00',"
                          "'textColorLight':'#ff0000ff','fillDark':'#30112233','borderDark':'#ff445566',"
                          "'textColorDark':'#ff778899'}");
        QTest::newRow("legacy keys") << QByteArray("{'id':'old','fill':'#40abcdef','border':'#123456',"
                                                   "'textColor':'white','title':''}");
    }

    // The comparison starts from the first written form, not from the source, since reading may
    // fill in defaults and translate older keys. From then on another round must change nothing.
    // For sources without an id this also proves that the id made for the first group is carried
    // over to the second.
    void jsonWrittenReadAndWrittenAgainIsIdentical()
    {
        QFETCH(QByteArray, source);
        const auto first = readGroup(parse(source));
        const QJsonObject written = first->toJson();
        const auto second = readGroup(written);
        QCOMPARE(second->toJson(), written);
        QCOMPARE(QJsonDocument(second->toJson()).toJson(), QJsonDocument(written).toJson());
    }

    // Two sets of keys compete here. In the older form one colour serves both themes, as when
    // 'fill' sets fillLight and fillDark alike; in the newer form each theme has its own. The rows
    // settle which keys select the newer form and what a bad value does.
    void readingColours_data()
    {
        QTest::addColumn<QByteArray>("source");
        // fillLight, borderLight, textColorLight, fillDark, borderDark, textColorDark; empty: the default
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("legacy fill valid, legacy text colour not a colour")
            << QByteArray("{'fill':'#40abcdef','textColor':'not a colour'}")
            << QStringList{"#40abcdef", "", "", "#40abcdef", "", ""};
        QTest::newRow("all legacy keys")
            << QByteArray("{'fill':'#11223344','border':'red','textColor':'#00ff00'}")
            << QStringList{"#11223344", "#ffff0000", "#ff00ff00", "#11223344", "#ffff0000", "#ff00ff00"};
        // fillDark alone is enough to select the newer form, so the red 'border' must not reach
        // either border colour.
        QTest::newRow("fillDark and legacy border: legacy ignored")
            << QByteArray("{'fillDark':'#80010203','border':'#ff0000'}")
            << QStringList{"", "", "", "#80010203", "", ""};
        // These two dark keys do not select the newer form. Their values are ignored and 'fill' is
        // applied to both themes.
        QTest::newRow("only borderDark and textColorDark: read by the legacy rule")
            << QByteArray("{'borderDark':'#ff0000','textColorDark':'#00ff00','fill':'#22334455'}")
            << QStringList{"#22334455", "", "", "#22334455", "", ""};
        // A number and an unknown name both count as bad values, and each leaves just its own
        // colour at the default.
        QTest::newRow("textColorLight opens the new keys, bad values keep the member")
            << QByteArray("{'textColorLight':'#ff0a0b0c','borderDark':7,'fillLight':'bogus'}")
            << QStringList{"", "", "#ff0a0b0c", "", "", ""};
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{"", "", "", "", "", ""};
    }

    void readingColours()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, expected);
        // An untouched group supplies the defaults, so this test need not repeat their values.
        // Both lists below follow the column order given in the data function, and the index in a
        // failure message refers to that order.
        GroupItem reference(QStringLiteral("Group"), QSizeF(240, 160));
        const QList<QColor> defaults{reference.fillLight(),      reference.borderLight(),
                                     reference.textColorLight(), reference.fillDark(),
                                     reference.borderDark(),     reference.textColorDark()};
        const auto group = readGroup(parse(source));
        const QList<QColor> actual{group->fillLight(), group->borderLight(), group->textColorLight(),
                                   group->fillDark(),  group->borderDark(),  group->textColorDark()};
        for (int i = 0; i < 6; ++i) {
            const QColor want = expected.at(i).isEmpty() ? defaults.at(i) : argb(qPrintable(expected.at(i)));
            QVERIFY2(actual.at(i) == want,
                     qPrintable(QStringLiteral("colour %1: %2 instead of %3")
                                    .arg(i)
                                    .arg(actual.at(i).name(QColor::HexArgb), want.name(QColor::HexArgb))));
        }
    }

    // Numbers are taken as they are, fractions included, and sizes are raised to at least 80 x 40.
    // A value that is not a JSON number is treated as absent: the x given as '9' stays 0 and the
    // width given as '500' stays 240.
    void readingSizeAndPlace_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("no size keeps the reader's 240 x 160")
            << QByteArray("{'x':5,'y':6}") << QRectF(5, 6, 240, 160);
        QTest::newRow("below the minimum") << QByteArray("{'width':50,'height':20}") << QRectF(0, 0, 80, 40);
        QTest::newRow("exact values")
            << QByteArray("{'x':-1.5,'width':81.5,'height':40}") << QRectF(-1.5, 0, 81.5, 40);
        QTest::newRow("numbers as text keep the current size")
            << QByteArray("{'x':'9','width':'500','height':null}") << QRectF(0, 0, 240, 160);
    }

    void readingSizeAndPlace()
    {
        QFETCH(QByteArray, source);
        QFETCH(QRectF, expected);
        const auto group = readGroup(parse(source));
        // Position and size are joined in one rectangle so that a single comparison covers all
        // four numbers.
        QCOMPARE(QRectF(group->pos(), group->size()), expected);
        QCOMPARE(group->zValue(), -1000.0);
    }

    // A value of the wrong type keeps the member, but an empty title is a proper string and has to
    // be stored as such, not replaced by "Group".
    void readingKeepsIdAndTitleWhenAbsentOrMistyped()
    {
        GroupItem group(QStringLiteral("Group"), QSizeF(240, 160));
        const QString id = group.id();
        group.fromJson(parse("{'id':3,'title':false}"));
        QCOMPARE(group.id(), id);
        QCOMPARE(group.title(), QStringLiteral("Group"));
        group.fromJson(parse("{'id':'kept','title':''}"));
        QCOMPARE(group.id(), QStringLiteral("kept"));
        QCOMPARE(group.title(), QString());
    }

    // The minimum size is applied by setGeometry and not by the constructor. The same 30 x 10 is
    // therefore kept at first and becomes 80 x 40 on the later call, with the position taken
    // unchanged.
    void smallConstructedGroupKeepsItsSize()
    {
        GroupItem group(QStringLiteral("tiny"), QSizeF(30, 10));
        QCOMPARE(group.size(), QSizeF(30, 10));
        group.setGeometry(QRectF(1, 2, 30, 10));
        QCOMPARE(group.size(), QSizeF(80, 40));
        QCOMPARE(group.pos(), QPointF(1, 2));
    }

    // An invalid QColor means "leave this one alone", which lets a caller change a single colour.
    // The arguments run through fill, border and text for the light theme and then the same for
    // the dark one.
    void setColorsIgnoresInvalidColours()
    {
        GroupItem group(QStringLiteral("g"), QSizeF(240, 160));
        const QJsonObject before = group.toJson();
        group.setColors(QColor(), QColor(), QColor(), QColor(), QColor(), QColor(Qt::red));
        QJsonObject after = group.toJson();
        QCOMPARE(after.value("textColorDark").toString(), QStringLiteral("#ffff0000"));
        // With the one intended change put back, the whole objects can be compared, which would
        // reveal a change to anything else that is written.
        after.insert("textColorDark", before.value("textColorDark"));
        QCOMPARE(after, before);
    }

    // The group is not told about the switch; its effective colours have to be chosen from the
    // current theme when they are asked for.
    void effectiveColoursFollowTheTheme()
    {
        GroupItem group(QStringLiteral("g"), QSizeF(240, 160));
        QCOMPARE(group.effectiveFillColor(), argb("#5afafafa"));
        QCOMPARE(group.effectiveBorderColor(), argb("#ff000000"));
        QCOMPARE(group.effectiveTextColor(), argb("#ff000000"));
        ThemeManager::instance().setTheme(ThemeKind::Dark);
        QCOMPARE(group.effectiveFillColor(), argb("#5a262626"));
        QCOMPARE(group.effectiveBorderColor(), argb("#ffd2d2d2"));
        QCOMPARE(group.effectiveTextColor(), argb("#ffe6e6e6"));
    }

    // An empty title still needs an area to double-click, so it is measured as if it read "Group".
    // The area starts at (8, 4) and is the text width plus 8 by the font height plus 2, but at
    // least 40 x 16.
    void titleRectOfEmptyTitleIsThatOfGroup()
    {
        GroupItem named(QStringLiteral("Group"), QSizeF(240, 160));
        GroupItem empty(QString(), QSizeF(240, 160));
        const QFontMetricsF fm(named.font());
        QCOMPARE(named.font().family(), QStringLiteral("JetBrains Mono"));
        QCOMPARE(named.font().pointSizeF(), 10.0);
        QCOMPARE(named.font().weight(), QFont::Bold);
        const QRectF expected(8, 4, qMax(fm.horizontalAdvance(QStringLiteral("Group")) + 8, 40.0),
                              qMax(fm.height() + 2, 16.0));
        QCOMPARE(named.titleRect(), expected);
        QCOMPARE(empty.titleRect(), expected);
        // One narrow letter plus the 8 of padding stays below 40, so the minimum width decides.
        GroupItem small(QStringLiteral("x"), QSizeF(80, 40));
        QCOMPARE(small.titleRect().width(), 40.0);
    }

    // The clickable area reaches somewhat beyond the title rectangle. The rows bracket its limits:
    // 6 to the right is inside and 9 is outside, 4 below is inside and 6 is outside.
    void doubleClickOnTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("starts");
        QTest::newRow("on the title") << "Billing"
                                      << "centre" << true;
        QTest::newRow("empty title, where Group would be") << ""
                                                           << "centre" << true;
        QTest::newRow("6 right of the title") << "Billing"
                                              << "right+6" << true;
        QTest::newRow("9 right of the title") << "Billing"
                                              << "right+9" << false;
        QTest::newRow("6 below the title") << "Billing"
                                           << "below+6" << false;
        QTest::newRow("4 below the title") << "Billing"
                                           << "below+4" << true;
        QTest::newRow("inside the frame") << "Billing"
                                          << "middle" << false;
    }

    void doubleClickOnTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, where);
        QFETCH(bool, starts);
        ERScene scene;
        activate(&scene);
        auto* group = new GroupItem(title, QSizeF(400, 200));
        scene.addItem(group);
        group->setPos(50, 60);
        // Click points are derived from the real title rectangle, so they hold whatever width the
        // font gives the text. They are in item coordinates and must be mapped to the scene,
        // because the group stands at (50, 60).
        const QRectF t = group->titleRect();
        QPointF pos = t.center();
        if (where == "right+6")
            pos = QPointF(t.right() + 6, t.center().y());
        else if (where == "right+9")
            pos = QPointF(t.right() + 9, t.center().y());
        else if (where == "below+6")
            pos = QPointF(t.center().x(), t.bottom() + 6);
        else if (where == "below+4")
            pos = QPointF(t.center().x(), t.bottom() + 4);
        else if (where == "middle")
            pos = QPointF(200, 100);
        sendMouse(group, QEvent::GraphicsSceneMouseDoubleClick, group->mapToScene(pos));
        QCOMPARE(group->isEditingTitle(), starts);
    }

    // An empty or blank entry yields "Group" and not the earlier title. Other text is stored with
    // its surrounding blanks, unlike an entity's attribute names.
    void titleEditing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("Group");
        QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("Group");
        QTest::newRow("surrounding blanks kept") << QStringLiteral(" Orders ") << QStringLiteral(" Orders ");
        QTest::newRow("long title, frame unchanged")
            << QStringLiteral("A title far longer than the frame is wide, surely")
            << QStringLiteral("A title far longer than the frame is wide, surely");
    }

    // Follows one edit from start to commit. The old title is "group_1" so that a fallback to
    // "Group" can be told from a restored title.
    void titleEditing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        ERScene scene;
        activate(&scene);
        auto* group = new GroupItem(QStringLiteral("group_1"), QSizeF(100, 50));
        scene.addItem(group);
        group->setPos(30, 40);

        group->startTitleEditing();
        QPointer<SingleLineTextItem> editor = group->titleEditor();
        QVERIFY(editor);
        // The editor is a separate top-level item of the scene and not a child of the group, so
        // its place is in scene coordinates: the group's (30, 40) plus the title's (8, 4) gives
        // (38, 44).
        QCOMPARE(editor->parentItem(), nullptr);
        QCOMPARE(editor->scene(), &scene);
        QCOMPARE(editor->pos(), QPointF(38, 44));
        QCOMPARE(editor->zValue(), 1000.0);
        QVERIFY(!(editor->flags() & QGraphicsItem::ItemIsSelectable));
        QCOMPARE(editor->toPlainText(), QStringLiteral("group_1"));
        QVERIFY(editor->hasFocus());
        // Starting again while an edit is open must keep the same editor, or text typed so far
        // would be lost.
        group->startTitleEditing();
        QCOMPARE(group->titleEditor(), editor.data());

        // The typed text stays when the focus goes elsewhere.
        editor->setPlainText(typed);
        // Losing the focus is what commits the text; no explicit finish call is made.
        editor->clearFocus();
        QVERIFY(!group->isEditingTitle());
        QCOMPARE(group->title(), expected);
        QCOMPARE(group->size(), QSizeF(100, 50));
        // The editor is removed by a deferred delete, and no event loop runs here to carry it out.
        // Delivering those events by hand makes the null check and the item count below
        // meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
        QCOMPARE(scene.items().size(), 1);
    }

    // As the editor is not a child of the group, either can be destroyed first. The three blocks
    // cover the editor going first, the scene destroying both, and the group going first.
    void titleEditorGoneBeforeOrWithTheGroup()
    {
        // The scene deletes the editor with everything else: the group must not touch it afterwards.
        {
            auto scene = std::make_unique<ERScene>();
            activate(scene.get());
            auto* group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
            scene->addItem(group);
            group->startTitleEditing();
            QPointer<SingleLineTextItem> editor = group->titleEditor();
            delete editor.data();
            // With its editor deleted from outside, the group must notice and report that no edit
            // is open; finishing then leaves the title as it was.
            QVERIFY(!group->isEditingTitle());
            group->finishTitleEditing(); // nothing to finish
            QCOMPARE(group->title(), QStringLiteral("g"));
            scene.reset();
        }
        {
            auto scene = std::make_unique<ERScene>();
            activate(scene.get());
            auto* group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
            scene->addItem(group);
            group->startTitleEditing();
            scene.reset(); // group and editor die together, in the scene's order
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        {
            ERScene scene;
            activate(&scene);
            auto* group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
            scene.addItem(group);
            group->startTitleEditing();
            QPointer<SingleLineTextItem> editor = group->titleEditor();
            // Deleting the group in mid-edit must take the editor with it. It may go by deferred
            // delete, hence the delivery below before the scene is expected to be empty.
            delete group;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(editor.isNull());
            QVERIFY(scene.items().isEmpty());
        }
    }

    // The editor is placed in the group's scene, so a group without one must decline to start an
    // edit.
    void editingNeedsAScene()
    {
        GroupItem group(QStringLiteral("g"), QSizeF(240, 160));
        group.startTitleEditing();
        QVERIFY(!group.isEditingTitle());
    }

    // An editor that is already open has to be recoloured both by a theme switch and by setColors.
    void themeSwitchRecoloursTheTitleEditor()
    {
        ERScene scene;
        activate(&scene);
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
        scene.addItem(group);
        group->startTitleEditing();
        QCOMPARE(group->titleEditor()->defaultTextColor(), argb("#ff000000"));
        ThemeManager::instance().setTheme(ThemeKind::Dark);
        QCOMPARE(group->titleEditor()->defaultTextColor(), argb("#ffe6e6e6"));
        // Only the dark text colour is passed. It shows at once because the dark theme is the
        // current one.
        group->setColors(QColor(), QColor(), QColor(), QColor(), QColor(), QColor(Qt::yellow));
        QCOMPARE(group->titleEditor()->defaultTextColor(), QColor(Qt::yellow));
    }

    // A resize moves just the edges that belong to the handle. The frame's right edge is at 400
    // and its bottom at 250, so dragging the top-left corner too far stops at 80 x 40 with those
    // edges fixed: 400 - 80 = 320 and 250 - 40 = 210.
    void resizeByHandles_data()
    {
        QTest::addColumn<ResizeHandle>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("expected");
        // The frame before the drag: (100, 50) with 300 x 200.
        QTest::newRow("top-left towards bottom-right")
            << ResizeHandle::TopLeft << QPointF(1000, 1000) << QRectF(320, 210, 80, 40);
        QTest::newRow("bottom-right towards top-left")
            << ResizeHandle::BottomRight << QPointF(-1000, -1000) << QRectF(100, 50, 80, 40);
        // The top handle ignores the sideways 17. Moving up by 30 takes y from 50 to 20 and the
        // height from 200 to 230.
        QTest::newRow("top grows upwards")
            << ResizeHandle::Top << QPointF(17, -30) << QRectF(100, 20, 300, 230);
        QTest::newRow("left shrinks") << ResizeHandle::Left << QPointF(100, 3) << QRectF(200, 50, 200, 200);
    }

    void resizeByHandles()
    {
        QFETCH(ResizeHandle, handle);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, expected);
        ERScene scene;
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(300, 200));
        scene.addItem(group);
        group->setPos(100, 50);
        // The group is selected before the drag, since the handles belong to the selected state.
        group->setSelected(true);
        const QPointF grip = group->mapToScene(resizeHandlePoint(QRectF(0, 0, 300, 200), handle));
        dragLeft(group, grip, grip + delta);
        QCOMPARE(QRectF(group->pos(), group->size()), expected);
        // After the resize the group must still be movable, or later drags of the frame would do
        // nothing.
        QVERIFY(group->flags() & QGraphicsItem::ItemIsMovable);
    }

    // The same bottom-edge point is hovered before and after selecting, so only the selection can
    // account for the cursor. The top-right corner then gives the diagonal cursor, and the middle
    // of the frame goes back to the arrow.
    void hoverCursorOnlyWhenSelected()
    {
        ERScene scene;
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(300, 200));
        scene.addItem(group);
        sendHover(group, QPointF(150, 200));
        QVERIFY(!group->hasCursor());
        group->setSelected(true);
        sendHover(group, QPointF(150, 200));
        QCOMPARE(group->cursor().shape(), Qt::SizeVerCursor);
        sendHover(group, QPointF(300, 0));
        QCOMPARE(group->cursor().shape(), Qt::SizeBDiagCursor);
        sendHover(group, QPointF(150, 100));
        QCOMPARE(group->cursor().shape(), Qt::ArrowCursor);
    }

    // The point 3 left of the frame belongs to the shape only while the group is selected, when
    // the shape also has to take in the handles that stick out over the edge.
    void shapeTakesClicksInsideTheFrame()
    {
        ERScene scene;
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(300, 200));
        scene.addItem(group);
        QVERIFY(group->shape().contains(QPointF(150, 100)));
        QVERIFY(!group->shape().contains(QPointF(-3, 100)));
        group->setSelected(true);
        QVERIFY(group->shape().contains(QPointF(-3, 100)));
    }

    // The onScreen column separates normal display from export. An exported group must not show
    // its selection even when it is selected.
    void painting_data()
    {
        QTest::addColumn<ThemeKind>("theme");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("light") << ThemeKind::Light << false << true;
        QTest::newRow("dark") << ThemeKind::Dark << false << true;
        QTest::newRow("light, selected") << ThemeKind::Light << true << true;
        QTest::newRow("dark, selected") << ThemeKind::Dark << true << true;
        QTest::newRow("export, selected") << ThemeKind::Light << true << false;
        QTest::newRow("export, dark") << ThemeKind::Dark << false << false;
    }

    void painting()
    {
        QFETCH(ThemeKind, theme);
        QFETCH(bool, selected);
        QFETCH(bool, onScreen);
        ThemeManager::instance().setTheme(theme);
        GroupItem group(QStringLiteral("WWWW"), QSizeF(200, 100));
        const bool dark = theme == ThemeKind::Dark;
        // Opaque colours make the drawn pixels exact; each theme's set differs from the other's.
        group.setColors(QColor(250, 240, 200), QColor(200, 0, 0), QColor(0, 0, 200), QColor(40, 50, 60),
                        QColor(0, 200, 0), QColor(200, 200, 0));
        // The grey backdrop differs from all six colours set above, so bare background is not
        // mistaken for a part of the group.
        const QImage image = paintItem(&group, selected, onScreen, QColor(128, 128, 128));
        const QColor fill = dark ? QColor(40, 50, 60) : QColor(250, 240, 200);
        const QColor border = dark ? QColor(0, 200, 0) : QColor(200, 0, 0);
        const QColor title = dark ? QColor(200, 200, 0) : QColor(0, 0, 200);
        const QColor selection = ThemeManager::instance().colors().selection;
        const bool selectionShown = selected && onScreen;

        // Image pixel = item coordinate + 7.
        QCOMPARE(image.pixelColor(7 + 150, 7 + 80), fill);
        QVERIFY(countPixels(image, title) > 5);
        // The title colour of the other theme must not turn up anywhere in the image.
        QCOMPARE(countPixels(image, dark ? QColor(0, 0, 200) : QColor(200, 200, 0)), 0);
        // The selection outline takes the place of the border, so just one of the two may be found
        // on the left edge. The border needs the wide tolerance: red 200 covering three quarters
        // of a pixel over grey 128 gives 182, and its green 0 gives 32.
        QCOMPARE(leftEdgeShows(image, border, 70), !selectionShown);
        QCOMPARE(leftEdgeShows(image, selection, 4), selectionShown);
        // The handles are the only white pixels.
        QCOMPARE(countPixels(image, Qt::white, 0) > 0, selectionShown);
    }

    // Renders the same group before and after a theme switch with no call on it in between, so the
    // colours have to be looked up at paint time.
    void themeSwitchChangesDefaultColoursWithoutACall()
    {
        GroupItem group(QStringLiteral("g"), QSizeF(120, 120));
        const QImage light = paintItem(&group, false, true, Qt::black);
        ThemeManager::instance().setTheme(ThemeKind::Dark);
        const QImage dark = paintItem(&group, false, true, Qt::black);
        // Translucent fills over black: the light fill is far brighter.
        QVERIFY(qGray(light.pixel(7 + 60, 7 + 45)) > qGray(dark.pixel(7 + 60, 7 + 45)) + 30);
        // The dark border's 210 covers three quarters of a pixel over black and lands near 158.
        // That is about 52 short of the full colour, hence a tolerance of 60.
        QVERIFY(leftEdgeShows(dark, QColor(0xd2, 0xd2, 0xd2), 60));
        QVERIFY(!leftEdgeShows(light, QColor(0xd2, 0xd2, 0xd2), 60));
    }

    // "Group" is used only to measure an empty title and must not be painted, on screen or in an
    // export. While the title is being edited the group leaves out its own text, which would
    // otherwise show beneath the editor.
    void emptyTitleDrawsNothingAndEditorHidesTitle()
    {
        GroupItem empty(QString(), QSizeF(200, 100));
        empty.setColors(QColor(), QColor(), QColor(0, 0, 200), QColor(), QColor(), QColor());
        QCOMPARE(countPixels(paintItem(&empty, false, true), QColor(0, 0, 200)), 0);
        QCOMPARE(countPixels(paintItem(&empty, false, false), QColor(0, 0, 200)), 0);

        ERScene scene;
        activate(&scene);
        auto* group = new GroupItem(QStringLiteral("WWWW"), QSizeF(200, 100));
        group->setColors(QColor(), QColor(), QColor(0, 0, 200), QColor(), QColor(), QColor());
        scene.addItem(group);
        // Confirms that the title is visible before editing starts; without it the zero count
        // afterwards would prove nothing.
        QVERIFY(countPixels(paintItem(group, false, true), QColor(0, 0, 200)) > 20);
        group->startTitleEditing();
        QCOMPARE(countPixels(paintItem(group, false, true), QColor(0, 0, 200)), 0);
    }

    // The group does not open the dialog itself: choosing the menu entry makes the scene emit a
    // request. The second spy makes sure that the request meant for text items is not emitted
    // instead.
    void contextMenuAsksTheSceneForTheStyleDialog()
    {
        ERScene scene;
        activate(&scene);
        auto* group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
        scene.addItem(group);
        QSignalSpy groupSpy(&scene, &ERScene::groupStyleDialogRequested);
        QSignalSpy textSpy(&scene, &ERScene::textStyleDialogRequested);

        // The answer has to be arranged before the menu event is sent, because it applies to the
        // next menu that opens.
        const auto shown = answerNextMenu(QStringLiteral("Colors and fonts\u2026"));
        sendContextMenu(group);
        QCOMPARE(shown->texts, QStringList{QStringLiteral("Colors and fonts\u2026")});
        QCOMPARE(groupSpy.count(), 1);
        QCOMPARE(textSpy.count(), 0);
        // Opening the menu on an unselected group also selects it.
        QVERIFY(group->isSelected());

        // With no entry chosen the menu must not emit anything, so the count stays at 1.
        answerNextMenu(QString());
        sendContextMenu(group);
        QCOMPARE(groupSpy.count(), 1);
    }

    // A menu runs its own event loop, during which the group can vanish. The code that continues
    // after the menu must notice this and emit no request for a group that is gone.
    void contextMenuSurvivesTheGroupBeingDeleted()
    {
        ERScene scene;
        activate(&scene);
        QPointer<GroupItem> group = new GroupItem(QStringLiteral("g"), QSizeF(240, 160));
        scene.addItem(group);
        QSignalSpy groupSpy(&scene, &ERScene::groupStyleDialogRequested);
        // While the menu is open, something else removes the group; then the action is chosen.
        QTimer::singleShot(0, [group] { delete group.data(); });
        answerNextMenu(QStringLiteral("Colors and fonts\u2026"));
        {
            QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
            event.setScreenPos(QPoint(100, 100));
            scene.sendEvent(group, &event);
        }
        // Proves that the deletion really took place during the menu; otherwise the missing signal
        // could have some other cause.
        QVERIFY(group.isNull());
        QCOMPARE(groupSpy.count(), 0);
    }
};

TESSVAR_TEST(GroupItemTest)
#include "GroupItemTest.moc"
