#pragma once

#include <QFontComboBox>

// A font family chooser that only offers the list: every family compact in its own face, one plain
// drop-down below the box whose height never exceeds its window.
class ConstrainedFontComboBox : public QFontComboBox {
    Q_OBJECT

public:
    explicit ConstrainedFontComboBox(QWidget* parent = nullptr);

    void showPopup() override;
};
