#include "dialogs/EntityColorDialog.h"

#include "dialogs/EntityColorPreviewWidget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const char* const kSwatchFrameStyle = "QFrame { border: 1px solid #9AA0A6; border-radius: 4px; }";
const char* const kSwatchColorStyle =
    "QFrame, QWidget { background-color: %1; border: 1px solid #9AA0A6; border-radius: 4px;}";

struct PresetRow {
    const char* background;
    const char* header;
    const char* border;
    const char* text;
};

const PresetRow kPresets[] = {
    {"#F7F7F7", "#ECECEC", "#2E2E2E", "#111111"}, // Default
    {"#EAF4FF", "#D7E9FF", "#2D5B88", "#0F172A"}, // Ocean
    {"#EEF7EE", "#DCEEDD", "#3C6E47", "#102014"}, // Forest
    {"#FFF6E8", "#FFE7BF", "#8A5A00", "#1F1300"}, // Amber
    {"#FFF0F3", "#FFD9E2", "#8B3A57", "#2A0F18"}, // Rose
    {"#2B2F36", "#3A404A", "#C7CED9", "#F8FAFC"}, // Dark
};

} // namespace

EntityColorDialog::EntityColorDialog(QWidget* parent) : QDialog(parent)
{
    bool known = false;
    m_scheme = builtinPreset(1, &known);
    setWindowTitle(tr("Entity Colors"));
    setModal(true);
    resize(860, 560);
    buildWidgets();

    connect(m_resetButton, &QPushButton::clicked, this, &EntityColorDialog::resetToDefaults);
    connect(m_presetCombo, &QComboBox::currentIndexChanged, this, &EntityColorDialog::presetChanged);
    connect(m_applyButton, &QPushButton::clicked, this, &EntityColorDialog::onApplyClicked);
    connect(m_okButton, &QPushButton::clicked, this, &EntityColorDialog::onAccepted);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    refreshFields();
}

EntityColorDialog::~EntityColorDialog() = default;

void EntityColorDialog::buildWidgets()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(14, 14, 14, 14);
    top->setSpacing(10);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    auto* title = new QLabel(tr("Entity Colors"), this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::Bold);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() + 3);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(tr("Customize how entities appear in the diagram editor."), this);
    subtitle->setStyleSheet(QStringLiteral("color: palette(mid);"));
    heading->addWidget(title);
    heading->addWidget(subtitle);
    top->addLayout(heading);

    auto* mainRow = new QHBoxLayout;
    mainRow->setSpacing(14);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(10);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(10);
    mainRow->addWidget(left, 3);
    mainRow->addWidget(right, 2);
    top->addLayout(mainRow, 1);

    auto* presets = new QGroupBox(tr("Presets"), left);
    auto* presetsLayout = new QHBoxLayout(presets);
    m_presetCombo = new QComboBox(presets);
    m_presetCombo->addItems({tr("Custom"), tr("Default"), tr("Ocean"), tr("Forest"), tr("Amber"), tr("Rose"),
                             tr("Dark")});
    m_resetButton = new QPushButton(tr("Reset to default"), presets);
    m_savePresetButton = new QPushButton(tr("Save preset..."), presets);
    presetsLayout->addWidget(m_presetCombo, 1);
    presetsLayout->addWidget(m_resetButton);
    presetsLayout->addWidget(m_savePresetButton);
    leftLayout->addWidget(presets);

    auto* colors = new QGroupBox(tr("Colors"), left);
    auto* grid = new QGridLayout(colors);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 1);
    const struct {
        QString label;
        ColorRow* row;
        QString pickTitle;
    } rows[] = {{tr("Background"), &m_backgroundRow, tr("Choose background color")},
                {tr("Header"), &m_headerRow, tr("Choose header color")},
                {tr("Border"), &m_borderRow, tr("Choose border color")},
                {tr("Text"), &m_textRow, tr("Choose text color")}};
    int r = 0;
    for (const auto& entry : rows) {
        grid->addWidget(new QLabel(entry.label, colors), r, 0);
        auto* swatch = new QFrame(colors);
        swatch->setFixedSize(28, 28);
        swatch->setFrameShape(QFrame::StyledPanel);
        swatch->setFrameShadow(QFrame::Plain);
        swatch->setLineWidth(1);
        swatch->setStyleSheet(QString::fromLatin1(kSwatchFrameStyle));
        auto* edit = new QLineEdit(colors);
        edit->setReadOnly(true);
        edit->setMinimumWidth(110);
        auto* pick = new QPushButton(tr("Pick"), colors);
        grid->addWidget(swatch, r, 1);
        grid->addWidget(edit, r, 2);
        grid->addWidget(pick, r, 3);
        *entry.row = {swatch, edit, pick};
        connect(pick, &QPushButton::clicked, this,
                [this, row = entry.row, title = entry.pickTitle] { chooseRowColor(*row, title); });
        ++r;
    }
    leftLayout->addWidget(colors);

    auto* applyTo = new QGroupBox(tr("Apply to"), left);
    auto* applyLayout = new QVBoxLayout(applyTo);
    for (const QString& text : {tr("Selected entity"), tr("Selected entities"),
                                tr("All entities in current diagram"), tr("Current defaults only")}) {
        m_targetRadios.append(new QRadioButton(text, applyTo));
        applyLayout->addWidget(m_targetRadios.last());
    }
    m_targetRadios.first()->setChecked(true);
    m_useForNewCheck = new QCheckBox(tr("Use for new entities by default"), applyTo);
    applyLayout->addSpacing(6);
    applyLayout->addWidget(m_useForNewCheck);
    leftLayout->addWidget(applyTo);

    auto* behaviour = new QGroupBox(tr("Accessibility / behavior"), left);
    auto* behaviourLayout = new QVBoxLayout(behaviour);
    const struct {
        QString text;
        bool checked;
    } options[] = {{tr("Auto-adjust text color for contrast"), true},
                   {tr("Show warning for low contrast"), true},
                   {tr("Preserve dark-mode variant"), false},
                   {tr("Link border tone to header tone"), false}};
    for (const auto& option : options) {
        auto* box = new QCheckBox(option.text, behaviour);
        box->setChecked(option.checked);
        behaviourLayout->addWidget(box);
    }
    leftLayout->addWidget(behaviour);
    leftLayout->addStretch();

    auto* livePreview = new QGroupBox(tr("Live preview"), right);
    auto* previewLayout = new QVBoxLayout(livePreview);
    m_preview = new EntityColorPreviewWidget(livePreview);
    previewLayout->addWidget(m_preview);
    rightLayout->addWidget(livePreview, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_applyButton = new QPushButton(tr("Apply"), this);
    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    top->addLayout(buttons);
}

EntityColorScheme EntityColorDialog::builtinPreset(int index, bool* known)
{
    const int count = int(sizeof(kPresets) / sizeof(kPresets[0]));
    *known = index >= 1 && index <= count;
    const PresetRow& row = kPresets[*known ? index - 1 : 0];
    return {QColor::fromString(QLatin1String(row.background)), QColor::fromString(QLatin1String(row.header)),
            QColor::fromString(QLatin1String(row.border)), QColor::fromString(QLatin1String(row.text))};
}

void EntityColorDialog::writeRow(ColorRow& row, const QColor& color)
{
    if (!color.isValid())
        return;
    row.hexEdit->setText(color.name());
    row.swatch->setStyleSheet(QString::fromLatin1(kSwatchColorStyle).arg(color.name()));
}

void EntityColorDialog::refreshFields()
{
    writeRow(m_backgroundRow, m_scheme.background);
    writeRow(m_headerRow, m_scheme.header);
    writeRow(m_borderRow, m_scheme.border);
    writeRow(m_textRow, m_scheme.text);
    updatePreview();
}

EntityColorScheme EntityColorDialog::schemeFromFields() const
{
    const auto parse = [](const ColorRow& row) { return QColor::fromString(row.hexEdit->text().trimmed()); };
    return {parse(m_backgroundRow), parse(m_headerRow), parse(m_borderRow), parse(m_textRow)};
}

void EntityColorDialog::updatePreview()
{
    m_preview->setScheme(schemeFromFields());
}

void EntityColorDialog::chooseRowColor(ColorRow& row, const QString& title)
{
    const QColor current = QColor::fromString(row.hexEdit->text().trimmed());
    const QColor chosen = QColorDialog::getColor(current, this, title, QColorDialog::ShowAlphaChannel);
    writeRow(row, chosen.isValid() ? chosen : current);
    m_presetCombo->setCurrentIndex(0);
    updatePreview();
}

void EntityColorDialog::presetChanged(int index)
{
    if (index == 0)
        return;
    bool known = false;
    const EntityColorScheme preset = builtinPreset(index, &known);
    m_scheme = known ? preset : schemeFromFields();
    refreshFields();
}

void EntityColorDialog::resetToDefaults()
{
    bool known = false;
    m_scheme = builtinPreset(1, &known);
    refreshFields();
    m_presetCombo->setCurrentIndex(1);
}

void EntityColorDialog::emitApply()
{
    // The radios stand in ApplyTarget order; with none checked only the defaults change.
    ApplyTarget target = ApplyTarget::DefaultsOnly;
    for (int i = 0; i < m_targetRadios.size(); ++i) {
        if (m_targetRadios.at(i)->isChecked())
            target = ApplyTarget(i);
    }
    emit applyRequested(schemeFromFields(), target, m_useForNewCheck->isChecked());
}

void EntityColorDialog::onApplyClicked()
{
    emitApply();
}

void EntityColorDialog::onAccepted()
{
    emitApply();
    accept();
}
