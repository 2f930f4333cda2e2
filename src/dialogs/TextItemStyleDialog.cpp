#include "dialogs/TextItemStyleDialog.h"

#include "diagram/style/ThemeManager.h"
#include "dialogs/PreviewScene.h"
#include "dialogs/TextPreviewItem.h"

#include "ui_TextItemStyleDialog.h"

#include <QBoxLayout>

#include <algorithm>

namespace {
const char* const kDefaultFamily = "JetBrains Mono";
const int kDefaultPointSize = 12;
const int kBoldWeight = 700;
const int kNormalWeight = 400;
} // namespace

TextItemStyleDialog::TextItemStyleDialog(QWidget* parent)
    : ColorStyleDialogBase(parent), ui(new Ui::TextItemStyleDialog), m_style(defaultTextItemStyle())
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    stylePickButton(ui->pushButtonPickTextColorLight);
    stylePickButton(ui->pushButtonPickTextColorDark);

    // Each style button shows its own effect.
    QFont boldFont = ui->btnTextBold->font();
    boldFont.setWeight(QFont::Weight(kBoldWeight));
    ui->btnTextBold->setFont(boldFont);
    QFont italicFont = ui->btnTextItalic->font();
    italicFont.setItalic(true);
    ui->btnTextItalic->setFont(italicFont);
    QFont underlineFont = ui->btnTextUnderline->font();
    underlineFont.setUnderline(true);
    ui->btnTextUnderline->setFont(underlineFont);

    QFont headingFont = ui->labelTextLightColors->font();
    headingFont.setWeight(QFont::Weight(kBoldWeight));
    for (QLabel* label : {ui->labelTextLightColors, ui->labelTextDarkColors, ui->labelLightTheme, ui->labelDarkTheme})
        label->setFont(headingFont);

    ui->previewColumnsLayout->setStretch(0, 1);
    ui->previewColumnsLayout->setStretch(1, 1);
    ui->lightPreviewLayout->setStretch(1, 1);
    ui->darkPreviewLayout->setStretch(1, 1);
    ui->mainColumnsLayout->setStretch(0, 0);
    ui->mainColumnsLayout->setStretch(1, 1);

    m_lightTextRow = {ui->frameTextColorLight, ui->lineEditTextHexLight, ui->pushButtonPickTextColorLight,
                      QColor::HexRgb, nullptr};
    m_darkTextRow = {ui->frameTextColorDark, ui->lineEditTextHexDark, ui->pushButtonPickTextColorDark,
                     QColor::HexRgb, nullptr};

    auto* validator = makeHexValidator(6);
    const QString placeholder = QStringLiteral("#RRGGBB");
    setHexInput(ui->lineEditTextHexLight, validator, placeholder);
    setHexInput(ui->lineEditTextHexDark, validator, placeholder);

    buildPreviews();
    connectSignals();
    refreshFields();
}

TextItemStyleDialog::~TextItemStyleDialog()
{
    delete ui;
}

void TextItemStyleDialog::setStyle(const TextItemStyle& style)
{
    m_style = style;
    if (m_style.font.family().isEmpty())
        m_style.font = QFont(QString::fromLatin1(kDefaultFamily), kDefaultPointSize);
    if (m_style.font.pointSize() < 1)
        m_style.font.setPointSize(kDefaultPointSize);
    if (!m_style.colorLight.isValid())
        m_style.colorLight = ThemeManager::lightColors().text;
    if (!m_style.colorDark.isValid())
        m_style.colorDark = ThemeManager::darkColors().text;
    refreshFields();
}

void TextItemStyleDialog::setApplyTarget(int target)
{
    ui->comboBoxApplyTo->setCurrentIndex(target);
}

void TextItemStyleDialog::setUseForNew(bool on)
{
    ui->checkBoxUseNew->setChecked(on);
}

void TextItemStyleDialog::refreshAfterRowChange()
{
    updateFontPreview();
    updatePreviews();
}

TextItemStyle TextItemStyleDialog::styleFromFields() const
{
    TextItemStyle style;
    style.font = ui->fontComboText->currentFont();
    style.font.setPointSize(ui->spinTextSize->value());
    style.font.setWeight(QFont::Weight(ui->btnTextBold->isChecked() ? kBoldWeight : kNormalWeight));
    style.font.setStyle(ui->btnTextItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    style.font.setUnderline(ui->btnTextUnderline->isChecked());
    style.colorLight = parseHexColor(m_lightTextRow);
    style.colorDark = parseHexColor(m_darkTextRow);
    return style;
}

void TextItemStyleDialog::refreshFields()
{
    m_updatingFields = true;
    ui->fontComboText->setCurrentFont(m_style.font);
    ui->spinTextSize->setValue(std::clamp(m_style.font.pointSize(), 8, 72));
    ui->btnTextBold->setChecked(m_style.font.weight() > QFont::Medium);
    ui->btnTextItalic->setChecked(m_style.font.style() != QFont::StyleNormal);
    ui->btnTextUnderline->setChecked(m_style.font.underline());
    setRowColor(m_lightTextRow, m_style.colorLight);
    setRowColor(m_darkTextRow, m_style.colorDark);
    m_updatingFields = false;
    updateFontPreview();
    updatePreviews();
}

void TextItemStyleDialog::updateFontPreview()
{
    const TextItemStyle style = styleFromFields();
    ui->labelFontPreview->setFont(style.font);
    const QColor color = style.colorLight.isValid() ? style.colorLight : QColor(Qt::black);
    ui->labelFontPreview->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
}

void TextItemStyleDialog::updatePreviews()
{
    const TextItemStyle style = styleFromFields();
    if (m_lightPreview)
        m_lightPreview->setStyle(style.font, style.colorLight);
    if (m_darkPreview)
        m_darkPreview->setStyle(style.font, style.colorDark);
}

bool TextItemStyleDialog::applyStyle()
{
    const TextItemStyle style = styleFromFields();
    if (!colorsValidOrWarn({style.colorLight, style.colorDark}))
        return false;
    const ApplyTarget target = applyTargetFromIndex(ui->comboBoxApplyTo->currentIndex());
    emit applyRequested(style, target, ui->checkBoxUseNew->isChecked());
    return true;
}

void TextItemStyleDialog::buildPreviews()
{
    m_lightPreview = new TextPreviewItem;
    m_darkPreview = new TextPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 240, 160), m_lightPreview,
                  m_darkPreview, QPointF(24, 56));
}

void TextItemStyleDialog::connectSignals()
{
    connectColorRow(m_lightTextRow, tr("Choose text-item color (light theme)"));
    connectColorRow(m_darkTextRow, tr("Choose text-item color (dark theme)"));
    connect(ui->fontComboText, &QFontComboBox::currentFontChanged, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->spinTextSize, &QSpinBox::valueChanged, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextBold, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextItalic, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextUnderline, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
}

void TextItemStyleDialog::onFontFieldChanged()
{
    if (m_updatingFields)
        return;
    updateFontPreview();
    updatePreviews();
}

void TextItemStyleDialog::on_pushButtonOK_clicked()
{
    if (applyStyle())
        accept();
}

void TextItemStyleDialog::on_pushButtonApply_clicked()
{
    applyStyle();
}

void TextItemStyleDialog::on_pushButtonCancel_clicked()
{
    reject();
}
