#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>

// Font and per-theme colours of a free text item, as the text style dialog exchanges them.
struct TextItemStyle {
    QFont font;
    QColor colorLight;
    QColor colorDark;

    bool operator==(const TextItemStyle& other) const
    {
        return font == other.font && colorLight == other.colorLight && colorDark == other.colorDark;
    }
    bool operator!=(const TextItemStyle& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(TextItemStyle)

// "JetBrains Mono" at 12 points with the text colours of the two fixed theme sets.
TextItemStyle defaultTextItemStyle();
