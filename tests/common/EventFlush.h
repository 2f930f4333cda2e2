#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace tessvar_test {

// Delivers what is already queued, without waiting for anything later: posted events, queued calls and
// zero-delay single shots, deferred deletes, and what those queue in turn, for a few rounds. In place of
// a fixed wait before an assertion that something settled or never came; a result that takes time is
// waited for with QTRY_* instead.
inline void flushEvents()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace tessvar_test
