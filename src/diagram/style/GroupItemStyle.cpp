#include "diagram/style/GroupItemStyle.h"

#include "diagram/style/ThemeManager.h"

namespace {
const int kDefaultFillAlpha = 90;
} // namespace

GroupItemStyle defaultGroupItemStyle()
{
    const ThemeColors light = ThemeManager::lightColors();
    const ThemeColors dark = ThemeManager::darkColors();
    GroupItemStyle style;
    style.fillLight = light.itemFill;
    style.fillLight.setAlpha(kDefaultFillAlpha);
    style.borderLight = light.itemBorder;
    style.textColorLight = light.text;
    style.fillDark = dark.itemFill;
    style.fillDark.setAlpha(kDefaultFillAlpha);
    style.borderDark = dark.itemBorder;
    style.textColorDark = dark.text;
    return style;
}
