#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

// The one way tests answer what a person would: dialogs, message boxes and popup menus. Every answer
// polls from the event loop that the modal or menu runs, so it is set up before the code that opens it,
// and gives up after a time limit, so that a test never waits for a person.
namespace tessvar_test {

// The popup menu or the modal widget on screen; null when there is none.
inline QWidget* shownModal()
{
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible())
        return popup;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

// Hands the first widget that `find` returns to `answer` (which must close it); gives up with a warning
// after `timeoutMs`, or quietly when `context` (the test's own object, if given) goes away.
inline void answerNext(std::function<QWidget*()> find, std::function<void(QWidget*)> answer, int timeoutMs,
                       QObject* context)
{
    auto* timer = new QTimer(context ? context : qApp);
    const QDeadlineTimer deadline(timeoutMs);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, deadline, timeoutMs, find = std::move(find), answer = std::move(answer)] {
                         if (QWidget* shown = find()) {
                             timer->stop();
                             timer->deleteLater();
                             answer(shown);
                             return;
                         }
                         if (deadline.hasExpired()) {
                             timer->stop();
                             timer->deleteLater();
                             qWarning("no modal widget or menu appeared within %d ms", timeoutMs);
                         }
                     });
    timer->start();
}

// Answers the next modal dialog, message box or popup menu once it is shown: `answer` receives the
// widget and must close it.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 10000,
                            QObject* context = nullptr)
{
    answerNext(&shownModal, std::move(answer), timeoutMs, context);
}

// Answers the next modal dialog (a popup menu shown before it is left alone).
inline void answerNextDialog(std::function<void(QDialog*)> answer, int timeoutMs = 10000,
                             QObject* context = nullptr)
{
    answerNext(
        [] { return static_cast<QWidget*>(qobject_cast<QDialog*>(QApplication::activeModalWidget())); },
        [answer = std::move(answer)](QWidget* w) { answer(static_cast<QDialog*>(w)); }, timeoutMs, context);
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

// What a popup menu showed: its entries in order (a separator as "-") and the checked ones.
struct MenuSnapshot {
    QStringList texts;
    QStringList checked;
};

// Records the menu, then chooses the entry with the text `choice` as a person does (made active, then
// Return); closes the menu when there is no such entry or `choice` is empty.
inline void chooseInMenu(QMenu* menu, const QString& choice, MenuSnapshot* snapshot = nullptr)
{
    QAction* wanted = nullptr;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (snapshot) {
            snapshot->texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isChecked())
                snapshot->checked.append(action->text());
        }
        if (!wanted && !choice.isEmpty() && action->text() == choice)
            wanted = action;
    }
    if (wanted) {
        menu->setActiveAction(wanted);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        menu->close();
    }
}

// Answers the next popup menu with chooseInMenu; the snapshot fills in once the menu has been shown.
inline std::shared_ptr<MenuSnapshot> answerNextMenu(const QString& choice, QObject* context = nullptr,
                                                    int timeoutMs = 10000)
{
    auto snapshot = std::make_shared<MenuSnapshot>();
    answerNext(
        [] { return static_cast<QWidget*>(qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
        [choice, snapshot](QWidget* w) { chooseInMenu(static_cast<QMenu*>(w), choice, snapshot.get()); },
        timeoutMs, context);
    return snapshot;
}

// Answers the modal dialogs, boxes and popup menus a test opens, one queued answer each, from a zero-delay
// timer polling inside the modal's own event loop. One that no answer waits for is rejected (a menu
// closed) and recorded, so a test never hangs and can tell that something unexpected was shown.
class ModalAnswerer {
public:
    // True when it took the widget (and closed it); false leaves the widget to the next tick.
    using Answer = std::function<bool(QWidget*)>;

    ModalAnswerer()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { tick(); });
        m_timer.start();
    }

    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    // A widget `which` accepts is left alone when no answer waits for it (a progress dialog, say).
    void leaveAlone(std::function<bool(QWidget*)> which) { m_leaveAlone = std::move(which); }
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

    // Chooses the entry with this text in the next popup menu (closes it when there is none).
    std::shared_ptr<MenuSnapshot> chooseFromMenu(const QString& choice)
    {
        auto snapshot = std::make_shared<MenuSnapshot>();
        then([choice, snapshot](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu)
                return false;
            chooseInMenu(menu, choice, snapshot.get());
            return true;
        });
        return snapshot;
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
    // Closes the next message box with OK after `inspect` (if any) has seen it.
    void acknowledgeMessage(std::function<void(QMessageBox*)> inspect = {})
    {
        then([this, inspect](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            if (inspect)
                inspect(box);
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
        QWidget* modal = shownModal();
        if (!modal)
            return;
        if (!m_answers.empty()) {
            if (m_answers.front()(modal))
                m_answers.pop_front();
            return;
        }
        if (m_leaveAlone && m_leaveAlone(modal))
            return;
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
    std::function<bool(QWidget*)> m_leaveAlone;
    QStringList m_unexpected;
    QStringList m_messages;
};

} // namespace tessvar_test
