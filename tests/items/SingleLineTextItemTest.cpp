/*
 * Drives one-line text cells through hand-made key, mouse and focus events and checks the signals,
 * text, character formats and rendered pixels that result. A second test class checks how a
 * requested font is matched to the faces its family really has, and what is imitated when a face
 * is missing. Most cell tests build a local scene, bring the cell into the wanted state, send
 * events and compare; the scene deletes the items it still holds. The font tests depend on two
 * family names that are filled in once before they run. Expectations that vary by case sit in data
 * functions, which Qt Test pairs with the test of the same name.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "SingleLineTestSupport.h"

#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace singleline_test;

namespace {

// Counts its paints, to see whether painting schedules more painting.
class CountingCell : public SingleLineTextItem {
public:
    // Read before and after a forced repaint; a difference that keeps growing without new requests
    // would mean painting triggers painting.
    int paints = 0;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        ++paints;
        SingleLineTextItem::paint(painter, option, widget);
    }
};

// Turns the format runs of the first text block into one flag per character. A fragment is a run
// of equal format, so its flag is repeated for its length: "id  " with only "id" underlined has
// runs of 2 and 2 and gives true, true, false, false. Empty text gives an empty list, and later
// blocks are not read.
QList<bool> underlineByCharacter(const SingleLineTextItem* cell)
{
    QList<bool> result;
    const QTextBlock block = cell->document()->firstBlock();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        for (int i = 0; i < fragment.length(); ++i)
            result << fragment.charFormat().fontUnderline();
    }
    return result;
}

// Delivers a mouse event straight to the item, past the scene's own hit testing and mouse
// grabbing, so the caller must pick the right target. The position is in item coordinates and is
// mapped to the scene here. The button-down position is set to the position of this same event, so
// a move does not carry the place of the earlier press.
void sendMouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, const QPointF& pos,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QGraphicsSceneMouseEvent event(type);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    event.setButton(button);
    event.setButtons(buttons);
    event.setButtonDownPos(Qt::LeftButton, pos);
    event.setButtonDownScenePos(Qt::LeftButton, item->mapToScene(pos));
    scene.sendEvent(item, &event);
}

} // namespace

class SingleLineTextItemTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before each data row, so no row
    // depends on where an earlier one left the pointer.
    void init() { parkCursor(); }

    // The last two columns are the expected second and third arguments of editingFinished.
    // Shift+Tab and Backtab are two forms of the same request and must both report as backtab. Key
    // 0 means that no key is sent and the focus moves elsewhere instead.
    void endsEditingOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("viaTab");
        QTest::addColumn<bool>("viaBacktab");
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << false << false;
        QTest::newRow("enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << false << false;
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << true << false;
        QTest::newRow("shift+tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << false << true;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false << true;
        QTest::newRow("focus loss") << 0 << 0 << false << false;
    }

    // An end by key also takes the focus from the cell, which is a second occasion to report. The
    // test therefore counts signals after both have had their chance, and checks that editing,
    // focus, editability and selection are all gone.
    void endsEditingOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, viaTab);
        QFETCH(bool, viaBacktab);

        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene);
        auto* other = new QGraphicsRectItem(0, 50, 20, 20);
        // Without this flag setFocus() on the rectangle would do nothing, and the cell would never
        // lose its focus to it.
        other->setFlag(QGraphicsItem::ItemIsFocusable);
        scene.addItem(other);
        cell->setPlainText(QStringLiteral("old"));
        QSignalSpy spy(cell, &SingleLineTextItem::editingFinished);

        // Starting to edit selects the old text, so typing "new" replaces it; without the
        // selection the result would still contain "old".
        cell->startEditing();
        QVERIFY(cell->isEditing());
        QVERIFY(cell->hasFocus());
        typeText(scene, QStringLiteral("new"));
        QCOMPARE(cell->toPlainText(), QStringLiteral("new"));

        if (key == 0)
            other->setFocus();
        else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            pressTabOn(scene, cell, key, Qt::KeyboardModifiers(modifiers));
        else
            pressKey(scene, key, Qt::KeyboardModifiers(modifiers));
        // Lets queued events run before counting, so that a delayed second report would be caught
        // too.
        QCoreApplication::processEvents();

        QCOMPARE(spy.count(), 1);
        // Taking the entry out leaves the spy empty, which is why the count at the end of the test
        // is compared with 0 and not with 1.
        const QList<QVariant> args = spy.takeFirst();
        QCOMPARE(args.at(0).value<SingleLineTextItem*>(), cell);
        QCOMPARE(args.at(1).toBool(), viaTab);
        QCOMPARE(args.at(2).toBool(), viaBacktab);
        QVERIFY(!cell->isEditing());
        QVERIFY(!cell->hasFocus());
        QVERIFY(!(cell->textInteractionFlags() & Qt::TextEditable));
        QVERIFY(!cell->textCursor().hasSelection());
        QCOMPARE(cell->toPlainText(), QStringLiteral("new"));

        // A later loss of focus of the idle cell reports nothing more.
        cell->setFocus();
        // The cell has the focus but is not being edited, so losing it here must stay silent.
        other->setFocus();
        QCOMPARE(spy.count(), 0);
    }

    void endsEditingOnceWithoutActiveScene()
    {
        // No focus-out ever arrives in an inactive scene; Return still ends editing, reported once.
        QGraphicsScene scene;
        auto* cell = addCell(scene);
        QSignalSpy spy(cell, &SingleLineTextItem::editingFinished);
        cell->startEditing();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Sent directly to the cell, because the scene's own key routing depends on a focus item
        // and this scene was never activated.
        scene.sendEvent(cell, &press);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!cell->isEditing());
        QVERIFY(!(cell->textInteractionFlags() & Qt::TextEditable));
    }

    // Two separate ways to ask for a new row: Shift with Return or Enter on a row that is not the
    // last, and the plain key on the last row. The keypad modifier that comes with Enter must not
    // disturb either of them.
    void newRowRequestKeepsEditing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("lastRow");
        QTest::newRow("shift+return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("shift+enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier)
                                     << false;
        QTest::newRow("return on last row") << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("enter on last row") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    }

    // Return and Enter normally end editing. Here Shift or isLastRow turns the same keys into one
    // newAttributeRequested, while the cell keeps its focus and its text and sends no
    // editingFinished.
    void newRowRequestKeepsEditing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, lastRow);
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene);
        cell->isLastRow = lastRow;
        cell->setPlainText(QStringLiteral("name"));
        QSignalSpy finished(cell, &SingleLineTextItem::editingFinished);
        QSignalSpy newRow(cell, &SingleLineTextItem::newAttributeRequested);
        cell->startEditing();
        pressKey(scene, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(newRow.count(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(cell->isEditing());
        QVERIFY(cell->hasFocus());
        QCOMPARE(cell->toPlainText(), QStringLiteral("name")); // no line break typed
    }

    // Qt sends ShortcutOverride before it treats a key as a shortcut; an item that accepts it gets
    // the key as an ordinary press. The editing cell has to claim all three forms of Tab this way.
    void tabIsTakenBeforeFocusNavigation()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene);
        cell->startEditing();
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Tab, Qt::ShiftModifier},
              std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
            QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
            // Cleared first, so that the acceptance checked below can come only from the cell.
            override.ignore();
            scene.sendEvent(cell, &override);
            QVERIFY(override.isAccepted());
        }
    }

    // Either the Tab key itself or a text of exactly one tab character is enough, which covers
    // input where only one of the two is filled in. Shift and Backtab turn the answer to false
    // even when the text is a tab, and two tabs in one event do not count.
    void forwardTabKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("forward");
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << true;
        QTest::newRow("tab, no text") << int(Qt::Key_Tab) << 0 << "" << true;
        QTest::newRow("shift+tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "\t" << false;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << 0 << "\t" << false;
        QTest::newRow("other key typing a tab") << int(Qt::Key_unknown) << 0 << "\t" << true;
        QTest::newRow("two tabs") << int(Qt::Key_unknown) << 0 << "\t\t" << false;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << false;
    }

    void forwardTabKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, forward);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(isForwardTabKey(&event), forward);
        // A null event is allowed and counts as no forward tab.
        QVERIFY(!isForwardTabKey(nullptr));
    }

    // The expected cursor counts only the characters that survive. Pasting x, tab, y into "abc" at
    // position 1 inserts two letters, giving "axybc" and the cursor at 1 + 2 = 3; pasting tabs
    // alone leaves it at 1.
    void pastedTabsAreStripped_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCursor");
        QTest::newRow("only a tab") << "" << 0 << "\t"
                                    << "" << 0;
        QTest::newRow("tab at the end") << "abc" << 3 << "d\t"
                                        << "abcd" << 4;
        QTest::newRow("tabs only, inside") << "abc" << 1 << "\t\t"
                                           << "abc" << 1;
        QTest::newRow("tab between letters") << "abc" << 1 << "x\ty"
                                             << "axybc" << 3;
    }

    void pastedTabsAreStripped()
    {
        QFETCH(QString, initial);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QFETCH(int, expectedCursor);
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene, initial);
        cell->startEditing();
        // textCursor() returns a copy, so the moved cursor has to be set back on the cell. Moving
        // it also drops the selection made by startEditing(); otherwise the paste would replace
        // the whole text instead of inserting into it.
        QTextCursor c = cell->textCursor();
        c.setPosition(cursor);
        cell->setTextCursor(c);
        QGuiApplication::clipboard()->setText(pasted);
        pressKey(scene, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell->toPlainText(), expected);
        QCOMPARE(cell->textCursor().position(), expectedCursor);
        // A pasted tab must not act like the Tab key, which would end editing.
        QVERIFY(cell->isEditing());
    }

    // The underline reaches up to the last non-blank character: "id  " has two underlined
    // characters and two plain ones, and a text of blanks has none.
    void underlineLeavesTrailingBlanks()
    {
        QGraphicsScene scene;
        auto* cell = addCell(scene, QStringLiteral("id  "));
        cell->setUnderlined(true);
        QCOMPARE(underlineByCharacter(cell), QList<bool>({true, true, false, false}));

        // The underlined state stays on from here through the next text, so each replacement of
        // the text must work out the underlined range afresh.
        cell->setPlainText(QStringLiteral("  "));
        QCOMPARE(underlineByCharacter(cell), QList<bool>({false, false}));

        cell->setPlainText(QStringLiteral("key_id"));
        // Round brackets build a list of six equal flags, one for each character of "key_id";
        // braces would list the values themselves.
        QCOMPARE(underlineByCharacter(cell), QList<bool>(6, true));
        cell->setUnderlined(false);
        QCOMPARE(underlineByCharacter(cell), QList<bool>(6, false));
    }

    // An underline set on the font is dropped, since only setUnderlined() may switch it on. If it
    // stayed in the font, trailing blanks would be underlined as well and turning the state off
    // would not remove it.
    void underlineIsNeverAFontAttribute()
    {
        SingleLineTextItem cell;
        QFont font = cell.font();
        font.setUnderline(true);
        cell.setFont(font);
        cell.setPlainText(QStringLiteral("name"));
        // Called by hand, so the checks below hold after the formatting step has surely run.
        cell.applyUnderlineFormat();
        QVERIFY(!cell.font().underline());
        QCOMPARE(underlineByCharacter(&cell), QList<bool>(4, false));
    }

    // Text typed into an empty document takes the character format left at the cursor. Once the
    // underlined "id" is deleted there are no characters left to reformat, so switching the
    // underline off must also reach that remembered format, or "ab" would come out underlined.
    void emptiedTextTypesWithoutUnderline()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene, QStringLiteral("id"));
        cell->setUnderlined(true);
        cell->startEditing();
        // One Delete empties the cell because startEditing() has selected the whole text.
        pressKey(scene, Qt::Key_Delete);
        QVERIFY(cell->toPlainText().isEmpty());
        cell->setUnderlined(false);
        typeText(scene, QStringLiteral("ab"));
        QCOMPARE(underlineByCharacter(cell), QList<bool>({false, false}));
    }

    // Changing a document's format requests a repaint, so a paint that changed the format each
    // time would never come to rest. The trailing blanks matter here, as they make the text need
    // two different formats.
    void underlineStepDoesNotRepaintForever()
    {
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        auto* cell = new CountingCell;
        scene.addItem(cell);
        cell->setPlainText(QStringLiteral("id  "));
        cell->setUnderlined(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(cell->paints > 0);
        tessvar_test::flushEvents();

        // The starting values are read only after the first paints are done, so that showing the
        // window does not count as part of the repaint under test.
        const int paints = cell->paints;
        const int undoSteps = cell->document()->availableUndoSteps();
        QSignalSpy changes(cell->document(), &QTextDocument::contentsChanged);
        view.viewport()->update();
        // update() only schedules a paint, so the test has to wait for the counter to move.
        QTRY_VERIFY(cell->paints > paints);
        const int afterOneRepaint = cell->paints;
        tessvar_test::flushEvents();
        // One request may lead to no further paints once events have been flushed. The next two
        // checks look for the cause: a paint that touched the document would emit contentsChanged
        // or add an undo step.
        QCOMPARE(cell->paints, afterOneRepaint);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(cell->document()->availableUndoSteps(), undoSteps);
    }

    // The rectangle must reach at least 2 units beyond the text on every side, with the text
    // starting at the origin. For text 80 wide and 16 high that is from (-2, -2) to (82, 18).
    // naturalWidth() is the bare advance, without that margin.
    void boundingRectCoversText()
    {
        SingleLineTextItem cell;
        cell.setPlainText(QStringLiteral("customer_id"));
        const QFontMetricsF fm(cell.font());
        const QRectF r = cell.boundingRect();
        QVERIFY(r.contains(
            QRectF(-2, -2, fm.horizontalAdvance(QStringLiteral("customer_id")) + 4, fm.height() + 4)));
        QCOMPARE(cell.naturalWidth(), fm.horizontalAdvance(QStringLiteral("customer_id")));

        cell.setPlainText(QStringLiteral("customer_identifier_long"));
        QVERIFY(cell.boundingRect().width() > r.width());

        QFont bigger = cell.font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
        // Measured again, because the text has changed since the first rectangle was taken; only
        // the font may differ in this comparison.
        const QRectF beforeFont = cell.boundingRect();
        cell.setFont(bigger);
        QVERIFY(cell.boundingRect().height() > beforeFont.height());
    }

    // A cell whose rectangle is cached gets one change; its rectangle must then equal that of a cell built
    // in the final state from scratch.
    void boundingRectFollowsEveryChange_data()
    {
        // The number selects a case of the switch in the test. Where the text is empty, the
        // rectangle has to follow the placeholder, so a change of placeholder or font must still
        // alter it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("change");
        QTest::newRow("font wider, empty cell") << QString() << 0;
        QTest::newRow("font wider, text") << QStringLiteral("id") << 0;
        QTest::newRow("default font of the document") << QString() << 1;
        QTest::newRow("placeholder assigned") << QString() << 2;
        QTest::newRow("placeholder edited in place") << QString() << 3;
        QTest::newRow("text typed through a document cursor") << QStringLiteral("id") << 4;
        QTest::newRow("text emptied through the document") << QStringLiteral("customer_identifier") << 5;
        QTest::newRow("text width") << QStringLiteral("id") << 6;
    }

    void boundingRectFollowsEveryChange()
    {
        QFETCH(QString, text);
        QFETCH(int, change);
        QFont wide = QFont(QStringLiteral("JetBrains Mono"));
        // Six extra pixels after each character widen any text, even when the named family is not
        // installed and Qt substitutes another. The 11 characters of "column_name" grow by about
        // 66.
        wide.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        // Used for both cells, so the only difference between them is that one was asked for its
        // rectangle before the change and the other was not.
        auto setUp = [&text](SingleLineTextItem& cell) {
            cell.placeholderText = QStringLiteral("column_name");
            cell.setFont(QFont(QStringLiteral("JetBrains Mono")));
            if (!text.isEmpty())
                cell.setPlainText(text);
        };
        auto apply = [&](SingleLineTextItem& cell) {
            switch (change) {
            case 0:
                cell.setFont(wide);
                break;
            case 1:
                // Goes around the cell's own setFont(), so a cache refreshed only there would keep
                // the old size.
                cell.document()->setDefaultFont(wide);
                break;
            case 2:
                cell.placeholderText = QStringLiteral("a_much_longer_placeholder");
                break;
            case 3:
                // The placeholder is a plain public member, and appending to it calls no method of
                // the cell. A stale rectangle can be noticed only by comparing the value when the
                // rectangle is asked for.
                cell.placeholderText.append(QStringLiteral("_with_a_long_tail"));
                break;
            case 4: {
                // Edits the document with a separate cursor, so the cell does not learn of it
                // through any of its own text methods.
                QTextCursor cursor(cell.document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(QStringLiteral("_of_the_customer"));
                break;
            }
            case 5:
                cell.document()->clear();
                break;
            case 6:
                cell.setTextWidth(300);
                break;
            }
        };

        QGraphicsScene scene;
        auto* cell = addCell(scene);
        setUp(*cell);
        const QRectF before = cell->boundingRect();
        // A second request with nothing changed in between must return the same rectangle.
        QCOMPARE(cell->boundingRect(), before);
        apply(*cell);
        const QRectF after = cell->boundingRect();

        SingleLineTextItem fresh;
        setUp(fresh);
        apply(fresh);
        QCOMPARE(after, fresh.boundingRect());
        // Makes sure the change has an effect at all; otherwise an outdated cached rectangle would
        // pass the comparison above.
        QVERIFY(after != before);
        // The scene indexes the item by its new rectangle.
        QVERIFY(scene.items(cell->mapToScene(after).boundingRect()).contains(cell));
    }

    // The cell stays empty throughout, so the only thing that can remove the grey pixels is the
    // start of editing.
    void placeholderShownOnlyWhileIdle()
    {
        QGraphicsScene scene;
        scene.setSceneRect(0, 0, 200, 40);
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* cell = addCell(scene);
        cell->setPos(10, 10);
        cell->placeholderText = QStringLiteral("column_name");
        view.resize(220, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // An exposed window need not be the active one, so the scene is activated by hand for the
        // editing step.
        activate(scene);

        // Qt::gray, antialiased on white (nearly neutral); a text caret would be black.
        auto grayPixels = [&view]() {
            // grab() paints the view on the spot, so no waiting for a scheduled repaint is needed.
            const QImage image = view.grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // Qt::gray is (160, 160, 164): the channels differ by at most 4 and red is
                    // 0xa0, so it counts. An even blend with white has red near 207, or 0xcf, and
                    // counts too, while white and black fall outside the range.
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - c.blue()) <= 8 && qAbs(c.green() - c.blue()) <= 8 && c.red() >= 0x90 &&
                        c.red() <= 0xe0)
                        ++count;
                }
            return count;
        };
        QVERIFY(grayPixels() > 10);
        cell->startEditing();
        QCOMPARE(grayPixels(), 0);
    }

    // Each mark is drawn once with a widget and once without. The highlight is expected in both,
    // the edit frame only with a widget.
    void highlightAndEditFrame_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("editFrame");
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("highlighted") << true << false << true;
        QTest::newRow("highlighted, export") << true << false << false;
        QTest::newRow("edit frame") << false << true << true;
        QTest::newRow("edit frame, export") << false << true << false;
    }

    void highlightAndEditFrame()
    {
        QFETCH(bool, highlighted);
        QFETCH(bool, editFrame);
        QFETCH(bool, onScreen);
        // The theme is one object shared by the whole process, so its colours and kind are saved
        // before switching to the light theme, which gives the pixel checks a known base.
        ThemeManager& theme = ThemeManager::instance();
        const ThemeColors savedColors = theme.colors();
        const ThemeKind savedKind = theme.kind();
        theme.setTheme(ThemeKind::Light);

        SingleLineTextItem cell;
        cell.setFont(QFont(QStringLiteral("JetBrains Mono"), 12));
        cell.setPlainText(QStringLiteral("        ")); // blanks: nothing but the two marks is drawn
        cell.highlighted = highlighted;
        cell.showEditFrame = editFrame;
        const QRectF bounds = cell.boundingRect();
        // Two pixels larger than the cell in each direction; the shift below leaves a border of
        // one pixel around it. With bounds starting at (-2, -2), the painter moves by (3, 3).
        QImage image(bounds.size().toSize() + QSize(2, 2), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            painter.translate(-bounds.topLeft() + QPointF(1, 1));
            QStyleOptionGraphicsItem option;
            option.exposedRect = bounds;
            QWidget widget;
            // A null widget marks drawing without a screen, just as QGraphicsScene::render()
            // passes none to the items.
            cell.paint(&painter, &option, onScreen ? &widget : nullptr);
        }
        // Restored before the first check, because a failing QCOMPARE leaves the function at once
        // and the light theme would then carry over into later tests.
        theme.restoreColors(savedColors, savedKind);

        // #0078d7 at alpha 100 over white is about (155, 202, 239) all over the cell.
        const QColor centre = image.pixelColor(image.rect().center());
        // For green, 255 * 155/255 + 120 * 100/255 is about 155 + 47 = 202. The tolerance of 3
        // takes up rounding in the blend.
        const bool centreTinted = qAbs(centre.red() - 155) <= 3 && qAbs(centre.green() - 202) <= 3 &&
                                  qAbs(centre.blue() - 239) <= 3;
        QCOMPARE(centreTinted, highlighted);
        // The frame must leave the middle of the cell unpainted, so without a highlight the centre
        // is still pure white.
        QCOMPARE(centre == QColor(Qt::white), !highlighted);
        // The frame is the opaque edge-selection colour: pixels far bluer than the tint.
        int framePixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The tint alone has a blue minus red of 239 - 155 = 84, below the limit, so a
                // highlighted cell without a frame counts no pixels here.
                if (c.blue() - c.red() > 120)
                    ++framePixels;
            }
        QCOMPARE(framePixels > 0, editFrame && onScreen);
    }

    // Covers the path without a widget, where the text itself must still leave ink on the image.
    void exportDrawsGlyphPaths()
    {
        QGraphicsScene scene;
        auto* cell = addCell(scene);
        cell->setFont(QFont(QStringLiteral("JetBrains Mono"), 12));
        cell->setDefaultTextColor(Qt::black);
        const QRectF area(0, 0, 200, 40);
        scene.setSceneRect(area);
        // An empty cell without a placeholder must leave the image blank, so the ink counted later
        // can come only from the text.
        QCOMPARE(inkPixels(renderWithoutWidget(scene, area), qRgb(255, 255, 255)), 0);

        cell->setPlainText(QStringLiteral("customer_id"));
        const QImage image = renderWithoutWidget(scene, area);
        QVERIFY(inkPixels(image, qRgb(255, 255, 255)) > 50);
        QVERIFY(image.pixelColor(0, 39) == QColor(Qt::white)); // below the text stays empty
    }

    // No text width is set, so the right edge of the aligned line is the natural width of the text
    // itself, and the ink of "INT" has to end there.
    void exportRightAlignedEndsAtTheAdvance()
    {
        QGraphicsScene scene;
        auto* cell = addCell(scene);
        cell->setFont(QFont(QStringLiteral("JetBrains Mono"), 12));
        cell->setDefaultTextColor(Qt::black);
        cell->setPlainText(QStringLiteral("INT"));
        cell->setAlignment(Qt::AlignRight);
        const QRectF area(0, 0, 120, 30);
        scene.setSceneRect(area);
        const QImage image = renderWithoutWidget(scene, area);
        // Stays at -1 if nothing is drawn; the computed edge is then 0 and the final check fails
        // instead of passing on a blank image.
        int rightmostInk = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 200)
                    rightmostInk = std::max(rightmostInk, x);
        // Column numbers start at 0, so ink in column 29 ends at x = 30, hence the + 1. The
        // tolerance leaves room for the small gap beside the last letter and for antialiasing.
        QVERIFY(qAbs(rightmostInk + 1 - cell->naturalWidth()) <= 1.5);
    }

    void exportUnderlineSkipsTrailingBlanks()
    {
        QGraphicsScene scene;
        auto* cell = addCell(scene);
        const QFont font(QStringLiteral("JetBrains Mono"), 12);
        cell->setFont(font);
        cell->setDefaultTextColor(Qt::black);
        cell->setPlainText(QStringLiteral("id    "));
        cell->setUnderlined(true);
        const QRectF area(0, 0, 120, 30);
        scene.setSceneRect(area);
        const QImage image = renderWithoutWidget(scene, area);
        // Measured with the resolved font and not the requested one, since resolving may swap a
        // missing face; the two flags are not needed here and are left out.
        const QFontMetricsF fm(resolveRenderFont(font, nullptr, nullptr));
        // The cell sits at the origin, so the ascent gives the baseline and underlinePos() the
        // distance below it. An ascent of 15.4 and an offset of 1.2 give row 16, and the rows 15
        // to 17 are searched.
        const int y = int(fm.ascent() + fm.underlinePos());
        const qreal idWidth = fm.horizontalAdvance(QStringLiteral("id"));
        // Counts dark pixels over three neighbouring rows, so one column can add up to 3.
        auto inkInRow = [&image, y](int from, int to) {
            int count = 0;
            for (int x = from; x < to; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    if (qGray(image.pixel(x, y + dy)) < 160)
                        ++count;
            return count;
        };
        // For an "id" 20 wide this scans columns 1 to 18 and asks for at least 18 dark pixels, the
        // count of an unbroken line one pixel thick. The outermost columns are left out, as
        // antialiasing may lighten them.
        QVERIFY(inkInRow(1, int(idWidth) - 1) >= int(idWidth) - 2);
        // Begins two columns after "id" and runs across the four trailing blanks, where an
        // underline would show as ink.
        QCOMPARE(inkInRow(int(idWidth) + 2, 100), 0);
    }

    // Renders the same placeholder from an upright and an italic font and expects identical
    // images, so the italic setting must not reach the placeholder.
    void exportPlaceholderIsUpright()
    {
        auto render = [](bool italic) {
            QGraphicsScene scene;
            auto* cell = addCell(scene);
            QFont font(QStringLiteral("JetBrains Mono"), 12);
            font.setItalic(italic);
            cell->setFont(font);
            cell->placeholderText = QStringLiteral("type");
            const QRectF area(0, 0, 120, 30);
            scene.setSceneRect(area);
            return renderWithoutWidget(scene, area);
        };
        const QImage upright = render(false);
        // Two blank images would be equal as well, so the placeholder is first shown to be drawn.
        QVERIFY(inkPixels(upright, qRgb(255, 255, 255)) > 10);
        QCOMPARE(render(true), upright);
    }

    // The limit applies to the straight distance and must be exceeded, not just reached. A move of
    // (3, 4) measures sqrt(9 + 16) = 5 and starts nothing, although its horizontal and vertical
    // parts add up to 7; 5.01 starts a drag.
    void rowDragThreshold_data()
    {
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("drags");
        QTest::newRow("exactly 5 units") << QPointF(5, 0) << false << 0;
        QTest::newRow("5 units diagonally") << QPointF(3, 4) << false << 0;
        QTest::newRow("5.01 units") << QPointF(5.01, 0) << false << 1;
        QTest::newRow("far, but editing selects text") << QPointF(30, 0) << true << 0;
    }

    // Plays press, move and release on an entity with one attribute row. Below the limit or while
    // editing nothing starts; above it the drag begins, survives further moves and ends with the
    // release.
    void rowDragThreshold()
    {
        QFETCH(QPointF, move);
        QFETCH(bool, editing);
        QFETCH(int, drags);
        QGraphicsScene scene;
        activate(scene);
        auto* entity = new EntityItem(QStringLiteral("customer"), QSizeF(150, 70));
        scene.addItem(entity);
        entity->setPos(100, 50);
        entity->addAttribute(QStringLiteral("customer_id"), QStringLiteral("INT"), true, false, false, false);
        if (editing)
            QVERIFY(entity->beginEditingCell(CellRef::name(0)));

        // The events go where the scene would send them: to the editor while it edits, else to the box.
        const QPointF scenePress = entity->mapToScene(entity->nameCell(0).pos() + QPointF(4, 4));
        // Asks the scene for the topmost item at the press point, so the check below proves that
        // the box takes the mouse while idle and the editor takes it while editing.
        QGraphicsItem* target = scene.itemAt(scenePress, QTransform());
        QVERIFY(target);
        QCOMPARE(target == entity, !editing);
        // The box and the editor have different origins, so the point is converted for whichever
        // one was hit.
        const QPointF press = target->mapFromScene(scenePress);
        sendMouse(scene, target, QEvent::GraphicsSceneMousePress, press, Qt::LeftButton, Qt::LeftButton);
        sendMouse(scene, target, QEvent::GraphicsSceneMouseMove, press + move, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(entity->isAttributeDragActive(), drags > 0);
        // Dragging a row must not move the entity, whether or not the drag has started.
        QCOMPARE(entity->pos(), QPointF(100, 50));
        // An active drag shows in two places: the closed-hand cursor on the box and the faded name
        // cell of the dragged row.
        if (drags) {
            QVERIFY(entity->hasCursor());
            QCOMPARE(entity->cursor().shape(), Qt::ClosedHandCursor);
            QCOMPARE(entity->nameCell(0).opacity(), 0.35);
            // Further moves belong to the same drag.
            sendMouse(scene, target, QEvent::GraphicsSceneMouseMove, press + move * 3, Qt::NoButton,
                      Qt::LeftButton);
            QVERIFY(entity->isAttributeDragActive());
        }
        sendMouse(scene, target, QEvent::GraphicsSceneMouseRelease, press + move, Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!entity->isAttributeDragActive());
        // After the release the box may have no cursor or some other one, but the drag cursor must
        // be gone.
        QVERIFY(!entity->hasCursor() || entity->cursor().shape() != Qt::ClosedHandCursor);
    }

    // Each row lacks one of the two conditions: the cell within an entity has the flag off, and
    // the cell with the flag on stands alone in the scene.
    void rowDragNeedsTheFlagAndAnEntity_data()
    {
        QTest::addColumn<bool>("inEntity");
        QTest::addColumn<bool>("flag");
        // The editor over an entity's cell leaves row drags to the box.
        QTest::newRow("editor of an entity cell") << true << false;
        QTest::newRow("flag, but no entity") << false << true;
    }

    void rowDragNeedsTheFlagAndAnEntity()
    {
        QFETCH(bool, inEntity);
        QFETCH(bool, flag);
        QGraphicsScene scene;
        SingleLineTextItem* cell = nullptr;
        if (inEntity) {
            auto* entity = new EntityItem(QStringLiteral("customer"), QSizeF(150, 70));
            scene.addItem(entity);
            entity->addAttribute(QStringLiteral("customer_id"), QStringLiteral("INT"), false, false, false,
                                 false);
            cell = entity->focusCell(CellRef::name(0));
        } else {
            cell = addCell(scene, QStringLiteral("customer_id"));
        }
        // Stops here if the entity handed out no cell, before the pointer is used.
        QVERIFY(cell);
        cell->rowDragEnabled = flag;
        QSignalSpy spy(cell, &SingleLineTextItem::dragStarted);
        sendMouse(scene, cell, QEvent::GraphicsSceneMousePress, QPointF(2, 2), Qt::LeftButton,
                  Qt::LeftButton);
        // Moves 38 units, far beyond the 5 that start a drag on the box, so distance cannot be the
        // reason why nothing starts.
        sendMouse(scene, cell, QEvent::GraphicsSceneMouseMove, QPointF(40, 2), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!cell->hasCursor());
    }

    // An idle cell is neither editable nor selectable; a double click alone, without a press sent
    // before it, must make it editable and give it the focus.
    void doubleClickStartsEditing()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene, QStringLiteral("orders"));
        QVERIFY(!(cell->textInteractionFlags() & Qt::TextEditable));
        QVERIFY(!(cell->flags() & QGraphicsItem::ItemIsSelectable));
        sendMouse(scene, cell, QEvent::GraphicsSceneMouseDoubleClick, QPointF(3, 3), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(cell->isEditing());
        QVERIFY(cell->textInteractionFlags() & Qt::TextEditable);
        QVERIFY(cell->hasFocus());
    }

    // Typing replaces a selection, so a single "x" must leave just "x". Had the text not been
    // selected, the letters of "orders" would remain beside it.
    void startEditingSelectsEverything()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene, QStringLiteral("orders"));
        cell->startEditing();
        QCOMPARE(cell->textCursor().selectedText(), QStringLiteral("orders"));
        typeText(scene, QStringLiteral("x"));
        QCOMPARE(cell->toPlainText(), QStringLiteral("x"));
    }

    // Deleting the cell takes it out of the scene while it has the focus, and losing the focus
    // normally ends editing with a report. During destruction that report must not go out, as
    // receivers would be handed a pointer to a dying object.
    void destroyingAnEditingCellReportsNothing()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = addCell(scene);
        cell->startEditing();
        int reports = 0;
        connect(cell, &SingleLineTextItem::editingFinished, this, [&reports]() { ++reports; });
        delete cell;
        QCOMPARE(reports, 0);
    }
};

// Faces of a test-registered family decide what an export must imitate.
class RenderFontTest : public QObject {
    Q_OBJECT

private:
    // Both names are set in initTestCase(); the first family offers a single upright face, the
    // second has regular, bold, italic and bold italic.
    QString regularOnlyFamily_;
    QString fullFamily_;

    // Registers the files with the application and returns the family name of the last one, so all
    // files passed together are expected to belong to one family. An empty string means that a
    // file could not be loaded or holds no family; files registered before it stay registered.
    static QString registerFonts(const QStringList& files)
    {
        QString family;
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0)
                return QString();
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                return QString();
            family = families.first();
        }
        return family;
    }

private slots:
    // Runs once before the other tests of the class. Skipping here skips the whole class, so no
    // test runs with an empty family name.
    void initTestCase()
    {
        // One face only: "Regular".
        regularOnlyFamily_ =
            registerFonts({QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf")});
        const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
        fullFamily_ = registerFonts({dir + "DejaVuSerif.ttf", dir + "DejaVuSerif-Bold.ttf",
                                     dir + "DejaVuSerif-Italic.ttf", dir + "DejaVuSerif-BoldItalic.ttf"});
        if (regularOnlyFamily_.isEmpty() || fullFamily_.isEmpty())
            QSKIP("The DejaVu font files of fonts-dejavu-core are not installed");
        // The tests for missing faces hold only while this family has exactly one style. Another
        // installed file of the same family would add styles, and this check would then fail
        // first.
        QCOMPARE(QFontDatabase::styles(regularOnlyFamily_), QStringList{QStringLiteral("Regular")});
    }

    // Bold italic asks for one face that has both properties. The last column is the expected
    // answer, false for each style that the one-face family does not offer.
    void styleFaces_data()
    {
        QTest::addColumn<bool>("regularOnly");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("has");
        QTest::newRow("regular-only: regular") << true << false << false << true;
        QTest::newRow("regular-only: bold") << true << true << false << false;
        QTest::newRow("regular-only: italic") << true << false << true << false;
        QTest::newRow("regular-only: bold italic") << true << true << true << false;
        QTest::newRow("full: bold") << false << true << false << true;
        QTest::newRow("full: italic") << false << false << true << true;
        QTest::newRow("full: bold italic") << false << true << true << true;
    }

    void styleFaces()
    {
        QFETCH(bool, regularOnly);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, has);
        QCOMPARE(fontHasStyleFace(regularOnly ? regularOnlyFamily_ : fullFamily_, bold, italic), has);
    }

    // With no styles listed there is nothing to judge by, so an unknown family is treated as
    // complete: the requested weight and slant are kept and nothing is imitated.
    void familyWithoutStylesHasEveryFace()
    {
        const QString unknown = QStringLiteral("No Such Family For Tessvar");
        QVERIFY(QFontDatabase::styles(unknown).isEmpty());
        QVERIFY(fontHasStyleFace(unknown, true, true));
        // Both flags start as true, so a false afterwards must have been written by the call.
        bool synthBold = true;
        bool synthItalic = true;
        QFont font(unknown, 12, QFont::Bold, true);
        const QFont resolved = resolveRenderFont(font, &synthBold, &synthItalic);
        QVERIFY(!synthBold);
        QVERIFY(!synthItalic);
        QCOMPARE(resolved.weight(), QFont::Bold);
        QCOMPARE(resolved.style(), QFont::StyleItalic);
    }

    // A family without a bold face falls back to weight 400, and boldness is imitated from some
    // point above 500: 500 gives plain 400, while 600 gives 400 plus the flag. The full family has
    // a real bold face, so 600 becomes 700 with no imitation. Slant is decided separately, so bold
    // italic on the one-face family sets both flags.
    void resolvesMissingFaces_data()
    {
        QTest::addColumn<bool>("regularOnly");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("expectedWeight");
        QTest::addColumn<bool>("expectedItalic");
        QTest::addColumn<bool>("synthBold");
        QTest::addColumn<bool>("synthItalic");
        QTest::newRow("regular-only: regular") << true << 400 << false << 400 << false << false << false;
        QTest::newRow("regular-only: medium is not bold")
            << true << 500 << false << 400 << false << false << false;
        QTest::newRow("regular-only: semibold") << true << 600 << false << 400 << false << true << false;
        QTest::newRow("regular-only: bold") << true << 700 << false << 400 << false << true << false;
        QTest::newRow("regular-only: italic") << true << 400 << true << 400 << false << false << true;
        QTest::newRow("regular-only: bold italic") << true << 700 << true << 400 << false << true << true;
        QTest::newRow("full: bold italic") << false << 700 << true << 700 << true << false << false;
        QTest::newRow("full: semibold") << false << 600 << false << 700 << false << false << false;
        QTest::newRow("full: italic") << false << 400 << true << 400 << true << false << false;
    }

    void resolvesMissingFaces()
    {
        QFETCH(bool, regularOnly);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(int, expectedWeight);
        QFETCH(bool, expectedItalic);
        QFETCH(bool, synthBold);
        QFETCH(bool, synthItalic);
        QFont font(regularOnly ? regularOnlyFamily_ : fullFamily_, 12);
        font.setWeight(QFont::Weight(weight));
        font.setItalic(italic);
        // The flags start as the opposite of what is expected, so a call that leaves one untouched
        // fails the test.
        bool fakeBold = !synthBold;
        bool fakeItalic = !synthItalic;
        const QFont resolved = resolveRenderFont(font, &fakeBold, &fakeItalic);
        QCOMPARE(int(resolved.weight()), expectedWeight);
        QCOMPARE(resolved.style() != QFont::StyleNormal, expectedItalic);
        QCOMPARE(fakeBold, synthBold);
        QCOMPARE(fakeItalic, synthItalic);
        // Resolving may change only weight and slant; family and size must come through as
        // requested. The strategy bits ask for outlines and keep Qt from taking glyphs from other
        // families.
        QCOMPARE(resolved.family(), font.family());
        QCOMPARE(resolved.pointSize(), 12);
        QVERIFY(resolved.styleStrategy() & QFont::NoFontMerging);
        QVERIFY(resolved.styleStrategy() & QFont::ForceOutline);
        QVERIFY(resolved.styleStrategy() & QFont::PreferOutline);
        // Either flag pointer may be left out.
        QCOMPARE(resolveRenderFont(font, nullptr, nullptr), resolved);
    }

    // Compares the amount of ink in three renderings of one word, all from the family that has
    // only the upright regular face, so any difference must come from the imitation.
    void missingBoldIsImitatedByStroking()
    {
        // Despite its name this returns the rendered image; the counting is done by inkPixels()
        // afterwards.
        auto ink = [this](bool bold, bool italic) {
            QGraphicsScene scene;
            auto* cell = addCell(scene);
            QFont font(regularOnlyFamily_, 14);
            font.setBold(bold);
            font.setItalic(italic);
            cell->setFont(font);
            cell->setDefaultTextColor(Qt::black);
            cell->setPlainText(QStringLiteral("Hamburg"));
            const QRectF area(0, 0, 160, 40);
            scene.setSceneRect(area);
            return renderWithoutWidget(scene, area);
        };
        const QImage regular = ink(false, false);
        const int regularInk = inkPixels(regular, qRgb(255, 255, 255));
        // Enough ink is needed first, as the relative limits below mean nothing for an almost
        // empty image.
        QVERIFY(regularInk > 50);
        // Bold has to add more than a tenth: with 300 regular pixels it needs over 330.
        // Multiplying before dividing keeps the integer arithmetic from rounding the factor down
        // to 1.
        QVERIFY(inkPixels(ink(true, false), qRgb(255, 255, 255)) > regularInk * 11 / 10);
        // A missing italic is a sheared path: other pixels, about the same ink.
        const QImage italic = ink(false, true);
        QVERIFY(italic != regular);
        // With 300 regular pixels the slanted text may differ by fewer than 75. That tells
        // slanting apart from thickening, while the check before it makes sure the slant is not
        // simply ignored.
        QVERIFY(qAbs(inkPixels(italic, qRgb(255, 255, 255)) - regularInk) < regularInk / 4);
    }
};

// The moc file included at the end holds the meta-object code of both classes. It is needed
// because they are defined in a source file and not in a header, and Qt Test finds the test slots
// through it.
TESSVAR_TEST(SingleLineTextItemTest)
TESSVAR_TEST(RenderFontTest)
#include "SingleLineTextItemTest.moc"
