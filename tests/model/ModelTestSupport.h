#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Parses a JSON object written inline in a test; a typo in the fixture shows as an empty object.
inline QJsonObject jsonObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}
