/*
 * Checks how GroupItemStyleDialog repairs a style it is given, what it shows in its hex fields and
 * what it sends back. Each test works through a StyleDialogHarness, which holds the dialog and
 * records the emitted style and the number of emissions. A style goes in through setStyle or typed
 * text, then comes out in the fields, the light and dark preview items, or the style recorded
 * after OK. Fills carry alpha throughout, while borders and titles are always opaque.
 */
#include "TestRegistry.h"

#include "DialogHarness.h"

#include "dialogs/GroupPreviewItem.h"

#include <QGraphicsView>

using namespace dialog_test;

namespace {

// The scene may hold other items, so the preview is found by its type. Null means the view has no
// such item; previewsFollowTheFields checks for that before using the pointers.
GroupPreviewItem* previewIn(const StyleDialogHarness& h, const char* view)
{
    auto* graphicsView = h.child<QGraphicsView>(QString::fromLatin1(view));
    for (QGraphicsItem* item : graphicsView->scene()->items())
        if (auto* preview = dynamic_cast<GroupPreviewItem*>(item))
            return preview;
    return nullptr;
}

} // namespace


class GroupItemStyleDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void setStyleRepairs_data()
    {
        QTest::addColumn<GroupItemStyle>("style");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<GroupItemStyle>("sent");

        const GroupItemStyle defaults = defaultGroupItemStyle();
        // The order is light fill, border, text, then the same for dark. Fills are written with
        // alpha first: 5A is 90, the default fill alpha.
        const QStringList defaultFields = {"#5AFAFAFA", "#000000", "#000000", "#5A262626", "#D2D2D2", "#E6E6E6"};
        QTest::newRow("all invalid") << GroupItemStyle{} << defaultFields << defaults;

        // Just one colour is invalid, which shows that repair works colour by colour: the dark
        // fill becomes the default #5A262626 and the other five stay. The light fill's alpha of
        // 200 appears as C8.
        GroupItemStyle darkFillInvalid{QColor(0x10, 0x20, 0x30, 200), QColor(1, 2, 3), QColor(4, 5, 6), QColor(),
                                       QColor(7, 8, 9), QColor(10, 11, 12)};
        GroupItemStyle darkFillRepaired = darkFillInvalid;
        darkFillRepaired.fillDark = QColor(0x26, 0x26, 0x26, 90);
        QTest::newRow("invalid dark fill")
            << darkFillInvalid << QStringList{"#C8102030", "#010203", "#040506", "#5A262626", "#070809", "#0A0B0C"}
            << darkFillRepaired;

        // Alpha 64 stays in the light fill as 40, and the opaque dark fill still spells out its
        // FF. The border's 30 and the titles' 1 and 128 are dropped, both in the fields and in the
        // style sent.
        GroupItemStyle withAlpha{QColor(0x11, 0x22, 0x33, 64), QColor(0x44, 0x55, 0x66, 30), QColor(0, 0, 0, 1),
                                 QColor(0x77, 0x88, 0x99), QColor(1, 1, 1), QColor(2, 2, 2, 128)};
        GroupItemStyle withAlphaSent{QColor(0x11, 0x22, 0x33, 64), QColor(0x44, 0x55, 0x66), QColor(0, 0, 0),
                                     QColor(0x77, 0x88, 0x99), QColor(1, 1, 1), QColor(2, 2, 2)};
        QTest::newRow("border and title shown opaque, fill alpha kept")
            << withAlpha << QStringList{"#40112233", "#445566", "#000000", "#FF778899", "#010101", "#020202"}
            << withAlphaSent;
    }

    void setStyleRepairs()
    {
        QFETCH(GroupItemStyle, style);
        QFETCH(QStringList, fields);
        QFETCH(GroupItemStyle, sent);
        StyleDialogHarness h(Kind::Group);
        static_cast<GroupItemStyleDialog*>(h.dialog())->setStyle(style);
        // These names must follow the order of the expected "fields" column, since the two lists
        // are compared index by index.
        const QStringList names = {"lineEditGroupFillHexLight", "lineEditGroupBorderHexLight",
                                   "lineEditGroupTextHexLight", "lineEditGroupFillHexDark",
                                   "lineEditGroupBorderHexDark", "lineEditGroupTextHexDark"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(h.field(names.at(i))->text(), fields.at(i));
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(h.emits, 1);
        QVERIFY(h.group == sent);
    }

    // The remembered alphas follow setStyle: six digits typed after loading alpha 200 take 200.
    void rememberedAlphaFollowsSetStyle()
    {
        StyleDialogHarness h(Kind::Group);
        GroupItemStyle style = defaultGroupItemStyle();
        style.fillDark.setAlpha(200);
        static_cast<GroupItemStyleDialog*>(h.dialog())->setStyle(style);
        retype(h.field(QStringLiteral("lineEditGroupFillHexDark")), QStringLiteral("010203"));
        QCOMPARE(h.field(QStringLiteral("lineEditGroupFillHexDark"))->text(), QStringLiteral("#C8010203"));
        // The light fill was loaded with its default alpha, so the same six digits become
        // #5A010203 here: each theme remembers its own alpha.
        retype(h.field(QStringLiteral("lineEditGroupFillHexLight")), QStringLiteral("010203"));
        QCOMPARE(h.field(QStringLiteral("lineEditGroupFillHexLight"))->text(), QStringLiteral("#5A010203"));
    }

    void previewsFollowTheFields()
    {
        StyleDialogHarness h(Kind::Group);
        GroupPreviewItem* light = previewIn(h, "graphicsViewLight");
        GroupPreviewItem* dark = previewIn(h, "graphicsViewDark");
        QVERIFY(light && dark);
        QCOMPARE(light->pos(), QPointF(20, 25));
        QCOMPARE(light->fill(), QColor(0xFA, 0xFA, 0xFA, 90));
        QCOMPARE(dark->border(), QColor(0xD2, 0xD2, 0xD2));
        // The three-digit form doubles each digit, so #0F0 means #00FF00. The light preview must
        // stay black, because an edit in one theme does not reach the other.
        retype(h.field(QStringLiteral("lineEditGroupTextHexDark")), QStringLiteral("#0F0"), false);
        QCOMPARE(dark->textColor(), QColor(0, 255, 0));
        QCOMPARE(light->textColor(), QColor(0, 0, 0));
        // Seven digits: the preview keeps the last valid fill.
        retype(h.field(QStringLiteral("lineEditGroupFillHexLight")), QStringLiteral("1234567"), false);
        // The text was a valid colour at 123456, which took the remembered alpha of 90; the
        // seventh digit makes it invalid and the fill stays there.
        QCOMPARE(light->fill(), QColor(0x12, 0x34, 0x56, 90));
    }

    void formShape()
    {
        StyleDialogHarness h(Kind::Group);
        QCOMPARE(h.dialog()->windowTitle(), QStringLiteral("Group style"));
        QCOMPARE(h.dialog()->size(), QSize(920, 620));
        const QStringList items = {"Selected group", "Selected groups", "All groups in current diagram",
                                   "Current defaults only"};
        // Entries are compared by position, so a changed order fails just as a changed text does.
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(h.applyCombo()->itemText(i), items.at(i));
        QCOMPARE(h.useNewBox()->text(), QStringLiteral("Use for new groups by default"));
    }
};

TESSVAR_TEST(GroupItemStyleDialogTest)
#include "GroupItemStyleDialogTest.moc"
