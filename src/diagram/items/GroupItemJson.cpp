#include "diagram/items/GroupItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/items/TextItem.h"
#include "diagram/style/GroupItemStyle.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// A legacy key holds one colour for both themes; an absent or unreadable one changes neither.
void readLegacyPair(const QJsonObject& json, const QString& key, QColor* light, QColor* dark)
{
    const QColor color = colorFromJson(json.value(key), QColor());
    if (!color.isValid())
        return;
    *light = color;
    *dark = color;
}

} // namespace

QJsonObject GroupItem::toJson() const
{
    // Unset colours are written as what a new group starts with in that theme.
    const GroupItemStyle defaults = defaultGroupItemStyle();
    QJsonObject json;
    writeBoxJson(json, QStringLiteral("group-item"));
    json.insert(QStringLiteral("title"), m_title);
    for (const GroupItemStyleColor& entry : groupItemStyleColors())
        json.insert(QLatin1String(entry.key), colorToJson(m_colors.*entry.member, defaults.*entry.member));
    return json;
}

void GroupItem::fromJson(const QJsonObject& json)
{
    readIdAndPosition(json);
    m_title = json.value(QStringLiteral("title")).toString(m_title);

    // The new keys win as soon as one of the four that old writers never set is present.
    const bool newKeys =
        json.contains(QStringLiteral("fillLight")) || json.contains(QStringLiteral("fillDark")) ||
        json.contains(QStringLiteral("borderLight")) || json.contains(QStringLiteral("textColorLight"));
    if (newKeys) {
        for (const GroupItemStyleColor& entry : groupItemStyleColors()) {
            QColor& color = m_colors.*entry.member;
            color = colorFromJson(json.value(QLatin1String(entry.key)), color);
        }
    } else {
        readLegacyPair(json, QStringLiteral("fill"), &m_colors.fillLight, &m_colors.fillDark);
        readLegacyPair(json, QStringLiteral("border"), &m_colors.borderLight, &m_colors.borderDark);
        readLegacyPair(json, QStringLiteral("textColor"), &m_colors.textColorLight, &m_colors.textColorDark);
    }

    const double width = sceneCoordinateFromJson(json.value(QStringLiteral("width")), m_size.width());
    const double height = sceneCoordinateFromJson(json.value(QStringLiteral("height")), m_size.height());
    finishReading(QSizeF(std::max(MinimumWidth, width), std::max(MinimumHeight, height)));
}
