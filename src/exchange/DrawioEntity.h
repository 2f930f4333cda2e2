#pragma once

#include "exchange/DrawioAttribute.h"

#include <QList>
#include <QString>

// One draw.io table while the import builds it: `id` is the draw.io id of the table cell, `x` and `y`
// its absolute top-left corner; `attributes` in the order added (sorted by the import afterwards).
struct DrawioEntity {
    QString id;
    QString title;
    bool isView = false;
    double x = 0.0;
    double y = 0.0;
    QList<DrawioAttribute> attributes;
};
