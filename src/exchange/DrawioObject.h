#pragma once

#include <QString>

// The attributes of one `object` or `UserObject` wrapper while its cells are read. An all-empty
// object stands for no wrapper.
struct DrawioObject {
    QString id;
    QString parent;
    QString label;
    QString name;
    QString type;
    bool primaryKey = false;
    bool foreignKey = false;
    bool unique = false;
};
