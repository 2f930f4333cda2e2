#pragma once

#include <QCoreApplication>
#include <QThread>

// Long recognition work gives the event loop a turn (user input excluded) where it runs on the GUI
// thread; on a worker thread there is nothing to yield to, and that thread's own events stay queued.
inline void yieldToEventLoopOnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
