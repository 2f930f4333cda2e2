#pragma once

#include "exchange/DrawioCell.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The ids of the cells the import takes as tables, in registration order. Every id names a cell of
// `cellsById` and is neither empty nor "0" nor "1" (see addNonRootCellId).
struct DrawioTableRegistry {
    explicit DrawioTableRegistry(const QHash<QString, DrawioCell>& cells)
        : cellsById(cells)
    {
    }

    QSet<QString> ids;
    QStringList order;
    const QHash<QString, DrawioCell>& cellsById;
};
