#include "dialogs/GroupItemStyleDialog.h"

#include "dialogs/GroupPreviewItem.h"
#include "dialogs/PreviewScene.h"

#include "ui_GroupItemStyleDialog.h"

#include <QBoxLayout>

GroupItemStyleDialog::GroupItemStyleDialog(QWidget* parent)
    : ColorStyleDialogBase(parent), ui(new Ui::GroupItemStyleDialog), m_style(defaultGroupItemStyle())
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_fillLightAlpha = m_style.fillLight.alpha();
    m_fillDarkAlpha = m_style.fillDark.alpha();

    for (QPushButton* button : {ui->pushButtonPickGroupFillLight, ui->pushButtonPickGroupBorderLight,
                                ui->pushButtonPickGroupTextLight, ui->pushButtonPickGroupFillDark,
                                ui->pushButtonPickGroupBorderDark, ui->pushButtonPickGroupTextDark})
        stylePickButton(button);

    QFont headingFont = ui->labelGroupLightColors->font();
    headingFont.setWeight(QFont::Bold);
    for (QLabel* label :
         {ui->labelGroupLightColors, ui->labelGroupDarkColors, ui->labelLightTheme, ui->labelDarkTheme})
        label->setFont(headingFont);

    ui->previewColumnsLayout->setStretch(0, 1);
    ui->previewColumnsLayout->setStretch(1, 1);
    ui->lightPreviewLayout->setStretch(1, 1);
    ui->darkPreviewLayout->setStretch(1, 1);
    ui->mainColumnsLayout->setStretch(0, 0);
    ui->mainColumnsLayout->setStretch(1, 1);

    m_fillLightRow = {ui->frameGroupFillLight, ui->lineEditGroupFillHexLight, ui->pushButtonPickGroupFillLight,
                      QColor::HexArgb, &m_fillLightAlpha};
    m_borderLightRow = {ui->frameGroupBorderLight, ui->lineEditGroupBorderHexLight,
                        ui->pushButtonPickGroupBorderLight, QColor::HexRgb, nullptr};
    m_titleLightRow = {ui->frameGroupTextLight, ui->lineEditGroupTextHexLight, ui->pushButtonPickGroupTextLight,
                       QColor::HexRgb, nullptr};
    m_fillDarkRow = {ui->frameGroupFillDark, ui->lineEditGroupFillHexDark, ui->pushButtonPickGroupFillDark,
                     QColor::HexArgb, &m_fillDarkAlpha};
    m_borderDarkRow = {ui->frameGroupBorderDark, ui->lineEditGroupBorderHexDark, ui->pushButtonPickGroupBorderDark,
                       QColor::HexRgb, nullptr};
    m_titleDarkRow = {ui->frameGroupTextDark, ui->lineEditGroupTextHexDark, ui->pushButtonPickGroupTextDark,
                      QColor::HexRgb, nullptr};

    auto* rgbValidator = makeHexValidator(6);
    const QString rgbPlaceholder = QStringLiteral("#RRGGBB");
    for (QLineEdit* edit : {ui->lineEditGroupBorderHexLight, ui->lineEditGroupTextHexLight,
                            ui->lineEditGroupBorderHexDark, ui->lineEditGroupTextHexDark})
        setHexInput(edit, rgbValidator, rgbPlaceholder);
    auto* argbValidator = makeHexValidator(8);
    const QString argbPlaceholder = QStringLiteral("#AARRGGBB");
    setHexInput(ui->lineEditGroupFillHexLight, argbValidator, argbPlaceholder);
    setHexInput(ui->lineEditGroupFillHexDark, argbValidator, argbPlaceholder);

    buildPreviews();
    connectColorRows();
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
    const auto repair = [](QColor& color, const QColor& substitute) {
        if (!color.isValid())
            color = substitute;
    };
    repair(m_style.fillLight, fallback.fillLight);
    repair(m_style.borderLight, fallback.borderLight);
    repair(m_style.textColorLight, fallback.textColorLight);
    repair(m_style.fillDark, fallback.fillDark);
    repair(m_style.borderDark, fallback.borderDark);
    repair(m_style.textColorDark, fallback.textColorDark);
    m_fillLightAlpha = m_style.fillLight.alpha();
    m_fillDarkAlpha = m_style.fillDark.alpha();
    refreshFields();
}

void GroupItemStyleDialog::setApplyTarget(int target)
{
    ui->comboBoxApplyTo->setCurrentIndex(target);
}

void GroupItemStyleDialog::setUseForNew(bool on)
{
    ui->checkBoxUseNew->setChecked(on);
}

void GroupItemStyleDialog::refreshAfterRowChange()
{
    updatePreviews();
}

GroupItemStyle GroupItemStyleDialog::styleFromFields() const
{
    GroupItemStyle style;
    style.fillLight = parseHexColor(m_fillLightRow);
    style.borderLight = parseHexColor(m_borderLightRow);
    style.textColorLight = parseHexColor(m_titleLightRow);
    style.fillDark = parseHexColor(m_fillDarkRow);
    style.borderDark = parseHexColor(m_borderDarkRow);
    style.textColorDark = parseHexColor(m_titleDarkRow);
    return style;
}

void GroupItemStyleDialog::refreshFields()
{
    m_updatingFields = true;
    setRowColor(m_fillLightRow, m_style.fillLight);
    setRowColor(m_borderLightRow, m_style.borderLight);
    setRowColor(m_titleLightRow, m_style.textColorLight);
    setRowColor(m_fillDarkRow, m_style.fillDark);
    setRowColor(m_borderDarkRow, m_style.borderDark);
    setRowColor(m_titleDarkRow, m_style.textColorDark);
    m_updatingFields = false;
    updatePreviews();
}

void GroupItemStyleDialog::updatePreviews()
{
    const GroupItemStyle style = styleFromFields();
    if (m_lightPreview)
        m_lightPreview->setColors(style.fillLight, style.borderLight, style.textColorLight);
    if (m_darkPreview)
        m_darkPreview->setColors(style.fillDark, style.borderDark, style.textColorDark);
}

bool GroupItemStyleDialog::applyStyle()
{
    const GroupItemStyle style = styleFromFields();
    if (!colorsValidOrWarn({style.fillLight, style.borderLight, style.textColorLight, style.fillDark,
                            style.borderDark, style.textColorDark}))
        return false;
    const ApplyTarget target = applyTargetFromIndex(ui->comboBoxApplyTo->currentIndex());
    emit applyRequested(style, target, ui->checkBoxUseNew->isChecked());
    return true;
}

void GroupItemStyleDialog::buildPreviews()
{
    m_lightPreview = new GroupPreviewItem;
    m_darkPreview = new GroupPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 260, 200), m_lightPreview,
                  m_darkPreview, QPointF(20, 25));
}

void GroupItemStyleDialog::connectColorRows()
{
    connectColorRow(m_fillLightRow, tr("Choose group fill (light theme)"));
    connectColorRow(m_borderLightRow, tr("Choose group border (light theme)"));
    connectColorRow(m_titleLightRow, tr("Choose group title (light theme)"));
    connectColorRow(m_fillDarkRow, tr("Choose group fill (dark theme)"));
    connectColorRow(m_borderDarkRow, tr("Choose group border (dark theme)"));
    connectColorRow(m_titleDarkRow, tr("Choose group title (dark theme)"));
}

void GroupItemStyleDialog::on_pushButtonOK_clicked()
{
    if (applyStyle())
        accept();
}

void GroupItemStyleDialog::on_pushButtonApply_clicked()
{
    applyStyle();
}

void GroupItemStyleDialog::on_pushButtonCancel_clicked()
{
    reject();
}
