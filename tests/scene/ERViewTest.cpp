/*
 * Sends real Qt events to an ERView and checks the zoom, the scroll positions, the cursor and the
 * signals that follow. Zoom tests mostly use a bare view, while those that need scroll ranges,
 * focus or mouse positions use ShownView, which puts a view on screen over a scene too large for
 * it. Wheel, mouse and drop events go to the viewport, where a scroll area receives them, and keys
 * go to the view. Positions reported by signals are compared with mapToScene for the same viewport
 * point.
 */
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"

#include <QGraphicsRectItem>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// The view recognises an explorer drag by this MIME type, so the text has to match the one the
// view looks for.
const QString ExplorerFormat = QStringLiteral("application/x-tessvar-explorer");

// The vertical delta comes first and the horizontal one last, the reverse of their order in
// QPoint. The pixel delta is left null, so the view has just the angle delta to work with; 120 is
// one notch of an ordinary wheel.
void sendWheel(ERView& view, int delta, Qt::KeyboardModifiers modifiers, int horizontal = 0)
{
    const QPointF pos(100, 100);
    QWheelEvent wheel(pos, view.viewport()->mapToGlobal(pos), QPoint(), QPoint(horizontal, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
}

// A shown view of a large scene, small enough to scroll.
struct ShownView {
    // At 400 by 300 the view shows a small part of the scene, so both scroll bars have room to
    // move. It waits until the window is exposed, since events sent earlier could meet an
    // unfinished layout.
    ShownView()
    {
        scene.addRect(-1500, -1500, 3000, 3000);
        view.resize(400, 300);
        view.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&view), "view not exposed");
    }

    // Declared before the view, which takes its address, and therefore destroyed after it.
    ERScene scene;
    ERView view{&scene};
};

} // namespace

class ERViewTest : public QObject {
    Q_OBJECT

private slots:
    void startsUnzoomedWithItsModes()
    {
        ERView view;
        QCOMPARE(view.zoom(), 1.0);
        QCOMPARE(view.minZoom(), 0.1);
        QCOMPARE(view.maxZoom(), 4.0);
        QCOMPARE(view.dragMode(), QGraphicsView::RubberBandDrag);
        QCOMPARE(view.viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
        QCOMPARE(view.transformationAnchor(), QGraphicsView::AnchorUnderMouse);
        QCOMPARE(view.resizeAnchor(), QGraphicsView::AnchorViewCenter);
        QVERIFY(view.renderHints().testFlag(QPainter::Antialiasing));
        QVERIFY(view.acceptDrops() && view.viewport()->acceptDrops());
        QVERIFY(!view.isAnyToolModeActive());
    }

    void setZoomIsClamped_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("expected");
        QTest::newRow("above") << 10.0 << 4.0;
        QTest::newRow("below") << 0.01 << 0.1;
        QTest::newRow("inside") << 1.5 << 1.5;
    }

    // The signal carries the clamped value, not the requested one: asking for 10 reports 4. The
    // transform is checked on both axes, so the stored zoom and the drawn scale cannot drift
    // apart.
    void setZoomIsClamped()
    {
        QFETCH(double, requested);
        QFETCH(double, expected);
        ERView view;
        QSignalSpy spy(&view, &ERView::zoomChanged);
        view.setZoom(requested);
        QCOMPARE(view.zoom(), expected);
        QCOMPARE(view.transform().m11(), expected);
        QCOMPARE(view.transform().m22(), expected);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), expected);
    }

    void zoomStepsStopAtTheLimitsAndStillReport()
    {
        ERView view;
        QSignalSpy spy(&view, &ERView::zoomChanged);
        view.setZoom(4.0);
        // Already at the maximum, so the zoom stays put, yet a second signal goes out.
        view.zoomIn();
        QCOMPARE(view.zoom(), 4.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toDouble(), 4.0);
        view.zoomOut();
        // One step out multiplies by 0.8: 4.0 becomes 3.2.
        QCOMPARE(view.zoom(), 3.2);
        view.resetZoom();
        QCOMPARE(view.zoom(), 1.0);
        view.setZoom(0.1);
        view.zoomOut();
        QCOMPARE(view.zoom(), 0.1);
        view.zoomBy(2.0);
        // zoomBy takes a factor, not a target: 2.0 doubles the 0.1 left by the step before.
        QCOMPARE(view.zoom(), 0.2);
        QCOMPARE(view.transform().m11(), 0.2);
    }

    void ctrlWheelZoomsByNotches_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("expected");
        // The factor is 1.0015 to the power of the delta, so one notch forward gives about 1.197
        // and one back about 0.835. The two multiply to 1, so a notch back undoes a notch forward.
        QTest::newRow("forward") << 120 << std::pow(1.0015, 120);
        QTest::newRow("back") << -120 << std::pow(1.0015, -120);
    }

    void ctrlWheelZoomsByNotches()
    {
        QFETCH(int, delta);
        QFETCH(double, expected);
        ERView view;
        QSignalSpy spy(&view, &ERView::zoomChanged);
        sendWheel(view, delta, Qt::ControlModifier);
        QVERIFY(qFuzzyCompare(view.zoom(), expected));
        // Compares with plain numbers as well, so the test does not rest on the same formula
        // alone.
        QVERIFY(std::abs(view.zoom() - (delta > 0 ? 1.197 : 0.835)) < 0.001);
        QCOMPARE(spy.count(), 1);
    }

    void wheelScrollsByTheAngleDelta()
    {
        ShownView s;
        QScrollBar* v = s.view.verticalScrollBar();
        QScrollBar* h = s.view.horizontalScrollBar();
        // Starts both bars in the middle, so that no scroll below is cut short at the end of a
        // range.
        v->setValue((v->minimum() + v->maximum()) / 2);
        h->setValue((h->minimum() + h->maximum()) / 2);
        const int v0 = v->value();
        const int h0 = h->value();
        sendWheel(s.view, 120, Qt::NoModifier);
        QCOMPARE(v->value(), v0 - 120);
        QCOMPARE(h->value(), h0);
        sendWheel(s.view, -60, Qt::NoModifier, 30);
        // One unit of delta moves the bar by one, against its sign: v0 - 120 + 60 gives v0 - 60,
        // and 30 sideways takes h to h0 - 30.
        QCOMPARE(v->value(), v0 - 60);
        QCOMPARE(h->value(), h0 - 30);
        sendWheel(s.view, 120, Qt::ShiftModifier);
        // Shift turns the vertical delta sideways: v stays, and h goes from h0 - 30 to h0 - 150.
        QCOMPARE(v->value(), v0 - 60);
        QCOMPARE(h->value(), h0 - 150);
        QCOMPARE(s.view.zoom(), 1.0);
    }

    void fitAllOnAnEmptySceneDoesNothing()
    {
        ERScene scene;
        ERView view(&scene);
        QSignalSpy spy(&view, &ERView::zoomChanged);
        // A new scene already has a rect of 4000 by 4000, so this shows that fitAll does not zoom
        // to the bare rect when there are no items.
        view.fitAll();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(view.zoom(), 1.0);
        // A view without a scene has to get through fitAll as well.
        ERView withoutScene;
        withoutScene.fitAll();
        QCOMPARE(withoutScene.zoom(), 1.0);
    }

    void fitAllMayPassTheLimitUntilTheNextStep()
    {
        ERScene scene;
        // A 4 by 4 item in a view of 800 by 600 calls for a zoom far beyond the maximum of 4.
        scene.addRect(0, 0, 4, 4);
        ERView view(&scene);
        view.resize(800, 600);
        QSignalSpy spy(&view, &ERView::zoomChanged);
        view.fitAll();
        QCOMPARE(spy.count(), 1);
        QVERIFY2(view.zoom() > 4.0, qPrintable(QString::number(view.zoom())));
        QCOMPARE(spy.at(0).at(0).toDouble(), view.zoom());
        // Fitting is not clamped but stepping is, so this zoomIn brings the zoom down to 4.0.
        view.zoomIn();
        QCOMPARE(view.zoom(), 4.0);
    }

    void toolModesSetTheCrossCursor()
    {
        // Inside a window, as in the main window: a window itself always keeps a cursor.
        QWidget window;
        // The view is destroyed before its parent and takes itself off the parent's child list, so
        // the window does not delete it a second time.
        ERView view(&window);
        using Setter = void (ERView::*)(bool);
        using Getter = bool (ERView::*)() const;
        // Pairs of setter and getter, so the same checks run for all five modes.
        const QList<QPair<Setter, Getter>> modes{
            {&ERView::setAddTableMode, &ERView::addTableMode},
            {&ERView::setAddViewMode, &ERView::addViewMode},
            {&ERView::setAddRelationshipMode, &ERView::addRelationshipMode},
            {&ERView::setAddTextMode, &ERView::addTextMode},
            {&ERView::setAddGroupMode, &ERView::addGroupMode}};
        for (const auto& mode : modes) {
            (view.*mode.first)(true);
            QVERIFY((view.*mode.second)());
            QVERIFY(view.isAnyToolModeActive());
            QCOMPARE(view.cursor().shape(), Qt::CrossCursor);
            QCOMPARE(view.viewport()->cursor().shape(), Qt::CrossCursor);
            (view.*mode.first)(false);
            QVERIFY(!(view.*mode.second)());
            QVERIFY(!view.isAnyToolModeActive());
            // The cursor has to be unset, not replaced by an arrow, so that the view shows its
            // parent's cursor again.
            QVERIFY(!view.testAttribute(Qt::WA_SetCursor));
            QVERIFY(!view.viewport()->testAttribute(Qt::WA_SetCursor));
        }
        // The view does not make the modes exclusive; the window does.
        view.setAddTableMode(true);
        view.setAddTextMode(true);
        view.setAddTableMode(false);
        // The text mode is still on, so ending the table mode must not take the cross cursor away.
        QCOMPARE(view.viewport()->cursor().shape(), Qt::CrossCursor);
    }

    void escapeGoesToTheToolModeOrTheScene()
    {
        ShownView s;
        auto* focusable = new QGraphicsRectItem(0, 0, 10, 10);
        focusable->setFlag(QGraphicsItem::ItemIsFocusable);
        s.scene.addItem(focusable);
        QSignalSpy escape(&s.view, &ERView::escapePressed);

        s.view.setFocus();
        QTest::keyClick(&s.view, Qt::Key_Escape);
        // Without a tool mode Escape is not reported by the view.
        QCOMPARE(escape.count(), 0);

        s.view.setAddRelationshipMode(true);
        QTest::keyClick(&s.view, Qt::Key_Escape);
        QCOMPARE(escape.count(), 1);
        QTest::keyClick(&s.view, Qt::Key_A);
        // Other keys do not count as Escape, even while a tool mode is on.
        QCOMPARE(escape.count(), 1);
    }

    void pressesAndMovesAreReportedInSceneCoordinates()
    {
        ShownView s;
        // At zoom 2 a distance in the view is half as long in the scene, so a signal that passed
        // on view coordinates would fail the comparison.
        s.view.setZoom(2.0);
        QSignalSpy clicks(&s.view, &ERView::sceneClicked);
        QSignalSpy moves(&s.view, &ERView::sceneMouseMoved);
        const QPoint at(120, 80);
        QTest::mousePress(s.view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toPointF(), s.view.mapToScene(at));
        QCOMPARE(clicks.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
        QTest::mouseRelease(s.view.viewport(), Qt::LeftButton, {}, at);

        QTest::mousePress(s.view.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(1).at(1).value<Qt::MouseButton>(), Qt::RightButton);
        QTest::mouseRelease(s.view.viewport(), Qt::RightButton, {}, at);

        QTest::mouseMove(s.view.viewport(), QPoint(150, 90));
        // The move may be delivered later through the event loop and may not be the sole one, so
        // the test waits and then looks at the last report.
        QTRY_VERIFY(moves.count() >= 1);
        QCOMPARE(moves.last().at(0).toPointF(), s.view.mapToScene(QPoint(150, 90)));
    }

    void middleButtonPansWithoutClicking()
    {
        ShownView s;
        QScrollBar* h = s.view.horizontalScrollBar();
        h->setValue((h->minimum() + h->maximum()) / 2);
        const int h0 = h->value();
        QSignalSpy clicks(&s.view, &ERView::sceneClicked);
        QTest::mousePress(s.view.viewport(), Qt::MiddleButton, {}, QPoint(200, 150));
        QCOMPARE(s.view.dragMode(), QGraphicsView::ScrollHandDrag);
        // Built by hand to look like a move during a drag: no button caused it, but the middle one
        // is held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 150),
                         s.view.viewport()->mapToGlobal(QPointF(150, 150)), Qt::NoButton, Qt::MiddleButton,
                         Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &move);
        QTest::mouseRelease(s.view.viewport(), Qt::MiddleButton, {}, QPoint(150, 150));
        QCOMPARE(s.view.dragMode(), QGraphicsView::RubberBandDrag);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(s.scene.selectedItems().isEmpty());
        // The content follows the hand: moving 50 to the left, from x 200 to 150, raises the bar
        // by 50.
        QCOMPARE(h->value(), h0 + 50);
    }

    void explorerDropsArePassedOnUnparsed()
    {
        ShownView s;
        QSignalSpy drops(&s.view, &ERView::explorerDropRequested);
        // The text after the closing brace makes this invalid as JSON, so it arrives unchanged
        // only if the view hands on the bytes without parsing them.
        const QByteArray payload = R"({"items":[{"kind":"table","id":"t-1"}]} not parsed here)";
        QMimeData explorer;
        explorer.setData(ExplorerFormat, payload);
        const QPoint at(60, 70);

        // Copy and move are both on offer, and the view has to settle on copy, here and for the
        // drop. The event does not own the MIME data, which stays on the test's stack.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &explorer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &explorer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.view.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops.at(0).at(0).toByteArray(), payload);
        QCOMPARE(drops.at(0).at(1).toPointF(), s.view.mapToScene(at));
    }

    // Plain text is not in the explorer format, so it must not raise explorerDropRequested.
    void otherDropsAreLeftToTheBaseClass()
    {
        ShownView s;
        QSignalSpy drops(&s.view, &ERView::explorerDropRequested);
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDropEvent drop(QPointF(60, 70), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(s.view.viewport(), &drop);
        QCOMPARE(drops.count(), 0);
    }

    void tabStaysInAnOpenEditor()
    {
        ShownView s;
        auto* editor = new SingleLineTextItem();
        editor->setPlainText(QStringLiteral("name"));
        s.scene.addItem(editor);
        s.view.setFocus();
        // Some platforms never make a test window active, so having the keyboard focus is accepted
        // instead.
        QVERIFY(QTest::qWaitForWindowActive(&s.view) || s.view.hasFocus());
        editor->startEditing();
        QVERIFY(editor->textInteractionFlags().testFlag(Qt::TextEditable));
        QCOMPARE(s.scene.focusItem(), editor);
        // Created once editing has begun, so it records just the finish that Tab causes.
        QSignalSpy finished(editor, &SingleLineTextItem::editingFinished);

        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(&s.view, Qt::Key_Tab);
        // Tab would normally move the focus to another widget. Here it has to reach the editor,
        // which ends editing once with true as the signal's second argument.
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
    }
};

TESSVAR_TEST(ERViewTest)
#include "ERViewTest.moc"
