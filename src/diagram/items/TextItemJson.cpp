#include "diagram/items/TextItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/items/ThemeManager.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Larger sizes only come from damaged files; they would make glyph rendering crawl or overflow.
constexpr double MaxFontPointSize = 1000;
constexpr double MinFontPointSize = 1;

} // namespace

QString colorToJson(const QColor& color, const QColor& fallback)
{
    return (color.isValid() ? color : fallback).name(QColor::HexArgb);
}

QColor colorFromJson(const QJsonValue& value, const QColor& fallback)
{
    if (!value.isString())
        return fallback;
    const QColor color = QColor::fromString(value.toString());
    return color.isValid() ? color : fallback;
}

QJsonObject TextItem::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("kind"), QStringLiteral("text-item"));
    json.insert(QStringLiteral("id"), id_);
    json.insert(QStringLiteral("x"), pos().x());
    json.insert(QStringLiteral("y"), pos().y());
    json.insert(QStringLiteral("width"), size_.width());
    json.insert(QStringLiteral("height"), size_.height());
    json.insert(QStringLiteral("text"), text_);
    json.insert(QStringLiteral("fontFamily"), font_.family());
    json.insert(QStringLiteral("fontSize"), font_.pointSizeF());
    json.insert(QStringLiteral("bold"), font_.weight() > QFont::Medium);
    json.insert(QStringLiteral("italic"), font_.style() != QFont::StyleNormal);
    json.insert(QStringLiteral("underline"), font_.underline());
    json.insert(QStringLiteral("colorLight"), colorToJson(colorLight_, ThemeManager::lightColors().text));
    json.insert(QStringLiteral("colorDark"), colorToJson(colorDark_, ThemeManager::darkColors().text));
    return json;
}

void TextItem::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (id.isString())
        id_ = id.toString();

    setPos(sceneCoordinateFromJson(json.value(QStringLiteral("x")), pos().x()),
           sceneCoordinateFromJson(json.value(QStringLiteral("y")), pos().y()));
    text_ = json.value(QStringLiteral("text")).toString(text_);

    const QString family = json.value(QStringLiteral("fontFamily")).toString(font_.family());
    const QJsonValue sizeValue = json.value(QStringLiteral("fontSize"));
    double pointSize = std::min(sizeValue.toDouble(font_.pointSizeF()), MaxFontPointSize);
    // A positive size below one point draws nothing legible and would be written back as it came.
    if (pointSize > 0 && pointSize < MinFontPointSize)
        pointSize = MinFontPointSize;
    // A whole size first (QFont falls back to 12 below 1), then the exact one when it is usable.
    QFont font(family, static_cast<int>(std::round(std::max(pointSize, -1.0))));
    font.setWeight(json.value(QStringLiteral("bold")).toBool(false) ? QFont::Bold : QFont::Normal);
    font.setStyle(json.value(QStringLiteral("italic")).toBool(false) ? QFont::StyleItalic
                                                                     : QFont::StyleNormal);
    font.setUnderline(json.value(QStringLiteral("underline")).toBool(false));
    if (sizeValue.isDouble() && pointSize > 0)
        font.setPointSizeF(pointSize);
    font_ = font;

    const QString lightKey = QStringLiteral("colorLight");
    const QString darkKey = QStringLiteral("colorDark");
    if (json.contains(lightKey) || json.contains(darkKey)) {
        colorLight_ = colorFromJson(json.value(lightKey), colorLight_);
        colorDark_ = colorFromJson(json.value(darkKey), colorDark_);
    } else {
        const QColor legacy = colorFromJson(json.value(QStringLiteral("color")), QColor());
        if (legacy.isValid()) {
            colorLight_ = legacy;
            colorDark_ = legacy;
        }
    }

    const double width = sceneCoordinateFromJson(json.value(QStringLiteral("width")), 0);
    const double height = sceneCoordinateFromJson(json.value(QStringLiteral("height")), 0);
    prepareGeometryChange();
    size_ = (width > 0 && height > 0) ? QSizeF(width, height) : naturalSize();

    setZValue(1000);
    update();
}
