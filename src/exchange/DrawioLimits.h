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

// Most bytes one XML token (an attribute value, a run of text, a comment) of a model may hold. The XML
// reader holds such a token whole, in UTF-16, and the cell takes a copy: a label or style never needs
// this much, while one value of hundreds of megabytes would cost gigabytes. Larger embedded pictures
// (a style's data URI) fit.
constexpr qsizetype kDrawioMaxTokenBytes = qsizetype(32) * 1024 * 1024;
