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

signals:
    void applyRequested(GroupItemStyle style, ApplyTarget target, bool useForNew);

private:
    void refreshAfterRowChange() override;
    void emitApply(ApplyTarget target, bool useForNew) override;

    GroupItemStyle styleFromFields() const;
    void refreshFields();
    void buildPreviews();

    Ui::GroupItemStyleDialog* ui;
    GroupItemStyle m_style;
    GroupPreviewItem* m_lightPreview = nullptr;
    GroupPreviewItem* m_darkPreview = nullptr;
    int m_fillLightAlpha = 90;
    int m_fillDarkAlpha = 90;
};
