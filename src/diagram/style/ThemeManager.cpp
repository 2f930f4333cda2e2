/*
 * Keeps the current theme kind and colours in one process-wide object and signals when they are
 * set. The first instance() call picks the starting theme from the application palette; after that
 * setTheme() loads a fixed set and restoreColors() takes the given colours as they are. Both store
 * kind and colours before they emit, so a slot that reads the manager sees the new state.
 */
#include "diagram/style/ThemeManager.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

bool ThemeColors::operator==(const ThemeColors& other) const
{
    return background == other.background && grid == other.grid && itemFill == other.itemFill &&
           itemHeader == other.itemHeader && itemBorder == other.itemBorder && selection == other.selection &&
           text == other.text && edgeLine == other.edgeLine && edgeSelection == other.edgeSelection;
}

ThemeManager& ThemeManager::instance()
{
    static ThemeManager manager;
    return manager;
}

ThemeManager::ThemeManager() : QObject(nullptr)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.brush(palette.currentColorGroup(), QPalette::Window).color();
    // The signal emitted in here reaches nobody, as nothing can connect before the constructor
    // ends.
    setTheme(kindForWindowColor(window));
}

ThemeKind ThemeManager::kindForWindowColor(const QColor& windowColor)
{
    // lightness() runs from 0 to 255: #1A1A1A gives 26 and so Dark, #FFFFFF gives 255 and so
    // Light.
    return windowColor.lightness() < 128 ? ThemeKind::Dark : ThemeKind::Light;
}

namespace {

// The nine colours in member order, as opaque RGB values.
ThemeColors colorsFromTable(const std::array<QRgb, 9>& rgb)
{
    return ThemeColors{QColor(rgb[0]), QColor(rgb[1]), QColor(rgb[2]), QColor(rgb[3]), QColor(rgb[4]),
                       QColor(rgb[5]), QColor(rgb[6]), QColor(rgb[7]), QColor(rgb[8])};
}

} // namespace

ThemeColors ThemeManager::lightColors()
{
    return colorsFromTable(
        {0xffffff, 0xebebeb, 0xfafafa, 0xebebeb, 0x000000, 0x0078d7, 0x000000, 0x000000, 0x0078d7});
}

ThemeColors ThemeManager::darkColors()
{
    return colorsFromTable(
        {0x1a1a1a, 0x3c3c3c, 0x262626, 0x373737, 0xd2d2d2, 0x50aaff, 0xe6e6e6, 0xd2d2d2, 0x50aaff});
}

void ThemeManager::setTheme(ThemeKind kind)
{
    kind_ = kind;
    colors_ = kind == ThemeKind::Dark ? darkColors() : lightColors();
    emit themeChanged();
}

void ThemeManager::restoreColors(const ThemeColors& colors, ThemeKind kind)
{
    colors_ = colors;
    kind_ = kind;
    emit themeChanged();
}
