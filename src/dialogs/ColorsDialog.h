#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/ColorPreset.h"
#include "diagram/style/DualThemeColorScheme.h"
#include "dialogs/ColorStyleDialogBase.h"

#include <QList>

namespace Ui {
class ColorsDialog;
}

class EntityPreviewItem;
class QSettings;

// Fill, border and text colours of entities for both themes, with built-in and saved presets and a sample
// entity per theme. Every scheme it builds has header = fill. It never touches the diagram: OK and Apply
// emit applyRequested for the main window to apply.
class ColorsDialog : public ColorStyleDialogBase {
    Q_OBJECT

public:
    explicit ColorsDialog(QWidget* parent = nullptr);
    ~ColorsDialog() override;

    // Shows the scheme when all eight colours are valid, else the Default scheme; the preset entry stays.
    void setScheme(const DualThemeColorScheme& scheme);
    void setUseForNewEntities(bool on) { setUseForNew(on); }

    // The built-in preset of that number, 1 ("Default") to 6 ("Dark"); any other number gives "Default".
    static DualThemeColorScheme builtinPreset(int number);
    // The scheme a new dialog starts from: the "Default" preset.
    static DualThemeColorScheme defaultScheme() { return builtinPreset(1); }

signals:
    void applyRequested(DualThemeColorScheme scheme, ApplyTarget target, bool useForNewEntities);

private slots:
    void on_pushButtonResetPreset_clicked();
    void on_pushButtonSavePreset_clicked();
    void on_comboBoxPreset_currentIndexChanged(int index);

private:
    void refreshAfterRowChange() override;
    void afterRowChange() override;
    void emitApply(ApplyTarget target, bool useForNew) override;

    DualThemeColorScheme schemeFromFields() const;
    void refreshFields();
    void markCustomPreset();
    void buildPreviews();

    void loadPresets();
    void savePresets();
    static void writePresetColors(QSettings& settings, const QString& prefix, const EntityColorScheme& colors);
    static EntityColorScheme readPresetColors(QSettings& settings, const QString& prefix,
                                              const EntityColorScheme& defaults);
    void rebuildPresetCombo();

    Ui::ColorsDialog* ui;
    DualThemeColorScheme m_scheme;
    EntityPreviewItem* m_lightPreview = nullptr;
    EntityPreviewItem* m_darkPreview = nullptr;
    QList<ColorPreset> m_presets;
};
