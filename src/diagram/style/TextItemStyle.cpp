/*
 * Builds the default style of a text item: a fixed font and one text colour from each fixed theme
 * set, whatever theme is current.
 */
#include "diagram/style/TextItemStyle.h"

#include "diagram/style/ThemeManager.h"

namespace {
const char* const kDefaultTextFamily = "JetBrains Mono";
const int kDefaultTextPointSize = 12;
} // namespace

TextItemStyle defaultTextItemStyle()
{
    TextItemStyle style;
    style.font = QFont(QString::fromLatin1(kDefaultTextFamily), kDefaultTextPointSize);
    style.colorLight = ThemeManager::lightColors().text;
    style.colorDark = ThemeManager::darkColors().text;
    return style;
}
