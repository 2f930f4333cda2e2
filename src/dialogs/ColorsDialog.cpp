#include "dialogs/ColorsDialog.h"

#include "dialogs/EntityPreviewItem.h"
#include "dialogs/PreviewScene.h"

#include "ui_ColorsDialog.h"

#include <QBoxLayout>

ColorsDialog::ColorsDialog(QWidget* parent)
    : ColorStyleDialogBase(parent), ui(new Ui::ColorsDialog), m_scheme(defaultScheme())
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    for (QPushButton* button : {ui->pushButtonPickBgColorLight, ui->pushButtonPickFgColorLight,
                                ui->pushButtonPickTxtColorLight, ui->pushButtonPickBgColorDark,
                                ui->pushButtonPickFgColorDark, ui->pushButtonPickTxtColorDark})
        stylePickButton(button);

    ui->gridLayout->setColumnStretch(0, 0);
    ui->gridLayout->setColumnStretch(1, 0);
    ui->gridLayout->setColumnStretch(2, 1);
    ui->gridLayout->setColumnStretch(3, 0);
    ui->previewColumnsLayout->setStretch(0, 1);
    ui->previewColumnsLayout->setStretch(1, 1);
    ui->lightPreviewLayout->setStretch(1, 1);
    ui->darkPreviewLayout->setStretch(1, 1);
    ui->mainColumnsLayout->setStretch(0, 0);
    ui->mainColumnsLayout->setStretch(1, 1);

    QFont headingFont = ui->labelLightColors->font();
    headingFont.setWeight(QFont::Bold);
    for (QLabel* label : {ui->labelLightColors, ui->labelDarkColors, ui->labelLightTheme, ui->labelDarkTheme})
        label->setFont(headingFont);

    m_fillLightRow = {ui->frameBgColorLight, ui->lineEditBgHexLight, ui->pushButtonPickBgColorLight,
                      QColor::HexRgb, nullptr};
    m_borderLightRow = {ui->frameFgColorLight, ui->lineEditFgHexLight, ui->pushButtonPickFgColorLight,
                        QColor::HexRgb, nullptr};
    m_textLightRow = {ui->frameTxtColorLight, ui->lineEditTxtHexLight, ui->pushButtonPickTxtColorLight,
                      QColor::HexRgb, nullptr};
    m_fillDarkRow = {ui->frameBgColorDark, ui->lineEditBgHexDark, ui->pushButtonPickBgColorDark, QColor::HexRgb,
                     nullptr};
    m_borderDarkRow = {ui->frameFgColorDark, ui->lineEditFgHexDark, ui->pushButtonPickFgColorDark,
                       QColor::HexRgb, nullptr};
    m_textDarkRow = {ui->frameTxtColorDark, ui->lineEditTxtHexDark, ui->pushButtonPickTxtColorDark,
                     QColor::HexRgb, nullptr};

    auto* validator = makeHexValidator(6);
    const QString placeholder = QStringLiteral("#RRGGBB");
    for (QLineEdit* edit : {ui->lineEditBgHexLight, ui->lineEditFgHexLight, ui->lineEditTxtHexLight,
                            ui->lineEditBgHexDark, ui->lineEditFgHexDark, ui->lineEditTxtHexDark})
        setHexInput(edit, validator, placeholder);

    loadPresets();
    rebuildPresetCombo();
    buildPreviews();

    connectColorRow(m_fillLightRow, tr("Choose table fill (light theme)"));
    connectColorRow(m_borderLightRow, tr("Choose table border (light theme)"));
    connectColorRow(m_textLightRow, tr("Choose table text (light theme)"));
    connectColorRow(m_fillDarkRow, tr("Choose table fill (dark theme)"));
    connectColorRow(m_borderDarkRow, tr("Choose table border (dark theme)"));
    connectColorRow(m_textDarkRow, tr("Choose table text (dark theme)"));

    refreshFields();
}

ColorsDialog::~ColorsDialog()
{
    delete ui;
}

void ColorsDialog::setScheme(const DualThemeColorScheme& scheme)
{
    m_scheme = scheme.isComplete() ? scheme : defaultScheme();
    refreshFields();
}

void ColorsDialog::setApplyTarget(int target)
{
    ui->comboBoxSelectedChoice->setCurrentIndex(target);
}

void ColorsDialog::setUseForNewEntities(bool on)
{
    ui->checkBoxUseNewEntities->setChecked(on);
}

void ColorsDialog::refreshAfterRowChange()
{
    updatePreviews();
}

void ColorsDialog::afterRowChange()
{
    markCustomPreset();
}

DualThemeColorScheme ColorsDialog::schemeFromFields() const
{
    DualThemeColorScheme scheme;
    scheme.light.background = parseHexColor(m_fillLightRow);
    scheme.light.header = scheme.light.background;
    scheme.light.border = parseHexColor(m_borderLightRow);
    scheme.light.text = parseHexColor(m_textLightRow);
    scheme.dark.background = parseHexColor(m_fillDarkRow);
    scheme.dark.header = scheme.dark.background;
    scheme.dark.border = parseHexColor(m_borderDarkRow);
    scheme.dark.text = parseHexColor(m_textDarkRow);
    return scheme;
}

void ColorsDialog::refreshFields()
{
    m_updatingFields = true;
    setRowColor(m_fillLightRow, m_scheme.light.background);
    setRowColor(m_borderLightRow, m_scheme.light.border);
    setRowColor(m_textLightRow, m_scheme.light.text);
    setRowColor(m_fillDarkRow, m_scheme.dark.background);
    setRowColor(m_borderDarkRow, m_scheme.dark.border);
    setRowColor(m_textDarkRow, m_scheme.dark.text);
    m_updatingFields = false;
    updatePreviews();
}

void ColorsDialog::updatePreviews()
{
    const DualThemeColorScheme scheme = schemeFromFields();
    if (m_lightPreview)
        m_lightPreview->setScheme(scheme.light);
    if (m_darkPreview)
        m_darkPreview->setScheme(scheme.dark);
}

void ColorsDialog::markCustomPreset()
{
    if (m_updatingFields)
        return;
    m_updatingFields = true;
    ui->comboBoxPreset->setCurrentIndex(0);
    m_updatingFields = false;
}

bool ColorsDialog::applyScheme()
{
    const DualThemeColorScheme scheme = schemeFromFields();
    const EntityColorScheme& l = scheme.light;
    const EntityColorScheme& d = scheme.dark;
    if (!colorsValidOrWarn({l.background, l.header, l.border, l.text, d.background, d.header, d.border, d.text}))
        return false;
    const ApplyTarget target = applyTargetFromIndex(ui->comboBoxSelectedChoice->currentIndex());
    emit applyRequested(scheme, target, ui->checkBoxUseNewEntities->isChecked());
    return true;
}

void ColorsDialog::buildPreviews()
{
    m_lightPreview = new EntityPreviewItem;
    m_darkPreview = new EntityPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 260, 220), m_lightPreview,
                  m_darkPreview, QPointF(20, 28));
}

void ColorsDialog::on_pushButtonOK_clicked()
{
    if (applyScheme())
        accept();
}

void ColorsDialog::on_pushButtonApply_clicked()
{
    applyScheme();
}

void ColorsDialog::on_pushButtonCancel_clicked()
{
    reject();
}
