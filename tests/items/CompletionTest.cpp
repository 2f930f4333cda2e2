/*
 * Drives the type name completion of a text cell through a real scene and view: typed keys filter
 * the dialect's names, the popup shows them, and keys or clicks take one. Most tests build a
 * fixture, start editing, send keys to the scene and then read the popup, the cell text and the
 * recorded signals. The recasing rows check the letter case of a suggestion without any scene. The
 * last tests destroy view and cell in either order to pin down how long the popup lives.
 */
#include "TestRegistry.h"

#include "SingleLineTestSupport.h"

#include "diagram/scene/ERScene.h"
#include "model/DialectCatalogue.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace singleline_test;

namespace {

// A type cell in a shown diagram view whose viewport starts at scene (0, 0).
struct TypeCellFixture {
    // The view is built on the scene, so the scene must be declared first; members are destroyed
    // in reverse, which takes the view down before the scene it shows.
    ERScene scene;
    QGraphicsView view{&scene};
    // The scene owns the cell once it is added; a test that deletes it early takes it out of the
    // scene by doing so.
    SingleLineTextItem* cell = nullptr;

    // The view has the size of the scene rectangle, no frame, no scroll bars and top left
    // alignment, so one scene unit is one viewport pixel. The placement tests count on this: a
    // cell at x 500 lies 100 pixels from the right edge.
    explicit TypeCellFixture(const QString& dialect, const QPointF& cellPos = QPointF(20, 20))
    {
        scene.setDialect(dialect);
        scene.setSceneRect(0, 0, 600, 400);
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(600, 400);
        cell = new SingleLineTextItem;
        cell->completionEnabled = true;
        cell->setFont(QFont(QStringLiteral("JetBrains Mono"), 10));
        cell->setPos(cellPos);
        scene.addItem(cell);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        // Follows the showing of the view, since the tests need an active scene for the cell to
        // take focus and receive keys.
        activate(scene);
    }

    // Null until the cell has a completer, so popupVisible() is false both without a completer and
    // with a hidden popup.
    QAbstractItemView* popup() const { return cell->completer() ? cell->completer()->popup() : nullptr; }
    bool popupVisible() const { return popup() && popup()->isVisible(); }

    // Reads the filtered model, not the whole catalogue, in row order. The cell must already have
    // a completer.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel* model = cell->completer()->completionModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // Needs an existing popup; with no current row the index is invalid and the name comes back
    // empty.
    QString currentName() const { return popup()->currentIndex().data().toString(); }

    // The cell's rectangle in viewport pixels.
    QRect cellRect() const
    {
        // The mapped polygon has whole-number corners and its bounding rectangle includes them, so
        // bottom() is the cell's lower edge itself and width() is one more than the distance
        // between the sides.
        return view.mapFromScene(cell->mapRectToScene(cell->boundingRect())).boundingRect();
    }
};

// Keeps the catalogue order, so comparing the result with the popup's rows checks their order as
// well as their content.
QStringList catalogueNamesStartingWith(const QString& dialect, const QString& prefix)
{
    QStringList result;
    for (const QString& name : dataTypesForDialect(dialect))
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            result << name;
    return result;
}

// A catalogue name that no other name of the dialect begins with.
QString uniqueCatalogueName(const QString& dialect)
{
    // Every name begins with itself, so a count of one means that no other name shares it as a
    // prefix. If there is no such name the result is empty, which the caller must check.
    for (const QString& name : dataTypesForDialect(dialect))
        if (catalogueNamesStartingWith(dialect, name).size() == 1)
            return name;
    return QString();
}

} // namespace

class CompletionTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. Where the pointer stands matters here: a cell
    // that loses focus while the pointer is over its popup goes on editing.
    void init() { parkCursor(); }

    // The expected texts fit one rule: a suggestion letter takes the case of the typed letter at
    // the same position, and past the typed text the last case met carries on. With no letter
    // typed the suggestion stays as it is.
    void recasing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower") << "varc"
                               << "VARCHAR"
                               << "varchar";
        QTest::newRow("upper") << "VARC"
                               << "VARCHAR"
                               << "VARCHAR";
        QTest::newRow("capitalised") << "Varc"
                                     << "VARCHAR"
                                     << "Varchar";
        // The first three letters follow V, a and r; the upper C then sets the case for the rest,
        // giving VarCHAR.
        QTest::newRow("camel, last letter upper") << "VarC"
                                                  << "VARCHAR"
                                                  << "VarCHAR";
        QTest::newRow("nothing typed") << ""
                                       << "Int4"
                                       << "Int4";
        QTest::newRow("no letters") << "4_"
                                    << "Int4"
                                    << "Int4";
        QTest::newRow("upper with digits") << "INT4"
                                           << "int4range"
                                           << "INT4RANGE";
        // The W stands at position 5 in both texts, so everything from there on turns upper while
        // Time keeps its typed case.
        QTest::newRow("mixed across a blank") << "Time W"
                                              << "time with time zone"
                                              << "Time WITH TIME ZONE";
        // The blank lies against the M and brings no case of its own, so the lower case of the i
        // stays in force, and the m that follows keeps it.
        QTest::newRow("blank keeps the flag") << "Ti m"
                                              << "TIMESTAMP"
                                              << "Timestamp";
        // The typed b falls on the underscore, which has no case to change, so the upper case of
        // the A still holds for the B and the Z.
        QTest::newRow("non-letters never change") << "Ab"
                                                  << "a_b-9 z"
                                                  << "A_B-9 Z";
        // These characters are letters but not upper case, so they count as lower and the whole
        // name is lowered.
        QTest::newRow("caseless letters only") << QString::fromUtf8("日本") << "VARCHAR"
                                               << "varchar";
        QTest::newRow("non-ASCII upper") << QString::fromUtf8("ÄB") << "abc"
                                         << "ABC";
        QTest::newRow("non-ASCII mixed") << QString::fromUtf8("Äb") << "xyz"
                                         << "Xyz";
        // Typed letters beyond the end of the suggestion are ignored: I, n and T decide, the
        // remaining four have no counterpart.
        QTest::newRow("suggestion shorter than typed") << "InTeGeR"
                                                       << "INT"
                                                       << "InT";
    }

    void recasing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, suggestion);
        QFETCH(QString, expected);
        QCOMPARE(SingleLineTextItem::recaseSuggestion(suggestion, typed), expected);
    }

    void typedPrefixOffersMatchingNames()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("time"));
        QVERIFY(f.popupVisible());
        // The popup is a child of the viewport and not a window of its own, so it shares the
        // viewport's coordinates and, unless it is moved out, its lifetime.
        QCOMPARE(f.popup()->parentWidget(), f.view.viewport());
        QVERIFY(!f.popup()->isWindow());

        QStringList expected =
            catalogueNamesStartingWith(QStringLiteral("PostgreSQL"), QStringLiteral("time"));
        // The prefix was typed in lower case, so the offered names are recased to lower case
        // throughout.
        for (QString& name : expected)
            name = name.toLower();
        // Guards against an empty or trivial comparison; the test that clicks the third row also
        // needs three matches for this prefix.
        QVERIFY(expected.size() > 2);
        QCOMPARE(f.shownNames(), expected);
        QCOMPARE(f.popup()->currentIndex().row(), 0);
        // Offering a first row must not write it into the cell; the text changes only when a
        // suggestion is taken.
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("time"));

        // At most ten rows are visible.
        int rowHeight = f.popup()->sizeHintForRow(0);
        QCOMPARE(f.popup()->height(),
                 rowHeight * std::min<int>(int(expected.size()), 10) + 2 * f.popup()->frameWidth());
    }

    // The viewport is 600 by 400 and the popup at least 220 wide. From x 500 it would reach 720,
    // so it moves left until its right side touches 600; from y 370 only 30 pixels remain below,
    // so it goes above the cell.
    void popupPlacement_data()
    {
        QTest::addColumn<QPointF>("cellPos");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("shiftedLeft");
        QTest::newRow("room below") << QPointF(20, 20) << false << false;
        QTest::newRow("near the bottom") << QPointF(20, 370) << true << false;
        QTest::newRow("near the right edge") << QPointF(500, 20) << false << true;
        QTest::newRow("bottom right corner") << QPointF(540, 375) << true << true;
    }

    void popupPlacement()
    {
        QFETCH(QPointF, cellPos);
        QFETCH(bool, above);
        QFETCH(bool, shiftedLeft);
        TypeCellFixture f(QStringLiteral("PostgreSQL"), cellPos);
        // A filled cell opens no popup when editing starts, so the one measured below was opened
        // by typing.
        f.cell->setPlainText(QStringLiteral("x"));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QVERIFY(f.popupVisible());
        const QRect popup = f.popup()->geometry();
        const QRect cell = f.cellRect();
        QCOMPARE(popup.width(), std::max(220, cell.width()));
        // Either way two free pixels stay between popup and cell: a cell with its top at 370 has a
        // popup that ends at 368.
        if (above)
            QCOMPARE(popup.y() + popup.height(), cell.top() - 2);
        else
            QCOMPARE(popup.y(), cell.bottom() + 2);
        if (shiftedLeft)
            QCOMPARE(popup.x() + popup.width(), f.view.viewport()->width());
        else
            QCOMPARE(popup.x(), cell.left());
    }

    void popupStaysOpenWhileSeveralMatch()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("INT"));
        QVERIFY(f.popupVisible());
        QVERIFY(f.shownNames().contains(QStringLiteral("INT2")));
        QVERIFY(f.shownNames().contains(QStringLiteral("INT4")));
    }

    // One letter short of the name there is still something to complete. The last letter makes the
    // only match equal to the text, case aside, so the popup closes, but editing goes on.
    void exactOnlyMatchClosesPopup()
    {
        const QString name = uniqueCatalogueName(QStringLiteral("PostgreSQL"));
        QVERIFY(!name.isEmpty());
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        typeText(f.scene, name.left(name.size() - 1).toLower());
        QVERIFY(f.popupVisible());
        typeText(f.scene, name.right(1).toLower());
        QVERIFY(!f.popupVisible());
        QVERIFY(f.cell->isEditing());
    }

    // An empty cell already shows the full list when editing starts, so the typed letters must
    // close an open popup and not merely fail to open one.
    void noMatchHidesPopup()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("zzq"));
        QVERIFY(!f.popupVisible());
    }

    void emptyCellOffersAllNamesWhenEditingStarts()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        QVERIFY(f.popupVisible());
        QCOMPARE(f.shownNames(), dataTypesForDialect(QStringLiteral("PostgreSQL")));
        QCOMPARE(f.popup()->currentIndex().row(), 0);
    }

    void filledCellOpensPopupOnlyOnTyping()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->setPlainText(QStringLiteral("INTEGER"));
        f.cell->startEditing();
        QVERIFY(!f.popupVisible());
    }

    // For these dialects no completer is made at all, which is stricter than a hidden popup;
    // typing itself must still reach the cell.
    void noCompletionsWithoutTypeNames_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("conceptual") << "Conceptual ER";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "NoSuchDialect";
    }

    void noCompletionsWithoutTypeNames()
    {
        QFETCH(QString, dialect);
        TypeCellFixture f(dialect);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QVERIFY(!f.cell->completer());
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("int"));
    }

    // A plain QGraphicsScene has no dialect to take names from, so switching completion on is not
    // enough.
    void cellOutsideDiagramSceneGetsNoCompleter()
    {
        QGraphicsScene scene;
        activate(scene);
        auto* cell = new SingleLineTextItem;
        cell->completionEnabled = true;
        scene.addItem(cell);
        cell->startEditing();
        typeText(scene, QStringLiteral("int"));
        QVERIFY(!cell->completer());
    }

    void cellWithoutCompletionGetsNoCompleter()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->completionEnabled = false;
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QVERIFY(!f.cell->completer());
    }

    // The completer depends on the scene and the dialect alone, but with no view there is no
    // viewport to hold the popup, so it must stay hidden while keys are typed.
    void sceneWithoutViewShowsNoPopup()
    {
        ERScene scene;
        scene.setDialect(QStringLiteral("PostgreSQL"));
        activate(scene);
        auto* cell = new SingleLineTextItem;
        cell->completionEnabled = true;
        scene.addItem(cell);
        cell->startEditing();
        typeText(scene, QStringLiteral("int"));
        QVERIFY(cell->completer());
        QVERIFY(!cell->completer()->popup()->isVisible());
    }

    void dialectIsReadAtEveryStart()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        QCOMPARE(f.shownNames(), dataTypesForDialect(QStringLiteral("PostgreSQL")));
        // The empty cell opened its popup at the start, so the first Escape closes that and only
        // the second ends editing. The new dialect is set in between, and the next start must list
        // its names.
        pressKey(f.scene, Qt::Key_Escape);
        pressKey(f.scene, Qt::Key_Escape);
        QVERIFY(!f.cell->isEditing());
        f.scene.setDialect(QStringLiteral("SQLite"));
        f.cell->startEditing();
        QCOMPARE(f.shownNames(), dataTypesForDialect(QStringLiteral("SQLite")));
    }

    void navigationKeysMoveCurrentRow()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("time"));
        QCOMPARE(f.popup()->currentIndex().row(), 0);
        pressKey(f.scene, Qt::Key_Down);
        QCOMPARE(f.popup()->currentIndex().row(), 1);
        pressKey(f.scene, Qt::Key_Up);
        QCOMPARE(f.popup()->currentIndex().row(), 0);
        // Moving through the rows is only a preview; the cell keeps the typed text.
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("time"));
        QVERIFY(f.cell->isEditing());
    }

    // Takes the second row, not the preselected first, to show that Tab uses the current row. The
    // name is read before the key because taking it closes the popup. A plain Tab also ends
    // editing, once, with true as the signal's second argument.
    void tabTakesCurrentSuggestion()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QSignalSpy spy(f.cell, &SingleLineTextItem::editingFinished);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("time"));
        pressKey(f.scene, Qt::Key_Down);
        const QString chosen = f.currentName();
        QVERIFY(chosen.startsWith(QStringLiteral("time")));
        pressTabOn(f.scene, f.cell, Qt::Key_Tab, Qt::NoModifier);
        QCOMPARE(f.cell->toPlainText(), chosen);
        QVERIFY(!f.popupVisible());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        QVERIFY(!f.cell->isEditing());
    }

    void returnTakesFirstSuggestionAndEnds()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QSignalSpy spy(f.cell, &SingleLineTextItem::editingFinished);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("Bigs"));
        QVERIFY(f.popupVisible());
        pressKey(f.scene, Qt::Key_Return);
        // The typed B is upper and the s, the last typed letter, is lower, so the rest follows in
        // lower case.
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("Bigserial"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.cell->isEditing());
        QVERIFY(!f.popupVisible());
    }

    // Unlike plain Return, Shift+Return takes the suggestion and asks for a new row while the cell
    // goes on editing, so no finished signal may come.
    void shiftReturnTakesSuggestionAndAsksForRow()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QSignalSpy finished(f.cell, &SingleLineTextItem::editingFinished);
        QSignalSpy newRow(f.cell, &SingleLineTextItem::newAttributeRequested);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("JSONB"));
        QVERIFY(!f.popupVisible()); // the only completion equals the text
        // Clears the cell within the same editing session, so the next letters start a new prefix;
        // jso matches json first.
        f.cell->setPlainText(QString());
        typeText(f.scene, QStringLiteral("jso"));
        QVERIFY(f.popupVisible());
        pressKey(f.scene, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("json"));
        QCOMPARE(newRow.count(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(f.cell->isEditing());
    }

    // Each Escape undoes one layer: the first closes the popup without any signal, the second ends
    // editing and keeps the typed text.
    void escapeClosesPopupBeforeEndingEditing()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QSignalSpy spy(f.cell, &SingleLineTextItem::editingFinished);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QVERIFY(f.popupVisible());
        pressKey(f.scene, Qt::Key_Escape);
        QVERIFY(!f.popupVisible());
        QVERIFY(f.cell->isEditing());
        QCOMPARE(spy.count(), 0);
        pressKey(f.scene, Qt::Key_Escape);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.cell->isEditing());
        QCOMPARE(f.cell->toPlainText(), QStringLiteral("int"));
    }

    void clickingSuggestionTakesIt()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QSignalSpy spy(f.cell, &SingleLineTextItem::editingFinished);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("time"));
        const QModelIndex third = f.popup()->model()->index(2, 0);
        // Read before the click, which closes the popup and changes the text the list is filtered
        // by.
        const QString name = third.data().toString();
        QTest::mouseClick(f.popup()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.popup()->visualRect(third).center());
        QCOMPARE(f.cell->toPlainText(), name);
        QVERIFY(!f.popupVisible());
        // A click takes the name but, unlike Return or Tab, leaves the cell focused and editing.
        QVERIFY(f.cell->isEditing());
        QVERIFY(f.cell->hasFocus());
        QCOMPARE(spy.count(), 0);
    }

    // The point is in global coordinates. The answer is false before a completer exists, false
    // outside the popup, and false again for the very same inner point once the popup is closed.
    void focusInPopup()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        QVERIFY(!f.cell->isFocusInPopup(QPoint(0, 0)));
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QVERIFY(f.popupVisible());
        const QPoint inside = f.popup()->mapToGlobal(f.popup()->rect().center());
        QVERIFY(f.cell->isFocusInPopup(inside));
        QVERIFY(!f.cell->isFocusInPopup(QPoint(-10000, -10000)));
        pressKey(f.scene, Qt::Key_Escape);
        QVERIFY(!f.cell->isFocusInPopup(inside));
    }

    void focusLossOverPopupKeepsEditing()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        auto* other = new QGraphicsRectItem(0, 300, 20, 20);
        other->setFlag(QGraphicsItem::ItemIsFocusable);
        f.scene.addItem(other);
        QSignalSpy spy(f.cell, &SingleLineTextItem::editingFinished);
        f.cell->startEditing();
        typeText(f.scene, QStringLiteral("int"));
        QCursor::setPos(f.popup()->mapToGlobal(f.popup()->rect().center()));
        // Some platforms ignore requests to place the pointer; without it over the popup the first
        // half of the test would prove nothing.
        if (!f.cell->isFocusInPopup(QCursor::pos()))
            QSKIP("The platform does not move the pointer");
        other->setFocus();
        QCOMPARE(spy.count(), 0);
        QVERIFY(f.cell->isEditing());
        QVERIFY(f.popupVisible());

        parkCursor();
        // The other item holds the focus by now, so the cell must get it back before it can lose
        // it again, this time with the pointer elsewhere.
        f.cell->setFocus();
        other->setFocus();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!f.popupVisible());
    }

    // Destroying a viewport destroys its child widgets, so the popup has to leave it beforehand.
    // The guarded pointer shows that it survives the view, stays hidden on further typing and goes
    // only with the cell.
    void viewMayGoBeforeCell()
    {
        auto scene = std::make_unique<ERScene>();
        scene->setDialect(QStringLiteral("PostgreSQL"));
        auto view = std::make_unique<QGraphicsView>(scene.get());
        view->resize(400, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        activate(*scene);
        auto* cell = new SingleLineTextItem;
        cell->completionEnabled = true;
        scene->addItem(cell);
        cell->startEditing();
        QVERIFY(cell->completer()->popup()->isVisible());
        QPointer<QAbstractItemView> popup = cell->completer()->popup();

        view.reset(); // the viewport that held the popup goes first
        QVERIFY(popup);
        typeText(*scene, QStringLiteral("in"));
        QVERIFY(!popup->isVisible());
        delete cell;
        QVERIFY(!popup);
    }

    // The opposite order: the viewport is still alive, yet the popup must go with its cell and not
    // linger as a child of the view.
    void cellMayGoBeforeView()
    {
        TypeCellFixture f(QStringLiteral("PostgreSQL"));
        f.cell->startEditing();
        QPointer<QAbstractItemView> popup = f.popup();
        QVERIFY(popup && popup->isVisible());
        delete f.cell;
        // Keeps the fixture's helpers from following a pointer to the deleted cell.
        f.cell = nullptr;
        QVERIFY(!popup);
    }
};

TESSVAR_TEST(CompletionTest)
#include "CompletionTest.moc"
