#pragma once

// Side of an entity box where an edge end attaches. The edge reader may store any number here;
// only the four sides snap.
enum class SlotSide : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
