#include "TestRegistry.h"

#include "app/BusySpinnerWidget.h"

#include <QPaintEvent>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// A widget under the overlay that records the part of it each paint covers.
class PaintRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QList<QRect> painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted.append(event->rect()); }
};

} // namespace

// The busy overlay: work on a worker thread, completion on the GUI thread, one request at a time.
class BusySpinnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_parent;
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
        m_spinner->runInThread([&] { while (!release) QThread::msleep(1); }, [&] { ++thens; }, [&] { ++afters; });
        m_spinner->runInThread([&] { ++dropped; }, [&] { ++dropped; }, [&] { ++dropped; });
        m_spinner->runDeferred([&] { ++dropped; }, [&] { ++dropped; });
        release = true;
        QTRY_COMPARE(afters, 1);
        QTest::qWait(20);
        QCOMPARE(thens, 1);
        QCOMPARE(dropped, 0);
    }

    void deferredFromThenDroppedFromAfterAccepted()
    {
        int fromThen = 0;
        int fromAfter = 0;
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

    // Each turn of the arc repaints only the arc's square, not whatever large drawing lies beneath
    // the transparent overlay.
    void turningRepaintsOnlyTheArc()
    {
        auto* below = new PaintRecorder(m_parent.get());
        below->setGeometry(m_parent->rect());
        below->show();
        m_spinner->raise();
        QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
        m_spinner->start();
        QTRY_VERIFY(m_spinner->angle() >= 24);
        below->painted.clear();
        const int from = m_spinner->angle();
        QTRY_VERIFY(m_spinner->angle() >= from + 24 && !below->painted.isEmpty());
        m_spinner->stop();
        for (const QRect& rect : std::as_const(below->painted))
            QVERIFY2(rect.width() <= 70 && rect.height() <= 70,
                     qPrintable(QStringLiteral("%1 x %2").arg(rect.width()).arg(rect.height())));
    }

    void followsParentResizeAndRestartsAngle()
    {
        m_spinner->start();
        QTRY_VERIFY(m_spinner->angle() > 0);
        m_parent->resize(640, 480);
        QCOMPARE(m_spinner->geometry(), QRect(0, 0, 640, 480));
        m_spinner->stop();
        QVERIFY(!m_spinner->isActive());
        m_spinner->start();
        QCOMPARE(m_spinner->angle(), 0);
        m_spinner->stop();
    }

    void destroyedWhileWorkerRunsRunsNoCompletion()
    {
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
        releaser->start();
        m_parent.reset();
        QVERIFY(*finished);
        releaser->wait();
        delete releaser;
        QTest::qWait(20);
        QCOMPARE(*completions, 0);
    }
};

TESSVAR_TEST(BusySpinnerTest)
#include "BusySpinnerTest.moc"
