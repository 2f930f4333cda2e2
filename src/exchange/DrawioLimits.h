#pragma once

#include "model/ZlibInflate.h"

#include <QtGlobal>

// Bounds that keep a hostile or broken draw.io file from exhausting memory or time.

// Largest file read, and most bytes inflated from all the pages of one file: the cap of every
// compressed reader.
constexpr qsizetype kDrawioMaxInflatedBytes = kMaxInflatedBytes;

// Walks along parent links (positions, owning tables, descendant texts) stop this many levels away
// from where they start. Real diagrams nest a handful of levels; deeper chains count as malformed.
constexpr int kDrawioMaxNesting = 32;

// A wrapper label whose placeholders would fill it past this many characters keeps the rest unfilled.
constexpr qsizetype kDrawioMaxFilledLabel = qsizetype(1) << 20;
