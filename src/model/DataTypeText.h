#pragma once

#include <QString>

// Translation between a column type text ("VARCHAR(20)", "NUMERIC(10,2)") and its base name and sizes.
// Sizes are -1 when absent; 0 is a real size.

struct ParsedDataType {
    QString base;         // type name, trimmed; the whole trimmed text when no suffix was taken
    int length = -1;      // size of a non-numeric type
    int precision = -1;   // first size of a numeric type
    int scale = -1;       // second size of a numeric type
    bool hasArgs = false; // a size suffix was taken
};

// True for decimal and floating-point type names (sized by precision and scale).
bool isNumericType(const QString& type);

// Splits a trailing "(n)" or "(p,s)" suffix off `text`; a text that cannot be split is returned whole.
ParsedDataType parseDataType(const QString& text);

// Joins a base name and sizes; sizes below 0 are not given, sizes in `type` fill in missing ones.
QString formatDataType(const QString& type, int length, int precision, int scale);
