#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QSize>

// The application palettes of the two widget themes: a default QPalette with the themes' roles set.
QPalette lightPalette();
QPalette darkPalette();

// Inverts red, green and blue of every pixel in place, keeping alpha: a dark glyph on a transparent
// ground turns light. Other formats are first converted to straight ARGB32.
void tintImageForDarkTheme(QImage& image);
// The dark-theme icon made from `icon` at `size` (Normal, Off only); null for a null icon, a size
// without area or a pixmap that cannot be made.
QIcon tintIconForDarkTheme(const QIcon& icon, const QSize& size);
