#pragma once

#include "WindowFixture.h"

#include <QApplication>
#include <QJsonObject>
#include <QString>
#include <QWidget>

// Every test ends with no window left open (a leftover would hide a modal that nobody answered).
inline bool noTopLevelWidgetsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->isWindow() && !w->inherits("QMenu"))
            return false;
    }
    return true;
}
