#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "../scene/AutoLayoutTestScenes.h"

#include "app/BusySpinnerWidget.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>

using namespace mainb_test;

namespace {

class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// The Auto layout command: behind the overlay, once per press, and the result shown at 100 %.
class AutoLayoutCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> m_window;

    void runLayout()
    {
        m_window->form()->actionAuto_layout->trigger();
        QVERIFY(m_window->spinner()->isActive());
        QVERIFY(waitUntil([this] { return !m_window->spinner()->isActive(); }, 120000));
    }

private slots:
    void initTestCase() { prepareApplication(); }

    void init() { m_window = WindowFixture::build(QSize(1200, 800)); }

    void cleanup()
    {
        m_window.reset();
        flushDeletes();
    }

    // An empty diagram keeps its (no) items and is shown at 100 %, slider 100, "100%".
    void emptyDiagram()
    {
        ERView* view = m_window->form()->view;
        view->setZoom(2.0);
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 200);
        runLayout();
        QVERIFY(m_window->scene()->items().isEmpty());
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(view->transform().m11(), 1.0);
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 100);
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(m_window->scene()->sceneRect(), QRectF(-100, -100, 200, 200));
    }

    // A second press while the first runs is dropped: one layout, one zoom reset.
    void secondPressDropped()
    {
        QVERIFY(WindowFixture::loadProjectOrDiagram(*m_window, autolayouttest::generatedDiagram(12)));
        ERView* view = m_window->form()->view;
        QSignalSpy zooms(view, &ERView::zoomChanged);
        m_window->form()->actionAuto_layout->trigger();
        m_window->form()->actionAuto_layout->trigger();
        QVERIFY(waitUntil([this] { return !m_window->spinner()->isActive(); }, 60000));
        QCOMPARE(zooms.count(), 1);
        QCOMPARE(view->zoom(), 1.0);
        // The scene rectangle is the laid-out items grown by 100.
        const QRectF items = m_window->scene()->itemsBoundingRect();
        QCOMPARE(m_window->scene()->sceneRect(), items.adjusted(-100, -100, 100, 100));
    }

    // The overlay keeps turning while a 300-entity diagram is laid out: at each yield of the layout its
    // turn is served and painted. Each of the first yields is held longer than a turn of the overlay, so
    // that a turn is due at every one of them however fast the machine lays out.
    void overlayTurnsDuringLayout()
    {
        QVERIFY(WindowFixture::loadProjectOrDiagram(*m_window, autolayouttest::generatedDiagram(300)));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        BusySpinnerWidget* spinner = m_window->spinner();
        const ERView* view = m_window->form()->view;
        PaintCounter paints;
        spinner->installEventFilter(&paints);
        constexpr int HeldYields = 6;
        QList<int> angles;
        QList<int> paintsSoFar;
        // Every call of processEvents wakes the dispatcher; the layout freezes the view, which tells its
        // yields from the turns of the loop that waits for it.
        const QMetaObject::Connection yields =
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [&] {
                if (!spinner->isActive() || view->isInteractive() || angles.size() == HeldYields)
                    return;
                angles.append(spinner->angle());
                paintsSoFar.append(paints.count);
                QThread::msleep(25);
            });
        const QPointF before = entitiesOf(m_window->scene()).value(0)->pos();
        runLayout();
        disconnect(yields);
        QVERIFY(entitiesOf(m_window->scene()).value(0)->pos() != before);
        QCOMPARE(angles.size(), HeldYields);
        for (int i = 1; i < HeldYields; ++i) {
            QVERIFY2(angles.at(i) != angles.at(i - 1), qPrintable(QStringLiteral("yield %1").arg(i)));
            if (i > 1)
                QVERIFY2(paintsSoFar.at(i) > paintsSoFar.at(i - 1),
                         qPrintable(QStringLiteral("yield %1").arg(i)));
        }
    }
};

TESSVAR_TEST(AutoLayoutCommandTest)
#include "AutoLayoutCommandTest.moc"
