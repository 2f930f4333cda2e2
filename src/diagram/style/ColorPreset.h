#pragma once

#include "diagram/style/DualThemeColorScheme.h"

#include <QString>

// A named entity colour scheme the user saved from the colours dialog; the name is trimmed and never empty.
struct ColorPreset {
    QString name;
    DualThemeColorScheme scheme;
};
