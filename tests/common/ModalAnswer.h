#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace tessvar_test {

// Answers the next modal dialog, message box or popup menu once it is shown: `answer` receives the
// widget and must close it. Polls from the event loop, so call it before the code that opens the
// modal; gives up with a warning after `timeoutMs`, so that a test never waits for a person.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 10000)
{
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, timeoutMs, answer = std::move(answer)] {
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("answerNextModal: no modal widget appeared within %d ms", timeoutMs);
        }
    });
    timer->start();
}

// Closes the next message box with its escape (or default) button and hands back its text.
inline void closeNextMessageBox(std::shared_ptr<QString> text, int timeoutMs = 10000)
{
    answerNextModal(
        [text](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            if (text)
                *text = box->text();
            if (QAbstractButton* button = box->escapeButton())
                button->click();
            else
                box->done(0);
        },
        timeoutMs);
}

} // namespace tessvar_test
