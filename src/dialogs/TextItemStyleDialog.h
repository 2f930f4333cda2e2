#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/TextItemStyle.h"
#include "dialogs/ColorStyleDialogBase.h"

namespace Ui {
class TextItemStyleDialog;
}

class TextPreviewItem;

// Font and per-theme colours of free text items, with a font sample and light and dark previews.
// It never touches the scene: OK and Apply emit applyRequested for the main window to apply.
class TextItemStyleDialog : public ColorStyleDialogBase {
    Q_OBJECT

public:
    explicit TextItemStyleDialog(QWidget* parent = nullptr);
    ~TextItemStyleDialog() override;

    // Loads a style, repairing an empty family, a size below one point and invalid colours.
    void setStyle(const TextItemStyle& style);
    void setApplyTarget(int target);
    void setUseForNew(bool on);

signals:
    void applyRequested(TextItemStyle style, ApplyTarget target, bool useForNew);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonApply_clicked();
    void on_pushButtonCancel_clicked();

private:
    void refreshAfterRowChange() override;

    TextItemStyle styleFromFields() const;
    void refreshFields();
    void updateFontPreview();
    void updatePreviews();
    // Emits the fields' style when both colours are valid; false (after the warning) otherwise.
    bool applyStyle();
    void buildPreviews();
    void connectSignals();
    void onFontFieldChanged();

    Ui::TextItemStyleDialog* ui;
    TextItemStyle m_style;
    TextPreviewItem* m_lightPreview = nullptr;
    TextPreviewItem* m_darkPreview = nullptr;
    ColorFieldRow m_lightTextRow;
    ColorFieldRow m_darkTextRow;
};
