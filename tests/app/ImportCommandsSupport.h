/*
 * Helpers for tests that drive the window's import and export commands: prepared answers for file
 * dialogs, a wait for the busy overlay, and sorted titles and edges for comparing a scene with
 * diagram JSON. A FileAnswers object must exist before a command is triggered and stay alive while
 * its dialogs may open.
 */
#pragma once

#include "MainWindowBSupport.h"

#include "app/BusySpinnerWidget.h"
#include "model/ProjectItem.h"
#include "ui/FileDialogSeam.h"

#include <QComboBox>
#include <QJsonArray>
#include <QProgressDialog>

namespace import_test {

// Answers every file dialog with the next queued path (empty when none is left) and records the
// requests.
class FileAnswers {
public:
    // The installed hook holds this object's address, so the object must not be moved. Of two
    // alive together the later one answers.
    explicit FileAnswers(QStringList answers = {}) : m_answers(std::move(answers))
    {
        setFileDialogAnswerForTesting([this](const FileDialogRequest& request) {
            m_requests << request;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }
    ~FileAnswers() { setFileDialogAnswerForTesting(nullptr); }
    void push(const QString& path) { m_answers << path; }
    const QList<FileDialogRequest>& requests() const { return m_requests; }

private:
    QStringList m_answers;
    QList<FileDialogRequest> m_requests;
};

inline bool waitIdle(MainWindow& w, int ms = 20000)
{
    return mainb_test::waitUntil([&w] { return !w.spinner()->isActive(); }, ms);
}

inline QStringList sortedTitles(QGraphicsScene* scene)
{
    QStringList out;
    for (EntityItem* e : mainb_test::entitiesOf(scene))
        out << e->title();
    out.sort();
    return out;
}

// Sorting makes the comparison independent of the order in the JSON; repeated titles stay in the
// list.
inline QStringList sortedTitles(const QJsonObject& diagram)
{
    QStringList out;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray())
        out << v.toObject().value(QLatin1String("title")).toString();
    out.sort();
    return out;
}

// "parent->child" of every edge by entity title, sorted.
inline QStringList edgeEnds(const QJsonObject& diagram)
{
    QHash<QString, QString> titleById;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject e = v.toObject();
        titleById.insert(e.value(QLatin1String("id")).toString(), e.value(QLatin1String("title")).toString());
    }
    QStringList out;
    for (const QJsonValue& v : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject e = v.toObject();
        // An id that names no entity gives an empty end, as in "->ORDERS".
        out << titleById.value(e.value(QLatin1String("from")).toString()) + QStringLiteral("->")
                   + titleById.value(e.value(QLatin1String("to")).toString());
    }
    out.sort();
    return out;
}

} // namespace import_test
