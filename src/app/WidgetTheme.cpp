// The two widget palettes and the icon inversion of the dark theme.
#include "app/WidgetTheme.h"

#include <QColor>
#include <QPixmap>

#include <initializer_list>

namespace {

// Builds the light and dark widget palettes from role and colour tables, and adapts icons to the
// dark theme by inverting their pixels. Both palettes come from one helper that sets each listed
// role in all colour groups; the dark one then overrides two roles for disabled widgets. An icon
// is rendered to a single pixmap, inverted as an image and wrapped in a new icon, leaving the
// source icon unchanged.
struct RoleColor {
    QPalette::ColorRole role;
    const char* color;
};

// A palette with each role in every colour group.
QPalette paletteOf(std::initializer_list<RoleColor> colors)
{
    // Roles missing from the list keep their default-constructed value, as BrightText and
    // LinkVisited do in the light palette.
    QPalette palette;
    for (const RoleColor& c : colors)
        palette.setBrush(QPalette::All, c.role, QBrush(QColor(QString::fromLatin1(c.color))));
    return palette;
}

} // namespace

QPalette lightPalette()
{
    return paletteOf({
        {QPalette::Window, "#f3f3f3"},
        {QPalette::WindowText, "#1e1e1e"},
        {QPalette::Base, "#ffffff"},
        {QPalette::AlternateBase, "#f0f0f0"},
        {QPalette::Text, "#1e1e1e"},
        {QPalette::Button, "#ffffff"},
        {QPalette::ButtonText, "#1e1e1e"},
        {QPalette::Highlight, "#0078d4"},
        {QPalette::HighlightedText, "#ffffff"},
        {QPalette::ToolTipBase, "#ffffff"},
        {QPalette::ToolTipText, "#1e1e1e"},
        {QPalette::Link, "#0078d4"},
        {QPalette::PlaceholderText, "#8a8a8a"},
    });
}

QPalette darkPalette()
{
    QPalette p = paletteOf({
        {QPalette::Window, "#2b2b2b"},
        {QPalette::WindowText, "#bbbbbb"},
        {QPalette::Base, "#2e3133"},
        {QPalette::AlternateBase, "#262829"},
        {QPalette::Text, "#e4e6ea"},
        {QPalette::Button, "#3c3f41"},
        {QPalette::ButtonText, "#bbbbbb"},
        {QPalette::Highlight, "#4b6eaf"},
        {QPalette::HighlightedText, "#ffffff"},
        {QPalette::ToolTipBase, "#3c3f41"},
        {QPalette::ToolTipText, "#dcdcdc"},
        {QPalette::BrightText, "#ff8080"},
        {QPalette::Link, "#58a6ff"},
        {QPalette::LinkVisited, "#8c78c8"},
        {QPalette::PlaceholderText, "#8c8c8c"},
    });
    // These must follow paletteOf, which writes the disabled group too and would overwrite them.
    p.setBrush(QPalette::Disabled, QPalette::Base, QBrush(QColor(0x2b, 0x2b, 0x2b)));
    p.setBrush(QPalette::Disabled, QPalette::Text, QBrush(QColor(0x7a, 0x7e, 0x82)));
    return p;
}

void tintImageForDarkTheme(QImage& image)
{
    // In an indexed image setPixel would take a colour table index, not a colour, so other formats
    // are converted first.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Alpha is kept, so the icon's shape survives: #1e1e1e becomes #e1e1e1 at the same
            // opacity. A second pass would restore the original colours.
            image.setPixel(x, y, qRgba(255 - qRed(px), 255 - qGreen(px), 255 - qBlue(px), qAlpha(px)));
        }
    }
}

QIcon tintIconForDarkTheme(const QIcon& icon, const QSize& size)
{
    if (icon.isNull() || size.width() <= 0 || size.height() <= 0)
        return QIcon();
    const QPixmap pixmap = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        return QIcon();
    QImage image = pixmap.toImage();
    if (image.isNull())
        return QIcon();
    tintImageForDarkTheme(image);
    QPixmap tinted = QPixmap::fromImage(image);
    // A 32x32 pixel pixmap at ratio 2 must still lay out as 16x16.
    tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
    QIcon result;
    // Only the Normal/Off image is carried over; Qt derives the disabled look from it.
    result.addPixmap(tinted, QIcon::Normal, QIcon::Off);
    return result;
}
