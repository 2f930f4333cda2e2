#pragma once

#include "diagram/style/EntityColorScheme.h"

#include <QMetaType>

// An entity's colours for both themes: the light scheme, then the dark one.
struct DualThemeColorScheme {
    EntityColorScheme light;
    EntityColorScheme dark;

    bool isComplete() const { return light.isComplete() && dark.isComplete(); }
    bool operator==(const DualThemeColorScheme& other) const
    {
        return light == other.light && dark == other.dark;
    }
    bool operator!=(const DualThemeColorScheme& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(DualThemeColorScheme)
