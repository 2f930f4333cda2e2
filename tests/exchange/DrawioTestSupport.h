/*
 * Gives the draw.io tests their file access, their compressed input and a compact view of diagram
 * JSON. Sample and byte helpers move data between disk and memory, and the payload helpers build
 * an mxfile from models held in memory. The remaining functions flatten entities, rows and edges
 * into short strings, so one comparison covers a whole diagram and a failure prints readably.
 */
#pragma once

#include "DeflateTestSupport.h"
#include "FileSizeLimit.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>
#include <zlib.h>

namespace drawio_test {

inline QString samplePath(const QString& name)
{
    // The macro must expand to a string literal, since it is joined to the next literal at compile
    // time. Samples are thus found whatever the working directory is.
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/drawio-samples/") + name;
}

inline QByteArray readSample(const QString& name)
{
    QFile file(samplePath(name));
    // A sample that cannot be opened looks like an empty one, so callers check for empty bytes
    // first.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening with WriteOnly truncates an existing file. A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A compressed draw.io page: the model percent-encoded, raw-deflated and Base64-encoded.
inline QByteArray drawioPayload(const QByteArray& model, int windowBits = -15)
{
    // In zlib's convention a negative windowBits means raw deflate without a header, and 15 bits
    // is the largest window.
    return deflateBytes(model.toPercentEncoding(), windowBits).toBase64();
}

inline QByteArray mxfileWithPayloads(const QList<QByteArray>& payloads)
{
    QByteArray file = "<mxfile host=\"test\">\n";
    int page = 0;
    // Pages are numbered from 1, so two payloads give p1 and p2. The payload goes in unescaped and
    // must already be valid element content.
    for (const QByteArray& payload : payloads)
        file += "  <diagram id=\"p" + QByteArray::number(++page) + "\" name=\"Page\">" + payload + "</diagram>\n";
    return file + "</mxfile>\n";
}

inline QJsonObject entityTitled(const QJsonObject& diagram, const QString& title)
{
    for (const QJsonValue& value : diagram.value(QStringLiteral("entities")).toArray()) {
        if (value.toObject().value(QStringLiteral("title")).toString() == title)
            return value.toObject();
    }
    // With no match the empty object makes rowsOf return an empty string, so a comparison with
    // expected rows fails cleanly.
    return QJsonObject();
}

inline QStringList titles(const QJsonObject& diagram)
{
    QStringList out;
    for (const QJsonValue& value : diagram.value(QStringLiteral("entities")).toArray())
        out.append(value.toObject().value(QStringLiteral("title")).toString());
    return out;
}

// "name:type:flags" per row, flags from P, F and U, joined by " | ".
inline QString rowsOf(const QJsonObject& entity)
{
    QStringList out;
    for (const QJsonValue& value : entity.value(QStringLiteral("attributes")).toArray()) {
        const QJsonObject row = value.toObject();
        // Flags are added in fixed order: a foreign key that is also unique reads
        // "m:map<string,int>:FU", and a row without flags ends in a colon.
        QString flags;
        if (row.value(QStringLiteral("isPrimaryKey")).toBool())
            flags += QLatin1Char('P');
        if (row.value(QStringLiteral("isForeignKey")).toBool())
            flags += QLatin1Char('F');
        if (row.value(QStringLiteral("isUniqueKey")).toBool())
            flags += QLatin1Char('U');
        out.append(row.value(QStringLiteral("name")).toString() + QLatin1Char(':')
                   + row.value(QStringLiteral("type")).toString() + QLatin1Char(':') + flags);
    }
    return out.join(QStringLiteral(" | "));
}

// "From->To start/end label" per edge in array order, titles in place of ids.
inline QStringList edgesOf(const QJsonObject& diagram)
{
    // Edges refer to entities by id, so the titles must be collected before the edges are walked.
    QHash<QString, QString> titleById;
    for (const QJsonValue& value : diagram.value(QStringLiteral("entities")).toArray()) {
        const QJsonObject entity = value.toObject();
        titleById.insert(entity.value(QStringLiteral("id")).toString(), entity.value(QStringLiteral("title")).toString());
    }
    QStringList out;
    for (const QJsonValue& value : diagram.value(QStringLiteral("edges")).toArray()) {
        const QJsonObject edge = value.toObject();
        // An end that matches no entity shows as "?", and a missing or non-numeric cardinality as
        // -1, which keeps both distinct from real values such as "status->R&D 0/1".
        QString text = titleById.value(edge.value(QStringLiteral("from")).toString(), QStringLiteral("?")) + "->"
            + titleById.value(edge.value(QStringLiteral("to")).toString(), QStringLiteral("?")) + QLatin1Char(' ')
            + QString::number(edge.value(QStringLiteral("startCard")).toInt(-1)) + QLatin1Char('/')
            + QString::number(edge.value(QStringLiteral("endCard")).toInt(-1));
        // Testing for the key rather than the text makes an empty label visible as ''.
        if (edge.contains(QStringLiteral("label")))
            text += QStringLiteral(" '") + edge.value(QStringLiteral("label")).toString() + QLatin1Char('\'');
        out.append(text);
    }
    return out;
}

using tessvar_test::FileSizeLimit;

} // namespace drawio_test
