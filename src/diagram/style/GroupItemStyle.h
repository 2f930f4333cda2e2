#pragma once

#include <QColor>
#include <QMetaType>

#include <array>

// Per-theme colours of a group frame, as the group style dialog exchanges them.
struct GroupItemStyle {
    QColor fillLight;
    QColor borderLight;
    QColor textColorLight;
    QColor fillDark;
    QColor borderDark;
    QColor textColorDark;

    bool operator==(const GroupItemStyle& other) const
    {
        return fillLight == other.fillLight && borderLight == other.borderLight &&
               textColorLight == other.textColorLight && fillDark == other.fillDark &&
               borderDark == other.borderDark && textColorDark == other.textColorDark;
    }
    bool operator!=(const GroupItemStyle& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(GroupItemStyle)

// One colour of a group style with the key a diagram stores it under.
struct GroupItemStyleColor {
    const char* key;
    QColor GroupItemStyle::*member;
};

// The six colours in member order.
const std::array<GroupItemStyleColor, 6>& groupItemStyleColors();

// Theme item fills at alpha 90, item borders and text colours, read from the fixed sets on every call.
GroupItemStyle defaultGroupItemStyle();
