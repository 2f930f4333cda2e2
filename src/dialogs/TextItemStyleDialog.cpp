#include "dialogs/TextItemStyleDialog.h"

#include "diagram/style/ThemeManager.h"
#include "dialogs/PreviewScene.h"
#include "dialogs/TextPreviewItem.h"

#include "ui_TextItemStyleDialog.h"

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
    setUpForm({ui->mainColumnsLayout, ui->previewColumnsLayout, ui->lightPreviewLayout, ui->darkPreviewLayout,
               ui->comboBoxApplyTo, ui->checkBoxUseNew, ui->pushButtonOK, ui->pushButtonApply,
               ui->pushButtonCancel},
              {ui->labelTextLightColors, ui->labelTextDarkColors, ui->labelLightTheme, ui->labelDarkTheme});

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

    buildPreviews();
    addColorRow({ui->frameTextColorLight, ui->lineEditTextHexLight, ui->pushButtonPickTextColorLight},
                tr("Choose text-item color (light theme)"));
    addColorRow({ui->frameTextColorDark, ui->lineEditTextHexDark, ui->pushButtonPickTextColorDark},
                tr("Choose text-item color (dark theme)"));
    connectFontFields();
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

void TextItemStyleDialog::refreshAfterRowChange()
{
    updateFontPreview();
    updatePreviews();
}

void TextItemStyleDialog::emitApply(ApplyTarget target, bool useForNew)
{
    emit applyRequested(styleFromFields(), target, useForNew);
}

TextItemStyle TextItemStyleDialog::styleFromFields() const
{
    TextItemStyle style;
    style.font = ui->fontComboText->currentFont();
    style.font.setPointSize(ui->spinTextSize->value());
    style.font.setWeight(QFont::Weight(ui->btnTextBold->isChecked() ? kBoldWeight : kNormalWeight));
    style.font.setStyle(ui->btnTextItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    style.font.setUnderline(ui->btnTextUnderline->isChecked());
    const QList<QColor> colors = rowColors();
    style.colorLight = colors.value(0);
    style.colorDark = colors.value(1);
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
    m_updatingFields = false;
    showRowColors({m_style.colorLight, m_style.colorDark});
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

void TextItemStyleDialog::buildPreviews()
{
    m_lightPreview = new TextPreviewItem;
    m_darkPreview = new TextPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 240, 160), m_lightPreview,
                  m_darkPreview, QPointF(24, 56));
}

void TextItemStyleDialog::connectFontFields()
{
    connect(ui->fontComboText, &QFontComboBox::currentFontChanged, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->spinTextSize, &QSpinBox::valueChanged, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextBold, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextItalic, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
    connect(ui->btnTextUnderline, &QToolButton::toggled, this, &TextItemStyleDialog::onFontFieldChanged);
}

void TextItemStyleDialog::onFontFieldChanged()
{
    if (!m_updatingFields)
        refreshAfterRowChange();
}
