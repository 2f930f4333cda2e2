/*
 * Writes a text annotation to JSON and reads it back, with the colour conversions for both
 * directions. In fromJson a missing text, family, size or colour falls back to what the item
 * holds, while missing bold, italic and underline mean off. The box size is read last because its
 * fallback measures the text and font just read.
 */
#include "diagram/items/TextItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/style/ThemeManager.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

// Larger sizes only come from damaged files; they would make glyph rendering crawl or overflow.
constexpr double MaxFontPointSize = 1000;
constexpr double MinFontPointSize = 1;

} // namespace

// HexArgb keeps the alpha, which a plain name() would drop.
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
    writeBoxJson(json, QStringLiteral("text-item"));
    json.insert(QStringLiteral("text"), m_text);
    json.insert(QStringLiteral("fontFamily"), m_font.family());
    json.insert(QStringLiteral("fontSize"), m_font.pointSizeF());
    // Weight and slant are stored as yes or no: a DemiBold font comes back as Bold, an oblique one
    // as italic.
    json.insert(QStringLiteral("bold"), m_font.weight() > QFont::Medium);
    json.insert(QStringLiteral("italic"), m_font.style() != QFont::StyleNormal);
    json.insert(QStringLiteral("underline"), m_font.underline());
    json.insert(QStringLiteral("colorLight"), colorToJson(m_colorLight, ThemeManager::lightColors().text));
    json.insert(QStringLiteral("colorDark"), colorToJson(m_colorDark, ThemeManager::darkColors().text));
    return json;
}

void TextItem::fromJson(const QJsonObject& json)
{
    readIdAndPosition(json);
    m_text = json.value(QStringLiteral("text")).toString(m_text);

    const QString family = json.value(QStringLiteral("fontFamily")).toString(m_font.family());
    const QJsonValue sizeValue = json.value(QStringLiteral("fontSize"));
    // A size of 5000 is read as 1000 and 0.4 as 1; 10.5 goes into the constructor as 11 and is
    // then set exactly.
    double pointSize = std::min(sizeValue.toDouble(m_font.pointSizeF()), MaxFontPointSize);
    // A positive size below one point draws nothing legible and would be written back as it came.
    if (pointSize > 0 && pointSize < MinFontPointSize)
        pointSize = MinFontPointSize;
    // A whole size first (QFont falls back to 12 below 1), then the exact one when it is usable.
    QFont font(family, static_cast<int>(std::round(std::max(pointSize, -1.0))));
    font.setWeight(json.value(QStringLiteral("bold")).toBool(false) ? QFont::Bold : QFont::Normal);
    font.setStyle(json.value(QStringLiteral("italic")).toBool(false) ? QFont::StyleItalic
                                                                     : QFont::StyleNormal);
    font.setUnderline(json.value(QStringLiteral("underline")).toBool(false));
    // Zero and negative sizes are kept away from setPointSizeF, which accepts only positive ones.
    if (sizeValue.isDouble() && pointSize > 0)
        font.setPointSizeF(pointSize);
    m_font = font;

    const QString lightKey = QStringLiteral("colorLight");
    const QString darkKey = QStringLiteral("colorDark");
    // Either key is enough to leave the single "color" unread; the one that is missing or unusable
    // keeps the item's present colour.
    if (json.contains(lightKey) || json.contains(darkKey)) {
        m_colorLight = colorFromJson(json.value(lightKey), m_colorLight);
        m_colorDark = colorFromJson(json.value(darkKey), m_colorDark);
    } else {
        const QColor legacy = colorFromJson(json.value(QStringLiteral("color")), QColor());
        if (legacy.isValid()) {
            m_colorLight = legacy;
            m_colorDark = legacy;
        }
    }

    const double width = sceneCoordinateFromJson(json.value(QStringLiteral("width")), 0);
    const double height = sceneCoordinateFromJson(json.value(QStringLiteral("height")), 0);
    // Both sides must be positive: 120 x 0 counts as no size at all and gives the natural one.
    finishReading((width > 0 && height > 0) ? QSizeF(width, height) : naturalSize());
}
