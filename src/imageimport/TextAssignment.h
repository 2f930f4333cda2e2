#pragma once

#include "imageimport/OcrWord.h"
#include "imageimport/RecognitionResult.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

// Placing recognised text into the boxes of a result: text lines through
// RecognitionResult::assignTextBlocksToBoxes, OCR words through assignOcrWordsToBoxes.

// The index of the box nearest to the point when its distance is below maxDistance (0 inside or on
// the border; the first of equally near boxes wins), else −1.
int nearestBoxIndex(const QList<QRectF>& boxes, QPointF point, double maxDistance);

// Places OCR words, whose rectangles are in the pixels of a picture of pictureSize, into the boxes of
// result; target is the rectangle, in the boxes' frame, that the whole picture covers. Nothing happens
// for a null result, no words or an empty picture size.
void assignOcrWordsToBoxes(RecognitionResult* result, const QList<OcrWord>& words, QSize pictureSize,
                           const QRectF& target);

// The type column of a box as its rows show it: the edge at which the last words of the rows line up,
// their right edges (types set flush right) or their left edges (types set in a column of their own).
struct TypeColumn {
    bool found = false;
    bool flushRight = true;
    double edge = 0;
    double tolerance = 0;
};

// The type column of the body words of a box: found when most of its lines of two or more words end in
// a word whose right (or left) edge lies at one place.
TypeColumn findTypeColumn(const QList<OcrWord>& bodyWords);

// The row step of assignOcrWordsToBoxes: the words of one row area become attributes appended to
// attributes. A line whose last word stands in the box's type column is split there, at the widest gap
// before it, whatever the words read: name and type cells are told apart by their place.
void fillBoxFromOcrWords(const RecognizedBox& box, QList<RecognizedAttribute>& attributes, QList<OcrWord> words,
                         const TypeColumn& column = TypeColumn());

// Names of several words joined by underscores ("emp_no") run along a key's underline: the engine loses the
// underscore ("fromdate") or the letters at its ends ("dept_n", "mp_n"). A name that is such a name of
// another box less an underscore, its last letter or both its ends takes that name, where only one name fits
// and its own box does not hold it too. Short names and names without an underscore stay: "code" and "codes"
// may well be two columns.
constexpr int kLeastMendedName = 6;
void mendNamesFromOtherBoxes(QList<RecognizedBox>& boxes);

// Sorts with an insertion sort: the reading-order comparisons are not transitive, which std::sort
// does not allow; this stays within bounds and ends for any answers.
template <typename T, typename Less>
void insertionSortByReadingOrder(QList<T>& items, Less less)
{
    for (qsizetype i = 1; i < items.size(); ++i) {
        T item = items.at(i);
        qsizetype j = i;
        while (j > 0 && less(item, items.at(j - 1))) {
            items[j] = items.at(j - 1);
            --j;
        }
        items[j] = item;
    }
}
