#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The draw.io import: finding the model in a file, plain (an mxfile or a bare mxGraphModel) or in a
// compressed and encoded `diagram` payload, and turning its first page that yields cells into diagram
// JSON. No file larger than kDrawioMaxInflatedBytes is taken in, nor more inflated bytes than that over
// all the pages of a file together, nor XML whose entities would expand past its budget
// (model/XmlExpansionBudget.h).

// The diagram of a draw.io file, or an empty object with a reason in `error` (untouched on success):
// "Could not open the draw.io file.", "No draw.io diagram was found in the file.", "No ER entities were
// recognized in the draw.io file.", "The draw.io diagram is too large to import.".
QJsonObject drawioFileToDiagramJson(const QString& path, QString* error);

// The same over the bytes of a file (all but the first reason).
QJsonObject drawioBytesToDiagramJson(const QByteArray& bytes, QString* error);
