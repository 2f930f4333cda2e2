#pragma once

#include "diagram/routing/SlotSide.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

class RectGrid;

// bestRouteForSides between two boxes from their default ports, kept per side pair for the last list of
// obstacles each pair of boxes was asked with. The side choice and its retry weigh the same pairs
// between the same boxes among the same obstacles again and again; the router's answer depends on
// nothing else, so a kept one is the same to the bit. A list that differs in any bit starts afresh.
class SideRouteMemo {
public:
    QList<QPointF> route(const QRectF& fromRect, const QRectF& toRect, SlotSide fromSide, SlotSide toSide,
                         const QList<QRectF>& obstacles, const RectGrid* grid);

private:
    // The two boxes' bits.
    struct Key {
        std::array<unsigned char, 2 * sizeof(QRectF)> bytes;
        bool operator==(const Key& other) const { return bytes == other.bytes; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        QList<QRectF> obstacles; // shared with the caller's list, not copied
        bool gridServes = false;
        std::array<std::optional<QList<QPointF>>, 16> routes; // by side pair: from * 4 + to
    };

    std::unordered_map<Key, Entry, KeyHash> m_entries;
};
