#pragma once

#include "dbimport/SchemaImporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace dbimport_test {

// Debian's interpreter first: the one the database drivers are installed for.
inline QString python()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(debian).isExecutable())
        return debian;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The inspection script as the build placed it beside the program (tools/ of the build tree).
inline QString inspectorScript()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/schema_inspector.py");
}

struct InspectorRun {
    QStringList progress;
    QStringList failures;
    bool finished = false;
    QJsonObject erJson;
    QJsonObject schema;
};

// Runs the script through the importer to its end (at most a minute).
inline InspectorRun runInspector(const QString& interpreter, const QStringList& arguments,
                                 const QString& password = QString())
{
    InspectorRun run;
    SchemaImporter importer;
    QEventLoop loop;
    QObject::connect(&importer, &SchemaImporter::progressMessage, &loop,
                     [&run](const QString& text) { run.progress.append(text); });
    QObject::connect(&importer, &SchemaImporter::failed, &loop, [&](const QString& message) {
        run.failures.append(message);
        loop.quit();
    });
    QObject::connect(&importer, &SchemaImporter::finished, &loop,
                     [&](const QJsonObject& erJson, const QJsonObject& schema) {
                         run.finished = true;
                         run.erJson = erJson;
                         run.schema = schema;
                         loop.quit();
                     });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    importer.start(interpreter, inspectorScript(), arguments, password);
    if (run.failures.isEmpty() && !run.finished)
        loop.exec();
    return run;
}

// JSON written with single quotes for readability in test tables.
inline QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// The diagram in one line: entities in order as title(row:type flags, ...), then "|", then the edges as
// from>to by title. Flags: P primary, U unique, F foreign with #n the index of the edge its fkEdgeId
// names, or #? when no edge has that id.
inline QString describeDiagram(const QJsonObject& diagram)
{
    const QJsonArray entities = diagram.value(QLatin1String("entities")).toArray();
    const QJsonArray edges = diagram.value(QLatin1String("edges")).toArray();
    QHash<QString, QString> titles;
    for (const QJsonValue& e : entities)
        titles.insert(e.toObject().value(QLatin1String("id")).toString(),
                      e.toObject().value(QLatin1String("title")).toString());
    QHash<QString, int> edgeIndex;
    QStringList edgeTexts;
    for (int i = 0; i < edges.size(); ++i) {
        const QJsonObject edge = edges.at(i).toObject();
        edgeIndex.insert(edge.value(QLatin1String("id")).toString(), i);
        edgeTexts.append(titles.value(edge.value(QLatin1String("from")).toString(), QStringLiteral("??")) +
                         '>' +
                         titles.value(edge.value(QLatin1String("to")).toString(), QStringLiteral("??")));
    }
    QStringList entityTexts;
    for (const QJsonValue& e : entities) {
        QStringList rows;
        for (const QJsonValue& r : e.toObject().value(QLatin1String("attributes")).toArray()) {
            const QJsonObject row = r.toObject();
            QString text = row.value(QLatin1String("name")).toString() + ':' +
                           row.value(QLatin1String("type")).toString();
            QString flags;
            if (row.value(QLatin1String("isPrimaryKey")).toBool())
                flags += 'P';
            if (row.value(QLatin1String("isUniqueKey")).toBool())
                flags += 'U';
            if (row.value(QLatin1String("isForeignKey")).toBool()) {
                const QString id = row.value(QLatin1String("fkEdgeId")).toString();
                flags += QStringLiteral("F#") + (edgeIndex.contains(id) ? QString::number(edgeIndex.value(id))
                                                                        : QStringLiteral("?"));
            } else if (row.contains(QLatin1String("fkEdgeId"))) {
                flags += QStringLiteral("!fkEdgeId");
            }
            if (!flags.isEmpty())
                text += ' ' + flags;
            rows.append(text);
        }
        entityTexts.append(e.toObject().value(QLatin1String("title")).toString() + '(' +
                           rows.join(QStringLiteral(", ")) + ')');
    }
    return entityTexts.join(' ') + QStringLiteral(" | ") + edgeTexts.join(' ');
}

// Every row's fkEdgeId names an edge whose "to" is the row's own entity, unless the row's key refers to
// a table that is not in the diagram (then no edge carries the id). Returns the first offending row.
inline QString foreignKeyRowMismatch(const QJsonObject& diagram)
{
    QHash<QString, QString> edgeTo;
    for (const QJsonValue& e : diagram.value(QLatin1String("edges")).toArray())
        edgeTo.insert(e.toObject().value(QLatin1String("id")).toString(),
                      e.toObject().value(QLatin1String("to")).toString());
    for (const QJsonValue& e : diagram.value(QLatin1String("entities")).toArray()) {
        const QJsonObject entity = e.toObject();
        for (const QJsonValue& r : entity.value(QLatin1String("attributes")).toArray()) {
            const QString id = r.toObject().value(QLatin1String("fkEdgeId")).toString();
            if (!id.isEmpty() && edgeTo.contains(id) &&
                edgeTo.value(id) != entity.value(QLatin1String("id")).toString())
                return entity.value(QLatin1String("title")).toString() + '.' +
                       r.toObject().value(QLatin1String("name")).toString();
        }
    }
    return QString();
}

} // namespace dbimport_test
