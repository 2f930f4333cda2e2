// The busy overlay: activation, worker thread and deferred runs, the completion step and the arc.
#include "app/BusySpinnerWidget.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QPainter>
#include <QPen>
#include <QPromise>
#include <QThreadPool>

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
    if (parent)
        parent->installEventFilter(this);
}

namespace {

constexpr qreal kArcSide = 56.0;
constexpr qreal kArcPen = 6.0;

QRectF arcSquare(const QSize& size)
{
    return QRectF((size.width() - kArcSide) / 2.0, (size.height() - kArcSide) / 2.0, kArcSide, kArcSide);
}

} // namespace

BusySpinnerWidget::~BusySpinnerWidget()
{
    // No completion step runs once the window is going: the watchers are children of this widget and go
    // with it, taking their queued reports along.
    if (!m_pool)
        return;
    if (m_pool->waitForDone(30000)) {
        delete m_pool;
    } else {
        // Deleting the pool would wait for the worker without end: leave the pool to the running work.
        qWarning("BusySpinnerWidget: worker still running after 30 s; left to finish on its own");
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
    if (thenFn)
        thenFn();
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
    if (!m_pool) {
        m_pool = new QThreadPool;
        m_pool->setMaxThreadCount(1);
        m_pool->setExpiryTimeout(-1);
    }
    m_working = true;
    auto promise = std::make_shared<QPromise<void>>();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, thenFn = std::move(thenFn), afterFn = std::move(afterFn)] {
                watcher->deleteLater();
                m_working = false;
                finish(thenFn, afterFn);
            });
    watcher->setFuture(promise->future());
    promise->start();
    m_pool->start([promise, work = std::move(work)] {
        if (work)
            work();
        promise->finish();
    });
}

void BusySpinnerWidget::runDeferred(std::function<void()> task, std::function<void()> afterFn)
{
    if (m_active || m_deferredQueued)
        return;
    activate();
    m_deferredQueued = true;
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
    if (m_working)
        return;
    finish({}, {});
}

bool BusySpinnerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && isVisible()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        reposition();
    return QWidget::eventFilter(watched, event);
}

QRect BusySpinnerWidget::arcArea() const
{
    const QRectF square = arcSquare(size());
    const qreal margin = kArcPen / 2.0 + 2.0;
    return square.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void BusySpinnerWidget::onTimerTick()
{
    m_angle = (m_angle + 8) % 360;
    // The overlay is translucent: repainting all of it would repaint the whole window below at each tick.
    update(arcArea());
}

void BusySpinnerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = arcSquare(size());
    painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), kArcPen, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(square, -m_angle * 16, 270 * 16);
}
