#pragma once

#include <QColor>
#include <QMetaType>

// The colours of one entity in one theme; a default-constructed scheme holds four invalid colours.
struct EntityColorScheme {
    QColor background;
    QColor header;
    QColor border;
    QColor text;

    bool isComplete() const
    {
        return background.isValid() && header.isValid() && border.isValid() && text.isValid();
    }
    bool operator==(const EntityColorScheme& other) const
    {
        return background == other.background && header == other.header && border == other.border &&
               text == other.text;
    }
    bool operator!=(const EntityColorScheme& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(EntityColorScheme)
