#include "dialogs/GroupItemStyleDialog.h"

#include "dialogs/GroupPreviewItem.h"
#include "dialogs/PreviewScene.h"

#include "ui_GroupItemStyleDialog.h"

GroupItemStyleDialog::GroupItemStyleDialog(QWidget* parent)
    : ColorStyleDialogBase(parent), ui(new Ui::GroupItemStyleDialog), m_style(defaultGroupItemStyle())
{
    ui->setupUi(this);
    setUpForm({ui->mainColumnsLayout, ui->previewColumnsLayout, ui->lightPreviewLayout, ui->darkPreviewLayout,
               ui->comboBoxApplyTo, ui->checkBoxUseNew, ui->pushButtonOK, ui->pushButtonApply,
               ui->pushButtonCancel},
              {ui->labelGroupLightColors, ui->labelGroupDarkColors, ui->labelLightTheme, ui->labelDarkTheme});
    m_fillLightAlpha = m_style.fillLight.alpha();
    m_fillDarkAlpha = m_style.fillDark.alpha();

    buildPreviews();
    // In the order of GroupItemStyle's colours; the fills keep the alpha that six-digit input leaves out.
    addColorRow({ui->frameGroupFillLight, ui->lineEditGroupFillHexLight, ui->pushButtonPickGroupFillLight,
                 QColor::HexArgb, &m_fillLightAlpha},
                tr("Choose group fill (light theme)"));
    addColorRow(
        {ui->frameGroupBorderLight, ui->lineEditGroupBorderHexLight, ui->pushButtonPickGroupBorderLight},
        tr("Choose group border (light theme)"));
    addColorRow({ui->frameGroupTextLight, ui->lineEditGroupTextHexLight, ui->pushButtonPickGroupTextLight},
                tr("Choose group title (light theme)"));
    addColorRow({ui->frameGroupFillDark, ui->lineEditGroupFillHexDark, ui->pushButtonPickGroupFillDark,
                 QColor::HexArgb, &m_fillDarkAlpha},
                tr("Choose group fill (dark theme)"));
    addColorRow({ui->frameGroupBorderDark, ui->lineEditGroupBorderHexDark, ui->pushButtonPickGroupBorderDark},
                tr("Choose group border (dark theme)"));
    addColorRow({ui->frameGroupTextDark, ui->lineEditGroupTextHexDark, ui->pushButtonPickGroupTextDark},
                tr("Choose group title (dark theme)"));
    refreshFields();
}

GroupItemStyleDialog::~GroupItemStyleDialog()
{
    delete ui;
}

void GroupItemStyleDialog::setStyle(const GroupItemStyle& style)
{
    m_style = style;
    const GroupItemStyle fallback = defaultGroupItemStyle();
    for (const GroupItemStyleColor& entry : groupItemStyleColors()) {
        if (!(m_style.*entry.member).isValid())
            m_style.*entry.member = fallback.*entry.member;
    }
    m_fillLightAlpha = m_style.fillLight.alpha();
    m_fillDarkAlpha = m_style.fillDark.alpha();
    refreshFields();
}

void GroupItemStyleDialog::refreshAfterRowChange()
{
    const GroupItemStyle style = styleFromFields();
    if (m_lightPreview)
        m_lightPreview->setColors(style.fillLight, style.borderLight, style.textColorLight);
    if (m_darkPreview)
        m_darkPreview->setColors(style.fillDark, style.borderDark, style.textColorDark);
}

void GroupItemStyleDialog::emitApply(ApplyTarget target, bool useForNew)
{
    emit applyRequested(styleFromFields(), target, useForNew);
}

GroupItemStyle GroupItemStyleDialog::styleFromFields() const
{
    const QList<QColor> colors = rowColors();
    GroupItemStyle style;
    int row = 0;
    for (const GroupItemStyleColor& entry : groupItemStyleColors())
        style.*entry.member = colors.value(row++);
    return style;
}

void GroupItemStyleDialog::refreshFields()
{
    QList<QColor> colors;
    for (const GroupItemStyleColor& entry : groupItemStyleColors())
        colors.append(m_style.*entry.member);
    showRowColors(colors);
}

void GroupItemStyleDialog::buildPreviews()
{
    m_lightPreview = new GroupPreviewItem;
    m_darkPreview = new GroupPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 260, 200), m_lightPreview,
                  m_darkPreview, QPointF(20, 25));
}
