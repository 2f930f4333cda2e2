#pragma once

#include <QString>
#include <QStringList>

// The five bundled font files in the order start-up registers them: a humanist sans (regular and
// semibold), the monospace of rows and titles, a second monospace and a serif.
QStringList applicationFontFiles();

// Registers each file as an application font, skipping files that fail. Returns the first family name
// of the first file only; empty when that file failed or names no family.
QString registerApplicationFonts(const QStringList& files);

// The start-up steps before the window: SIGXFSZ ignored (a write past the file-size limit fails
// instead of ending the program), names, version, widget style, window icon and fonts, with the first
// font's family at 10 points as application font when there is one.
void prepareApplication();
