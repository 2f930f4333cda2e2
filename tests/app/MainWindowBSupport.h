#pragma once

#include "app/MainWindow.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QGraphicsItem>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

// Reaches the members of the tool modes, style commands, exports and Auto layout for the tests.
class MainWindowBTestAccess {
public:
    static EntityItem* relationshipSource(MainWindow& w) { return w.m_relationshipSource; }
    static QGraphicsPathItem* rubberBand(MainWindow& w) { return w.m_rubberBand; }
    static void setCurrentEntity(MainWindow& w, EntityItem* e) { w.m_currentEntity = e; }
    static const DualThemeColorScheme& entityColorScheme(MainWindow& w) { return w.m_entityColorScheme; }
    static void newProject(MainWindow& w) { w.on_action_New_triggered(); }
    static bool loadProjectOrDiagram(MainWindow& w, const QJsonObject& root) { return w.loadProjectOrDiagram(root); }
    static void newDiagram(MainWindow& w) { w.on_action_New_Diagram_triggered(); }
    static bool loadDiagramItem(MainWindow& w, DiagramItem* d) { return w.loadDiagramItem(d); }
    static void toggleTheme(MainWindow& w) { w.on_actionToggle_Theme_triggered(); }
    static void applyColors(MainWindow& w, const DualThemeColorScheme& s, int target, bool forNew)
    {
        w.onColorsApplyRequested(s, ColorsDialog::ApplyTarget(target), forNew);
    }
    static void applyText(MainWindow& w, const TextItemStyle& s, int target, bool forNew)
    {
        w.onTextStyleApplyRequested(s, TextItemStyleDialog::ApplyTarget(target), forNew);
    }
    static void applyGroup(MainWindow& w, const GroupItemStyle& s, int target, bool forNew)
    {
        w.onGroupStyleApplyRequested(s, GroupItemStyleDialog::ApplyTarget(target), forNew);
    }
    static void showNotImplemented(MainWindow& w, const QString& f) { w.showNotImplemented(f); }
};

namespace mainb_test {

// The application as main sets it up (names, Fusion, bundled fonts); settings in a temporary folder.
inline void prepareApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvane"));
    QCoreApplication::setApplicationName(QStringLiteral("tessvar"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.353"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const char* const fonts[] = {":/fonts/resources/fonts/Proxima-Nova-Regular.ttf",
                                 ":/fonts/resources/fonts/Proxima-Nova-Semibold.ttf",
                                 ":/fonts/resources/fonts/JetBrainsMono-Regular.ttf",
                                 ":/fonts/resources/fonts/LabMono-Regular.otf",
                                 ":/fonts/resources/fonts/NotoSerif-Variable.ttf"};
    for (const char* path : fonts)
        QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

// Answers the window's modal dialogs and boxes, one queued answer each, from a zero-delay timer polling
// inside the modal's own event loop. A modal that no answer waits for is rejected and recorded.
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
        if (auto* dlg = qobject_cast<QDialog*>(modal))
            dlg->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
    QStringList m_unexpected;
    QStringList m_messages;
};

inline QList<EntityItem*> entitiesOf(QGraphicsScene* scene)
{
    QList<EntityItem*> out;
    const QList<QGraphicsItem*> all = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : all) {
        if (item->type() == EntityItem::Type)
            out << static_cast<EntityItem*>(item);
    }
    return out;
}

inline int countOfType(QGraphicsScene* scene, int type)
{
    int n = 0;
    const QList<QGraphicsItem*> all = scene->items();
    for (const QGraphicsItem* item : all)
        n += item->type() == type ? 1 : 0;
    return n;
}

// Runs the event loop until `done` or a generous limit; the loop also serves the deferred tasks.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

// Deletes what deleteLater queued, so that the next test starts clean.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace mainb_test
