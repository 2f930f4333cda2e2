#include "diagram/items/GroupItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/items/TextItem.h"
#include "dialogs/GroupItemStyle.h"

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
    json.insert(QStringLiteral("id"), id_);
    json.insert(QStringLiteral("x"), pos().x());
    json.insert(QStringLiteral("y"), pos().y());
    json.insert(QStringLiteral("width"), size_.width());
    json.insert(QStringLiteral("height"), size_.height());
    json.insert(QStringLiteral("title"), title_);
    json.insert(QStringLiteral("fillLight"), colorToJson(fillLight_, defaults.fillLight));
    json.insert(QStringLiteral("borderLight"), colorToJson(borderLight_, defaults.borderLight));
    json.insert(QStringLiteral("textColorLight"), colorToJson(textColorLight_, defaults.textColorLight));
    json.insert(QStringLiteral("fillDark"), colorToJson(fillDark_, defaults.fillDark));
    json.insert(QStringLiteral("borderDark"), colorToJson(borderDark_, defaults.borderDark));
    json.insert(QStringLiteral("textColorDark"), colorToJson(textColorDark_, defaults.textColorDark));
    return json;
}

void GroupItem::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (id.isString())
        id_ = id.toString();

    setPos(sceneCoordinateFromJson(json.value(QStringLiteral("x")), pos().x()),
           sceneCoordinateFromJson(json.value(QStringLiteral("y")), pos().y()));
    title_ = json.value(QStringLiteral("title")).toString(title_);

    // The new keys win as soon as one of the four that old writers never set is present.
    const bool newKeys =
        json.contains(QStringLiteral("fillLight")) || json.contains(QStringLiteral("fillDark")) ||
        json.contains(QStringLiteral("borderLight")) || json.contains(QStringLiteral("textColorLight"));
    if (newKeys) {
        fillLight_ = colorFromJson(json.value(QStringLiteral("fillLight")), fillLight_);
        fillDark_ = colorFromJson(json.value(QStringLiteral("fillDark")), fillDark_);
        borderLight_ = colorFromJson(json.value(QStringLiteral("borderLight")), borderLight_);
        borderDark_ = colorFromJson(json.value(QStringLiteral("borderDark")), borderDark_);
        textColorLight_ = colorFromJson(json.value(QStringLiteral("textColorLight")), textColorLight_);
        textColorDark_ = colorFromJson(json.value(QStringLiteral("textColorDark")), textColorDark_);
    } else {
        readLegacyPair(json, QStringLiteral("fill"), &fillLight_, &fillDark_);
        readLegacyPair(json, QStringLiteral("border"), &borderLight_, &borderDark_);
        readLegacyPair(json, QStringLiteral("textColor"), &textColorLight_, &textColorDark_);
    }

    const double width = sceneCoordinateFromJson(json.value(QStringLiteral("width")), size_.width());
    const double height = sceneCoordinateFromJson(json.value(QStringLiteral("height")), size_.height());
    prepareGeometryChange();
    size_ = QSizeF(std::max(MinimumWidth, width), std::max(MinimumHeight, height));

    setZValue(-1000);
    update();
}
