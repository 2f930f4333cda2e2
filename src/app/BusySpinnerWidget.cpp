// The busy overlay: activation, worker thread and deferred runs, the completion step and the arc.
#include "app/BusySpinnerWidget.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QThread>

#include <utility>

BusySpinnerWidget::BusySpinnerWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] { onTimerTick(); });
    // The filter on the parent is what keeps the overlay the parent's size; see eventFilter().
    if (parent)
        parent->installEventFilter(this);
}

BusySpinnerWidget::~BusySpinnerWidget()
{
    if (m_thread) {
        QThread* thread = m_thread;
        m_thread = nullptr;
        // No completion step may run once the window is going.
        QObject::disconnect(thread, nullptr, this, nullptr);
        if (thread->wait(QDeadlineTimer(30000, Qt::CoarseTimer))) {
            delete thread;
        } else {
            // Destroying a running QThread aborts the process: leave it to delete itself when it ends.
            qWarning("BusySpinnerWidget: worker still running after 30 s; left to finish on its own");
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        }
    }
}

void BusySpinnerWidget::reposition()
{
    if (QWidget* p = parentWidget()) {
        setGeometry(0, 0, p->width(), p->height());
        raise();
    }
}

void BusySpinnerWidget::activate()
{
    // Set before anything else, so that a request arriving from here on is dropped. Each
    // activation needs one finish(), which gives back the mouse and keyboard grabs taken below.
    m_active = true;
    reposition();
    m_angle = 0;
    show();
    raise();
    grabMouse();
    grabKeyboard();
    m_timer.start();
    update();
}

void BusySpinnerWidget::finish(const std::function<void()>& thenFn, const std::function<void()>& afterFn)
{
    // Runs while m_active is still true, so a request made from this step is dropped. The one
    // after the flags are cleared, afterFn, may start the next run.
    if (thenFn)
        thenFn();
    m_thread = nullptr;
    m_timer.stop();
    releaseKeyboard();
    releaseMouse();
    hide();
    m_active = false;
    m_deferredQueued = false;
    if (afterFn)
        afterFn();
}

void BusySpinnerWidget::runInThread(std::function<void()> work, std::function<void()> thenFn,
                                    std::function<void()> afterFn)
{
    if (m_active || m_deferredQueued)
        return;
    activate();
    // The work runs off the GUI thread and must not touch widgets; anything that does belongs in
    // thenFn or afterFn.
    QThread* thread = QThread::create([work = std::move(work)] {
        if (work)
            work();
    });
    m_thread = thread;
    // With this widget as context and a queued connection, the completion step runs on the GUI
    // thread although the worker ends elsewhere.
    connect(
        thread, &QThread::finished, this,
        [this, thread, thenFn = std::move(thenFn), afterFn = std::move(afterFn)] {
            thread->deleteLater();
            finish(thenFn, afterFn);
        },
        Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
}

void BusySpinnerWidget::runDeferred(std::function<void()> task, std::function<void()> afterFn)
{
    if (m_active || m_deferredQueued)
        return;
    activate();
    m_deferredQueued = true;
    // Returning to the event loop first gives the overlay a chance to paint. The task then blocks
    // the GUI thread, so the arc stands still until it returns.
    QTimer::singleShot(0, Qt::PreciseTimer, this, [this, task = std::move(task), afterFn = std::move(afterFn)] {
        m_deferredQueued = false;
        if (task)
            task();
        finish({}, afterFn);
    });
}

void BusySpinnerWidget::start()
{
    if (m_active)
        return;
    activate();
}

void BusySpinnerWidget::stop()
{
    // A running worker takes the overlay down itself through its finished signal.
    if (m_thread)
        return;
    finish({}, {});
}

bool BusySpinnerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The geometry is set again only while the overlay shows; activate() repositions it anyway.
    // The event is passed on, not consumed.
    if (watched == parentWidget() && isVisible()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        reposition();
    return QWidget::eventFilter(watched, event);
}

QRectF BusySpinnerWidget::arcSquare() const
{
    // In an overlay of 800 by 600 the square starts at (372, 272).
    constexpr qreal side = 56.0;
    return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

void BusySpinnerWidget::onTimerTick()
{
    // Eight degrees every 16 ms make a full turn in 45 ticks, about 0.7 s; 352 wraps to 0.
    m_angle = (m_angle + 8) % 360;
    // Only the arc: the overlay is transparent, so whatever it repaints is painted again beneath it,
    // and a whole large diagram 60 times a second stalls the very work the overlay waits for.
    update(arcSquare().adjusted(-4, -4, 4, 4).toAlignedRect());
}

void BusySpinnerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = arcSquare();
    painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 6, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise when positive. The negated start
    // makes the arc turn clockwise: angle 8 gives -128. The span of 270 degrees leaves a quarter
    // open.
    painter.drawArc(square, -m_angle * 16, 270 * 16);
}
