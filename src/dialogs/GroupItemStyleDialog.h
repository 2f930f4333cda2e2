#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/GroupItemStyle.h"
#include "dialogs/ColorStyleDialogBase.h"

namespace Ui {
class GroupItemStyleDialog;
}

class GroupPreviewItem;

// Fill (with alpha), border and title colours of group frames for both themes, with light and dark
// previews. It never touches the scene: OK and Apply emit applyRequested for the main window to apply.
class GroupItemStyleDialog : public ColorStyleDialogBase {
    Q_OBJECT

public:
    explicit GroupItemStyleDialog(QWidget* parent = nullptr);
    ~GroupItemStyleDialog() override;

    // Loads a style; each invalid colour is taken from the default group style.
    void setStyle(const GroupItemStyle& style);
    void setApplyTarget(int target);
    void setUseForNew(bool on);

signals:
    void applyRequested(GroupItemStyle style, ApplyTarget target, bool useForNew);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonApply_clicked();
    void on_pushButtonCancel_clicked();

private:
    void refreshAfterRowChange() override;

    GroupItemStyle styleFromFields() const;
    void refreshFields();
    void updatePreviews();
    // Emits the fields' style when all six colours are valid; false (after the warning) otherwise.
    bool applyStyle();
    void buildPreviews();
    void connectColorRows();

    Ui::GroupItemStyleDialog* ui;
    GroupItemStyle m_style;
    GroupPreviewItem* m_lightPreview = nullptr;
    GroupPreviewItem* m_darkPreview = nullptr;
    ColorFieldRow m_fillLightRow;
    ColorFieldRow m_borderLightRow;
    ColorFieldRow m_titleLightRow;
    ColorFieldRow m_fillDarkRow;
    ColorFieldRow m_borderDarkRow;
    ColorFieldRow m_titleDarkRow;
    int m_fillLightAlpha = 90;
    int m_fillDarkAlpha = 90;
};
