#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QThread;

// The busy overlay of the main window: while work runs it covers its parent, draws a turning arc and
// grabs mouse and keyboard. One request at a time; a request made while one is active is dropped.
// Deliberately without Q_OBJECT: it has no signals or slots of its own.
class BusySpinnerWidget : public QWidget {
public:
    explicit BusySpinnerWidget(QWidget* parent);
    // Waits up to 30 s for a running worker; no completion step runs after the window is gone.
    ~BusySpinnerWidget() override;

    bool isActive() const { return m_active; }

    // Runs `work` on a new thread, then on the GUI thread `thenFn` (overlay still up), takes the overlay
    // down and runs `afterFn`. Any step may be empty. Dropped while active.
    void runInThread(std::function<void()> work, std::function<void()> thenFn, std::function<void()> afterFn);
    // Runs `task` on the GUI thread after a zero-delay timer, so the overlay is painted first.
    void runDeferred(std::function<void()> task, std::function<void()> afterFn);

    // Shows the overlay without work; ignored while active. stop() is ignored while a worker runs.
    void start();
    void stop();

    int angle() const { return m_angle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void activate();
    void reposition();
    void finish(const std::function<void()>& thenFn, const std::function<void()>& afterFn);
    void onTimerTick();
    // Where the arc turns, in the middle of the overlay; the pen reaches 3 pixels beyond it.
    QRectF arcSquare() const;

    QTimer m_timer;
    QThread* m_thread = nullptr;
    int m_angle = 0;
    bool m_active = false;
    bool m_deferredQueued = false;
};
