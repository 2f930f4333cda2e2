#pragma once

#include <QColor>

class QFrame;
class QLineEdit;
class QPushButton;

// One colour of a style dialog: swatch, hex field and eyedropper button of the dialog's form (not owned).
struct ColorFieldRow {
    QFrame* swatch = nullptr;
    QLineEdit* hexEdit = nullptr;
    QPushButton* pickButton = nullptr;
    QColor::NameFormat format = QColor::HexRgb;
    // The dialog's int that gives six-digit input its alpha; null when the row remembers none.
    int* rememberedAlpha = nullptr;
};
