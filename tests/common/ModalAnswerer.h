#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace tessvar_test {

// Answers the modal dialogs and boxes a test opens, one queued answer each, from a zero-delay timer
// polling inside the modal's own event loop. A modal that no answer waits for is rejected and recorded,
// so a test never hangs and can tell that something unexpected was shown.
class ModalAnswerer {
public:
    using Answer = std::function<bool(QWidget*)>;

    ModalAnswerer()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { tick(); });
        m_timer.start();
    }

    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    int pending() const { return int(m_answers.size()); }
    const QStringList& unexpected() const { return m_unexpected; }
    // Title and text of every message box answered, in order.
    const QStringList& messages() const { return m_messages; }

    // Runs `inspect` on the dialog of type T, then clicks the named buttons in order (the dialog closes
    // with the last one or is rejected when none closes it).
    template <typename T>
    void dialog(std::function<void(T*)> inspect, QStringList buttons)
    {
        then([inspect, buttons](QWidget* modal) {
            auto* dlg = qobject_cast<T*>(modal);
            if (!dlg)
                return false;
            if (inspect)
                inspect(dlg);
            for (const QString& name : buttons) {
                auto* button = dlg->template findChild<QPushButton*>(name);
                if (!button)
                    qWarning("no button %s", qPrintable(name));
                else
                    button->click();
            }
            if (dlg->isVisible())
                dlg->reject();
            return true;
        });
    }

    void pickColor(const QColor& color)
    {
        then([color](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            chooser->setCurrentColor(color);
            chooser->accept();
            return true;
        });
    }
    void cancelColor()
    {
        then([](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            chooser->reject();
            return true;
        });
    }
    void enterText(const QString& text)
    {
        then([text](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input)
                return false;
            input->setTextValue(text);
            input->accept();
            return true;
        });
    }
    void cancelText()
    {
        then([](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (!input)
                return false;
            input->reject();
            return true;
        });
    }
    void acknowledgeMessage()
    {
        then([this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            m_messages << box->windowTitle() + QStringLiteral(" | ") + box->text();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
            return true;
        });
    }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!m_answers.empty()) {
            if (m_answers.front()(modal))
                m_answers.pop_front();
            return;
        }
        QString what = QString::fromLatin1(modal->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->windowTitle() + QStringLiteral(" | ") + box->text();
        m_unexpected << what;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QStringList m_unexpected;
    QStringList m_messages;
};

} // namespace tessvar_test
