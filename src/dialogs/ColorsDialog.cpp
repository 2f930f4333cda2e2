/*
 * Turns a scheme for the light and dark themes into six colour rows and back. Loading a scheme
 * stores it in m_scheme and shows it in the rows; a later edit leaves m_scheme as it was, because
 * the previews and the emitted signal read the rows through schemeFromFields. The row order, fill,
 * border and text for light and then for dark, ties the constructor, refreshFields and
 * schemeFromFields together, so a change to one needs the same change in the others.
 */
#include "dialogs/ColorsDialog.h"

#include "dialogs/EntityPreviewItem.h"
#include "dialogs/PreviewScene.h"

#include "ui_ColorsDialog.h"

ColorsDialog::ColorsDialog(QWidget* parent)
    : ColorStyleDialogBase(parent), ui(new Ui::ColorsDialog), m_scheme(defaultScheme())
{
    ui->setupUi(this);
    setUpForm({ui->mainColumnsLayout, ui->previewColumnsLayout, ui->lightPreviewLayout, ui->darkPreviewLayout,
               ui->comboBoxSelectedChoice, ui->checkBoxUseNewEntities, ui->pushButtonOK, ui->pushButtonApply,
               ui->pushButtonCancel},
              {ui->labelLightColors, ui->labelDarkColors, ui->labelLightTheme, ui->labelDarkTheme});
    ui->gridLayout->setColumnStretch(0, 0);
    ui->gridLayout->setColumnStretch(1, 0);
    ui->gridLayout->setColumnStretch(2, 1);
    ui->gridLayout->setColumnStretch(3, 0);

    loadPresets();
    rebuildPresetCombo();
    buildPreviews();

    // Fill, border and text of each theme; the header follows the fill.
    addColorRow({ui->frameBgColorLight, ui->lineEditBgHexLight, ui->pushButtonPickBgColorLight},
                tr("Choose table fill (light theme)"));
    addColorRow({ui->frameFgColorLight, ui->lineEditFgHexLight, ui->pushButtonPickFgColorLight},
                tr("Choose table border (light theme)"));
    addColorRow({ui->frameTxtColorLight, ui->lineEditTxtHexLight, ui->pushButtonPickTxtColorLight},
                tr("Choose table text (light theme)"));
    addColorRow({ui->frameBgColorDark, ui->lineEditBgHexDark, ui->pushButtonPickBgColorDark},
                tr("Choose table fill (dark theme)"));
    addColorRow({ui->frameFgColorDark, ui->lineEditFgHexDark, ui->pushButtonPickFgColorDark},
                tr("Choose table border (dark theme)"));
    addColorRow({ui->frameTxtColorDark, ui->lineEditTxtHexDark, ui->pushButtonPickTxtColorDark},
                tr("Choose table text (dark theme)"));

    // Comes last because it fills the six rows added above, and the refresh that follows paints
    // the items made by buildPreviews.
    refreshFields();
}

ColorsDialog::~ColorsDialog()
{
    delete ui;
}

void ColorsDialog::setScheme(const DualThemeColorScheme& scheme)
{
    // One invalid colour discards the whole scheme; its valid colours are not merged into the
    // default.
    m_scheme = scheme.isComplete() ? scheme : defaultScheme();
    refreshFields();
}

void ColorsDialog::refreshAfterRowChange()
{
    const DualThemeColorScheme scheme = schemeFromFields();
    if (m_lightPreview)
        m_lightPreview->setScheme(scheme.light);
    if (m_darkPreview)
        m_darkPreview->setScheme(scheme.dark);
}

void ColorsDialog::afterRowChange()
{
    markCustomPreset();
}

void ColorsDialog::emitApply(ApplyTarget target, bool useForNew)
{
    emit applyRequested(schemeFromFields(), target, useForNew);
}

DualThemeColorScheme ColorsDialog::schemeFromFields() const
{
    const QList<QColor> c = rowColors();
    DualThemeColorScheme scheme;
    // The fill goes in twice, as background and as header. With the Default preset the light
    // header sent is therefore #F7F7F7, not the #ECECEC stored with that preset.
    scheme.light = {c.value(0), c.value(0), c.value(1), c.value(2)};
    scheme.dark = {c.value(3), c.value(3), c.value(4), c.value(5)};
    return scheme;
}

void ColorsDialog::refreshFields()
{
    const EntityColorScheme& l = m_scheme.light;
    const EntityColorScheme& d = m_scheme.dark;
    showRowColors({l.background, l.border, l.text, d.background, d.border, d.text});
}

void ColorsDialog::markCustomPreset()
{
    if (m_updatingFields)
        return;
    m_updatingFields = true;
    // Entry 0 is Custom. Any edit selects it, even one that leaves the colours equal to a
    // preset's, since nothing is compared.
    ui->comboBoxPreset->setCurrentIndex(0);
    m_updatingFields = false;
}

void ColorsDialog::buildPreviews()
{
    m_lightPreview = new EntityPreviewItem;
    m_darkPreview = new EntityPreviewItem;
    setUpPreviews(ui->graphicsViewLight, ui->graphicsViewDark, QRectF(0, 0, 260, 220), m_lightPreview,
                  m_darkPreview, QPointF(20, 28));
}
