#pragma once

#include <QString>

// One row of a draw.io table while the import builds it; `order` sorts the rows (smaller first);
// `cellId` is the row cell it was read from (empty for a row read from loose text or a label).
struct DrawioAttribute {
    QString name;
    QString type;
    bool isPrimaryKey = false;
    bool isForeignKey = false;
    bool isUniqueKey = false;
    double order = 0.0;
    QString cellId;
};
