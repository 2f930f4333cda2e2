#pragma once

#include <QString>

// The four colours of one exported table, each "#" and six lower-case hexadecimal digits.
struct DrawioColors {
    QString fill;         // the title bar
    QString swimlaneFill; // the body and every row
    QString stroke;
    QString font;
};
