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

signals:
    void applyRequested(TextItemStyle style, ApplyTarget target, bool useForNew);

private:
    void refreshAfterRowChange() override;
    void emitApply(ApplyTarget target, bool useForNew) override;

    TextItemStyle styleFromFields() const;
    void refreshFields();
    void updateFontPreview();
    void updatePreviews();
    void buildPreviews();
    void connectFontFields();
    void onFontFieldChanged();

    Ui::TextItemStyleDialog* ui;
    TextItemStyle m_style;
    TextPreviewItem* m_lightPreview = nullptr;
    TextPreviewItem* m_darkPreview = nullptr;
};
