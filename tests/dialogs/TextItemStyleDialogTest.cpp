/*
 * Checks the text style dialog and the font combo box it uses. Styles enter through setStyle or
 * through edits to the form; the tests then compare the widgets, the font sample, the two theme
 * previews and the style that the harness records on OK or Apply. Fonts and colours are repaired
 * on the way in, so what is sent can differ from what was loaded. The popup and shape tests for
 * ConstrainedFontComboBox use it directly, without the dialog.
 */
#include "TestRegistry.h"

#include "DialogHarness.h"

#include "dialogs/ConstrainedFontComboBox.h"
#include "dialogs/TextPreviewItem.h"

#include <QAbstractItemView>
#include <QGraphicsView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

using namespace dialog_test;

namespace {

// Finds the preview by type among the scene's items and returns null if there is none. The callers
// use the result directly, so a view name passed here must belong to a scene that holds a
// TextPreviewItem.
TextPreviewItem* previewIn(const StyleDialogHarness& h, const char* view)
{
    auto* graphicsView = h.child<QGraphicsView>(QString::fromLatin1(view));
    for (QGraphicsItem* item : graphicsView->scene()->items())
        if (auto* preview = dynamic_cast<TextPreviewItem*>(item))
            return preview;
    return nullptr;
}

// Sets weight and italic explicitly, so a font built here differs from the plain one only where a
// test asks for it. The weight is on Qt's numeric scale, where 400 is normal and 700 is bold.
QFont fontOf(const QString& family, int pointSize, int weight = 400, bool italic = false)
{
    QFont font(family);
    font.setPointSize(pointSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

} // namespace

class TextItemStyleDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void setStyleRepairs_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<bool>("boldChecked");
        QTest::addColumn<bool>("italicChecked");
        QTest::addColumn<QString>("sentFamily");
        QTest::addColumn<int>("sentSize");
        QTest::addColumn<int>("sentWeight");
        QTest::addColumn<QColor>("sentLight");
        QTest::addColumn<QColor>("sentDark");

        const QString mono = QStringLiteral("JetBrains Mono");
        const QColor black(0, 0, 0), pale(0xE6, 0xE6, 0xE6);
        const QColor blue(0x12, 0x34, 0xAB), sand(0xDD, 0xCC, 0x99);
        // Sizes are held between 8 and 72 points: 6 is raised to 8 here, and 96 is lowered to 72
        // in the next row.
        QTest::newRow("6 points") << fontOf(mono, 6) << blue << sand << 8 << false << false << mono << 8 << 400
                                  << blue << sand;
        QTest::newRow("96 points") << fontOf(mono, 96) << blue << sand << 72 << false << false << mono << 72 << 400
                                   << blue << sand;
        // The form has just a bold button, so other weights are rounded to one of its two states.
        // 600 counts as bold and is sent as 700; 500 in the next row does not and is sent as 400.
        QTest::newRow("weight 600") << fontOf(mono, 14, 600) << blue << sand << 14 << true << false << mono << 14
                                    << 700 << blue << sand;
        QTest::newRow("weight 500") << fontOf(mono, 14, 500) << blue << sand << 14 << false << false << mono << 14
                                    << 400 << blue << sand;
        // Starts from 20 points, bold and italic to show that a font without a family is replaced
        // as a whole: size 12, weight 400 and no italic come out, not just a new family name.
        QFont empty = fontOf(mono, 20, 700, true);
        empty.setFamilies({});
        empty.setFamily(QString());
        QTest::newRow("empty family") << empty << blue << sand << 12 << false << false << mono << 12 << 400 << blue
                                      << sand;
        QFont pixels = fontOf(mono, 10);
        // Setting a pixel size makes pointSize() return -1. The expected 12 shows that this leads
        // to the default size and is not raised to the lower limit of 8.
        pixels.setPixelSize(20);
        QTest::newRow("sized in pixels") << pixels << blue << sand << 12 << false << false << mono << 12 << 400
                                         << blue << sand;
        // Each theme has its own fallback, black for light and #E6E6E6 for dark. The italic flag
        // survives, so bad colours do not reset the font.
        QTest::newRow("invalid colours") << fontOf(mono, 12, 400, true) << QColor() << QColor() << 12 << false << true
                                         << mono << 12 << 400 << black << pale;
        QTest::newRow("colours with alpha") << fontOf(mono, 12) << QColor(0x12, 0x34, 0xAB, 40)
                                            << QColor(0xDD, 0xCC, 0x99, 200) << 12 << false << false << mono << 12
                                            << 400 << blue << sand;
    }

    // Runs in two halves: first what the form shows after setStyle, then what OK sends. The second
    // half catches a repair that reaches the widgets but not the emitted style.
    void setStyleRepairs()
    {
        QFETCH(QFont, font);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QFETCH(int, shownSize);
        QFETCH(bool, boldChecked);
        QFETCH(bool, italicChecked);
        QFETCH(QString, sentFamily);
        QFETCH(int, sentSize);
        QFETCH(int, sentWeight);
        QFETCH(QColor, sentLight);
        QFETCH(QColor, sentDark);

        StyleDialogHarness h(Kind::Text);
        auto* dialog = static_cast<TextItemStyleDialog*>(h.dialog());
        dialog->setStyle({font, light, dark});
        QCOMPARE(h.child<QSpinBox>(QStringLiteral("spinTextSize"))->value(), shownSize);
        QCOMPARE(h.child<QToolButton>(QStringLiteral("btnTextBold"))->isChecked(), boldChecked);
        QCOMPARE(h.child<QToolButton>(QStringLiteral("btnTextItalic"))->isChecked(), italicChecked);
        // name() gives lower-case #rrggbb while the fields show upper case, so 12, 34, AB must
        // read #1234AB.
        QCOMPARE(h.field(QStringLiteral("lineEditTextHexLight"))->text(), sentLight.name().toUpper());
        QCOMPARE(h.field(QStringLiteral("lineEditTextHexDark"))->text(), sentDark.name().toUpper());

        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(h.emits, 1);
        QCOMPARE(h.text.font.family(), sentFamily);
        QCOMPARE(h.text.font.pointSize(), sentSize);
        QCOMPARE(int(h.text.font.weight()), sentWeight);
        QCOMPARE(h.text.font.italic(), italicChecked);
        QVERIFY(!h.text.font.underline());
        QCOMPARE(h.text.colorLight, sentLight);
        QCOMPARE(h.text.colorDark, sentDark);
    }

    void styleButtonsAndUnderline()
    {
        StyleDialogHarness h(Kind::Text);
        QFont font = fontOf(QStringLiteral("JetBrains Mono"), 16, 700, true);
        font.setUnderline(true);
        static_cast<TextItemStyleDialog*>(h.dialog())->setStyle({font, Qt::red, Qt::green});
        QVERIFY(h.child<QToolButton>(QStringLiteral("btnTextUnderline"))->isChecked());
        QVERIFY(h.child<QToolButton>(QStringLiteral("btnTextBold"))->font().bold());
        QVERIFY(h.child<QToolButton>(QStringLiteral("btnTextItalic"))->font().italic());
        QVERIFY(h.child<QToolButton>(QStringLiteral("btnTextUnderline"))->font().underline());
        // Both buttons start checked, so one click turns each off. Italic and the 16 points are
        // left alone and must come through unchanged, which shows that a toggle alters its own
        // attribute alone.
        h.child<QToolButton>(QStringLiteral("btnTextUnderline"))->click();
        h.child<QToolButton>(QStringLiteral("btnTextBold"))->click();
        h.click(QStringLiteral("pushButtonApply"));
        QCOMPARE(h.emits, 1);
        QVERIFY(!h.text.font.underline());
        QCOMPARE(int(h.text.font.weight()), 400);
        QVERIFY(h.text.font.italic());
        QCOMPARE(h.text.font.pointSize(), 16);
    }

    // The font sample shows the light colour only; each preview its own theme's colour.
    void fontSampleAndPreviews()
    {
        StyleDialogHarness h(Kind::Text);
        auto* sample = h.child<QLabel>(QStringLiteral("labelFontPreview"));
        QCOMPARE(sample->styleSheet(), QStringLiteral("QLabel { color: #000000; }"));
        // Changing the dark colour must leave the sample's style sheet as it was, although the
        // dark preview turns red.
        retype(h.field(QStringLiteral("lineEditTextHexDark")), QStringLiteral("#F00"));
        QCOMPARE(sample->styleSheet(), QStringLiteral("QLabel { color: #000000; }"));
        QCOMPARE(previewIn(h, "graphicsViewDark")->color(), QColor(255, 0, 0));
        QCOMPARE(previewIn(h, "graphicsViewLight")->color(), QColor(0, 0, 0));

        retype(h.field(QStringLiteral("lineEditTextHexLight")), QStringLiteral("1a2b3c"), false);
        QCOMPARE(sample->styleSheet(), QStringLiteral("QLabel { color: #1a2b3c; }"));
        QCOMPARE(previewIn(h, "graphicsViewLight")->color(), QColor(0x1A, 0x2B, 0x3C));

        // Size belongs to the font that both themes share, so one change has to reach the sample
        // and the preview alike.
        h.child<QSpinBox>(QStringLiteral("spinTextSize"))->setValue(30);
        QCOMPARE(sample->font().pointSize(), 30);
        QCOMPARE(previewIn(h, "graphicsViewDark")->font().pointSize(), 30);
        QVERIFY(previewIn(h, "graphicsViewDark")->boundingRect().height() > 38);
    }

    // A cleared field changes nothing until another edit refreshes: then that preview paints black.
    void clearedFieldThenFontChange()
    {
        StyleDialogHarness h(Kind::Text);
        static_cast<TextItemStyleDialog*>(h.dialog())->setStyle(
            {fontOf(QStringLiteral("JetBrains Mono"), 12), QColor(0x11, 0x22, 0x33), QColor(0xAA, 0xBB, 0xCC)});
        // An empty text is not a colour, so the dark preview keeps #AABBCC for now.
        retype(h.field(QStringLiteral("lineEditTextHexDark")), QString());
        QCOMPARE(previewIn(h, "graphicsViewDark")->color(), QColor(0xAA, 0xBB, 0xCC));
        // The bold button makes the previews read the fields again. The dark field is still empty,
        // which gives an invalid QColor, while the light field still holds its valid colour.
        h.child<QToolButton>(QStringLiteral("btnTextBold"))->click();
        QVERIFY(!previewIn(h, "graphicsViewDark")->color().isValid());
        QCOMPARE(previewIn(h, "graphicsViewLight")->color(), QColor(0x11, 0x22, 0x33));
        ModalAnswerer answerer;
        // OK with an empty field brings up a message instead of sending the style. Its
        // acknowledgement has to be registered before the click, and afterwards nothing may have
        // been emitted.
        answerer.acknowledgeMessage();
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(h.emits, 0);
    }

    // The list may be as tall as the window but its limit does not go below 160, as the 150 row
    // shows. The row counts agree with that height divided by the 26 pixels of an entry, rounded
    // down and capped at 12: 200 gives 7, 300 gives 11, and 346 would give 13 but stays at 12.
    void showPopupLimits_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("listHeight");
        QTest::newRow("150") << 150 << 6 << 160;
        QTest::newRow("200") << 200 << 7 << 200;
        QTest::newRow("300") << 300 << 11 << 300;
        QTest::newRow("346") << 346 << 12 << 346;
        QTest::newRow("600") << 600 << 12 << 600;
    }

    void showPopupLimits()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, visible);
        QFETCH(int, listHeight);
        QWidget window;
        window.resize(420, windowHeight);
        auto* combo = new ConstrainedFontComboBox(&window);
        combo->setGeometry(10, 10, 300, 28);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The combo starts with 12 visible items, which is also the expected result in two rows.
        // Setting 3 first proves that showPopup works the number out itself.
        combo->setMaxVisibleItems(3);
        combo->showPopup();
        QCOMPARE(combo->maxVisibleItems(), visible);
        QCOMPARE(combo->view()->maximumHeight(), listHeight);
        // The view sits inside the popup's container widget, so the limit has to be on both; the
        // container's real height is checked while the popup is still open.
        QWidget* container = combo->view()->parentWidget();
        QVERIFY(container);
        QCOMPARE(container->maximumHeight(), listHeight);
        QVERIFY(container->height() <= listHeight);
        combo->hidePopup();
    }

    void fontComboShape()
    {
        ConstrainedFontComboBox combo;
        QVERIFY(!combo.isEditable());
        QCOMPARE(combo.insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(combo.fontFilters(), QFontComboBox::AllFonts);
        QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QCOMPARE(combo.minimumContentsLength(), 18);
        QCOMPARE(combo.maxVisibleItems(), 12);
        QCOMPARE(combo.view()->minimumWidth(), 280);
        // With this hint on, Qt shows the list of a non-editable combo like a menu and ignores
        // maxVisibleItems, so the limits tested above depend on it being 0. The next check makes
        // sure that an unrelated hint still comes from the application's style.
        QCOMPARE(combo.style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &combo), 0);
        QVERIFY(combo.style()->styleHint(QStyle::SH_ComboBox_ListMouseTracking, nullptr, &combo) ==
                QApplication::style()->styleHint(QStyle::SH_ComboBox_ListMouseTracking, nullptr, &combo));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 333, 10);
        // The delegate takes the width from the option's rectangle, 333, and fixes the height at
        // 26 whatever the rectangle says, here 10.
        QCOMPARE(combo.itemDelegate()->sizeHint(option, combo.model()->index(0, 0)), QSize(333, 26));
        QVERIFY(combo.findText(QStringLiteral("JetBrains Mono")) >= 0);
    }

    void formShape()
    {
        StyleDialogHarness h(Kind::Text);
        QCOMPARE(h.dialog()->windowTitle(), QStringLiteral("Text item style"));
        QCOMPARE(h.dialog()->size(), QSize(920, 620));
        QCOMPARE(h.dialog()->minimumSize(), QSize(920, 580));
        // The lookup asks for the base class and the cast then proves that the form really holds
        // the constrained kind; a plain QFontComboBox would be found but fail the cast.
        QVERIFY(qobject_cast<ConstrainedFontComboBox*>(h.child<QFontComboBox>(QStringLiteral("fontComboText"))));
        const QStringList items = {"Selected text item", "Selected text items", "All text items in current diagram",
                                   "Current defaults only"};
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(h.applyCombo()->itemText(i), items.at(i));
        QVERIFY(h.child<QPushButton>(QStringLiteral("pushButtonOK"))->isDefault());
    }
};

TESSVAR_TEST(TextItemStyleDialogTest)
#include "TextItemStyleDialogTest.moc"
