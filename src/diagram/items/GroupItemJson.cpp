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
    json.insert(QStringLiteral("kind"), QStringLiteral("group-item"));
    json.insert(QStringLiteral("id"), m_id);
    json.insert(QStringLiteral("x"), pos().x());
    json.insert(QStringLiteral("y"), pos().y());
    json.insert(QStringLiteral("width"), m_size.width());
    json.insert(QStringLiteral("height"), m_size.height());
    json.insert(QStringLiteral("title"), m_title);
    json.insert(QStringLiteral("fillLight"), colorToJson(m_fillLight, defaults.fillLight));
    json.insert(QStringLiteral("borderLight"), colorToJson(m_borderLight, defaults.borderLight));
    json.insert(QStringLiteral("textColorLight"), colorToJson(m_textColorLight, defaults.textColorLight));
    json.insert(QStringLiteral("fillDark"), colorToJson(m_fillDark, defaults.fillDark));
    json.insert(QStringLiteral("borderDark"), colorToJson(m_borderDark, defaults.borderDark));
    json.insert(QStringLiteral("textColorDark"), colorToJson(m_textColorDark, defaults.textColorDark));
    return json;
}

void GroupItem::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (id.isString())
        m_id = id.toString();

    setPos(sceneCoordinateFromJson(json.value(QStringLiteral("x")), pos().x()),
           sceneCoordinateFromJson(json.value(QStringLiteral("y")), pos().y()));
    m_title = json.value(QStringLiteral("title")).toString(m_title);

    // The new keys win as soon as one of the four that old writers never set is present.
    const bool newKeys =
        json.contains(QStringLiteral("fillLight")) || json.contains(QStringLiteral("fillDark")) ||
        json.contains(QStringLiteral("borderLight")) || json.contains(QStringLiteral("textColorLight"));
    if (newKeys) {
        m_fillLight = colorFromJson(json.value(QStringLiteral("fillLight")), m_fillLight);
        m_fillDark = colorFromJson(json.value(QStringLiteral("fillDark")), m_fillDark);
        m_borderLight = colorFromJson(json.value(QStringLiteral("borderLight")), m_borderLight);
        m_borderDark = colorFromJson(json.value(QStringLiteral("borderDark")), m_borderDark);
        m_textColorLight = colorFromJson(json.value(QStringLiteral("textColorLight")), m_textColorLight);
        m_textColorDark = colorFromJson(json.value(QStringLiteral("textColorDark")), m_textColorDark);
    } else {
        readLegacyPair(json, QStringLiteral("fill"), &m_fillLight, &m_fillDark);
        readLegacyPair(json, QStringLiteral("border"), &m_borderLight, &m_borderDark);
        readLegacyPair(json, QStringLiteral("textColor"), &m_textColorLight, &m_textColorDark);
    }

    const double width = sceneCoordinateFromJson(json.value(QStringLiteral("width")), m_size.width());
    const double height = sceneCoordinateFromJson(json.value(QStringLiteral("height")), m_size.height());
    prepareGeometryChange();
    m_size = QSizeF(std::max(MinimumWidth, width), std::max(MinimumHeight, height));

    setZValue(-1000);
    update();
}
