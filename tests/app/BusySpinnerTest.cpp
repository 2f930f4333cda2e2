/*
 * Checks when and on which thread a busy overlay runs the callbacks given to it, and what is
 * repainted while it turns. A visible parent and its overlay are built before a test function and
 * destroyed after it, so no overlay state passes between tests. The callbacks write into variables
 * of the test, which then spins the event loop until the last expected one has reported, since
 * completions reach the GUI thread through that loop.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "app/BusySpinnerWidget.h"

#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Collects the rectangles of the paint events that a widget receives.
class PaintLog : public QObject {
public:
    QList<QRect> rects;

protected:
    // Returns the base class's false, so the watched widget still receives the event and paints.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent*>(event)->rect());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The busy overlay: work on a worker thread, completion on the GUI thread, one request at a time.
class BusySpinnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_parent;
    // Owned by m_parent as its child widget, so it dangles once cleanup() or a test resets the
    // parent.
    BusySpinnerWidget* m_spinner = nullptr;

private slots:
    void init()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 300);
        m_parent->show();
        m_spinner = new BusySpinnerWidget(m_parent.get());
    }
    void cleanup() { m_parent.reset(); }

    void workOnThreadCompletionOnGui()
    {
        QThread* workThread = nullptr;
        QThread* thenThread = nullptr;
        QThread* afterThread = nullptr;
        bool activeInThen = false;
        // Starts as the opposite of the expected value, as activeInThen does, so a callback that
        // never stored its result fails the test.
        bool activeInAfter = true;
        m_spinner->runInThread([&] { workThread = QThread::currentThread(); },
                               [&] {
                                   thenThread = QThread::currentThread();
                                   activeInThen = m_spinner->isActive() && m_spinner->isVisible();
                               },
                               [&] {
                                   afterThread = QThread::currentThread();
                                   activeInAfter = m_spinner->isActive() || m_spinner->isVisible();
                               });
        QVERIFY(m_spinner->isActive());
        QCOMPARE(m_spinner->geometry(), m_parent->rect());
        QTRY_VERIFY(afterThread != nullptr);
        QVERIFY(workThread && workThread != QThread::currentThread());
        QCOMPARE(thenThread, QThread::currentThread());
        QCOMPARE(afterThread, QThread::currentThread());
        QVERIFY(activeInThen);
        QVERIFY(!activeInAfter);
    }

    void secondRequestDropped()
    {
        int thens = 0;
        int afters = 0;
        int dropped = 0;
        std::atomic<bool> release{false};
        // The worker spins until release is set, so the two requests below surely arrive while
        // this one is active.
        m_spinner->runInThread([&] { while (!release) QThread::msleep(1); }, [&] { ++thens; }, [&] { ++afters; });
        m_spinner->runInThread([&] { ++dropped; }, [&] { ++dropped; }, [&] { ++dropped; });
        m_spinner->runDeferred([&] { ++dropped; }, [&] { ++dropped; });
        release = true;
        QTRY_COMPARE(afters, 1);
        // Delivers what is still queued, so a request that was held back instead of dropped would
        // be counted.
        tessvar_test::flushEvents();
        QCOMPARE(thens, 1);
        QCOMPARE(dropped, 0);
    }

    void deferredFromThenDroppedFromAfterAccepted()
    {
        int fromThen = 0;
        int fromAfter = 0;
        // The empty work function is accepted and the completions still run. In the first callback
        // the overlay is still active, so its request is dropped; in the last one it is already
        // inactive, so that request starts a new run.
        m_spinner->runInThread({}, [&] { m_spinner->runDeferred([&] { ++fromThen; }, {}); },
                               [&] { m_spinner->runDeferred([&] { ++fromAfter; }, {}); });
        QTRY_COMPARE(fromAfter, 1);
        QCOMPARE(fromThen, 0);
        QTRY_VERIFY(!m_spinner->isActive());
    }

    void deferredRunsOnGuiAfterOverlayShown()
    {
        bool shownInTask = false;
        bool done = false;
        m_spinner->runDeferred([&] { shownInTask = m_spinner->isVisible() && m_spinner->isActive(); },
                               [&] { done = true; });
        QVERIFY(!done); // not before the event loop has run
        QTRY_VERIFY(done);
        QVERIFY(shownInTask);
        QVERIFY(!m_spinner->isVisible());
    }

    void followsParentResizeAndRestartsAngle()
    {
        m_spinner->start();
        QTRY_VERIFY(m_spinner->angle() > 0);
        m_parent->resize(640, 480);
        // Compared without a turn of the event loop: the overlay follows during the parent's
        // resize call.
        QCOMPARE(m_spinner->geometry(), QRect(0, 0, 640, 480));
        m_spinner->stop();
        QVERIFY(!m_spinner->isActive());
        m_spinner->start();
        QCOMPARE(m_spinner->angle(), 0);
        m_spinner->stop();
    }

    // The arc turns without repainting the window below the translucent overlay: after the first paint
    // the overlay and a widget under it repaint only the arc's square.
    void turningRepaintsOnlyTheArc()
    {
        auto* below = new QWidget(m_parent.get());
        below->setGeometry(m_parent->rect());
        below->show();
        // The widget below was created later and so is stacked above the overlay; raising the
        // overlay puts it on top again.
        m_spinner->raise();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
        PaintLog overlayPaints;
        PaintLog belowPaints;
        m_spinner->installEventFilter(&overlayPaints);
        below->installEventFilter(&belowPaints);
        m_spinner->start();
        QTRY_VERIFY(!overlayPaints.rects.isEmpty());
        overlayPaints.rects.clear();
        belowPaints.rects.clear();
        const int angle = m_spinner->angle();
        QTRY_VERIFY(m_spinner->angle() >= angle + 24 && overlayPaints.rects.size() >= 2);
        m_spinner->stop();

        // With the 400 x 300 parent the corner is 200 - 36 = 164 and 150 - 36 = 114, so the square
        // covers x 164 to 235 and y 114 to 185.
        const QRect arc = QRect(0, 0, 72, 72).translated(m_parent->width() / 2 - 36, m_parent->height() / 2 - 36);
        for (const QRect& rect : std::as_const(overlayPaints.rects))
            QVERIFY2(arc.contains(rect), qPrintable(QStringLiteral("overlay painted %1,%2 %3x%4")
                                                        .arg(rect.x()).arg(rect.y()).arg(rect.width())
                                                        .arg(rect.height())));
        for (const QRect& rect : std::as_const(belowPaints.rects))
            QVERIFY(arc.contains(rect));
        // Without this, an empty log would let the loop above pass with nothing checked.
        QVERIFY(!belowPaints.rects.isEmpty());
    }

    // Work runs on one thread that stays for the next run: a second run does not start a thread.
    void workerThreadKeptBetweenRuns()
    {
        // One counter per thread, not captured but looked up by the thread that runs the lambda.
        // The same worker counts 1 and then 2, a fresh thread would give 1 again, and the GUI
        // thread's copy stays 0.
        static thread_local int runsOnThisThread = 0;
        int first = 0;
        int second = 0;
        bool done = false;
        m_spinner->runInThread([&] { first = ++runsOnThisThread; }, {}, [&] { done = true; });
        QTRY_VERIFY(done);
        done = false;
        m_spinner->runInThread([&] { second = ++runsOnThisThread; }, {}, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
        QCOMPARE(runsOnThisThread, 0);
    }

    void destroyedWhileWorkerRunsRunsNoCompletion()
    {
        // Shared and captured by value, so the callbacks own what they touch even if they outlive
        // this function's locals.
        auto completions = std::make_shared<int>(0);
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        m_spinner->runInThread(
            [release, finished] {
                while (!*release)
                    QThread::msleep(1);
                *finished = true;
            },
            [completions] { ++*completions; }, [completions] { ++*completions; });
        // Let the worker end shortly after the destruction begins to wait for it.
        QThread* releaser = QThread::create([release] {
            QThread::msleep(50);
            *release = true;
        });
        // Has to start before the reset: the destructor waits for the worker, and the worker ends
        // only after release is set.
        releaser->start();
        m_parent.reset();
        QVERIFY(*finished);
        releaser->wait();
        delete releaser;
        tessvar_test::flushEvents();
        QCOMPARE(*completions, 0);
    }
};

TESSVAR_TEST(BusySpinnerTest)
#include "BusySpinnerTest.moc"
