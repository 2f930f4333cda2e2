/*
 * Builds the default colours of a group frame from the two fixed theme sets and lists each colour
 * with its storage key.
 */
#include "diagram/style/GroupItemStyle.h"

#include "diagram/style/ThemeManager.h"

namespace {
const int kDefaultFillAlpha = 90;
} // namespace

// Pointers to members let one loop reach each colour as `style.*entry.member`; the table is built
// once, on the first call.
const std::array<GroupItemStyleColor, 6>& groupItemStyleColors()
{
    static const std::array<GroupItemStyleColor, 6> colors = {
        {{"fillLight", &GroupItemStyle::fillLight},
         {"borderLight", &GroupItemStyle::borderLight},
         {"textColorLight", &GroupItemStyle::textColorLight},
         {"fillDark", &GroupItemStyle::fillDark},
         {"borderDark", &GroupItemStyle::borderDark},
         {"textColorDark", &GroupItemStyle::textColorDark}}};
    return colors;
}

GroupItemStyle defaultGroupItemStyle()
{
    const ThemeColors light = ThemeManager::lightColors();
    const ThemeColors dark = ThemeManager::darkColors();
    GroupItemStyle style;
    style.fillLight = light.itemFill;
    // The alpha is set after the copy, because assigning the theme colour replaces the whole
    // QColor, alpha included.
    style.fillLight.setAlpha(kDefaultFillAlpha);
    style.borderLight = light.itemBorder;
    style.textColorLight = light.text;
    style.fillDark = dark.itemFill;
    style.fillDark.setAlpha(kDefaultFillAlpha);
    style.borderDark = dark.itemBorder;
    style.textColorDark = dark.text;
    return style;
}
