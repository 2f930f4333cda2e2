#pragma once

#include <Qt>

// Qt's own value for "no particular order" in item queries: skips the sort of the found items by
// stacking order, for callers whose result does not depend on it.
inline const auto UnsortedItems = static_cast<Qt::SortOrder>(-1);
