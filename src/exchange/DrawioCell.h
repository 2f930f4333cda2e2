#pragma once

#include <QRectF>
#include <QString>

// One mxCell of a draw.io model as read from the file. Geometry is relative to the parent cell, as
// draw.io stores it; a cell without mxGeometry gets (0, 0, 180, 40). Every coordinate is finite: the
// reader reads a number that is not finite as 0.
struct DrawioCell {
    QString id;
    QString parent;
    QString value;
    QString style;
    QString source;
    QString target;
    bool vertex = false;
    bool edge = false;
    bool primaryKey = false;
    bool foreignKey = false;
    bool unique = false;
    QRectF geometry { 0.0, 0.0, 180.0, 40.0 };
};
