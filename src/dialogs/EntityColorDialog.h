#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/EntityColorScheme.h"

#include <QDialog>
#include <QList>

class EntityColorPreviewWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A single-theme entity colour dialog with a painted sample; its widgets are built in code. No command of
// the program opens it (the entity colour commands open ColorsDialog).
class EntityColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit EntityColorDialog(QWidget* parent = nullptr);
    ~EntityColorDialog() override;

signals:
    void applyRequested(EntityColorScheme scheme, ApplyTarget target, bool useForNewEntities);

private slots:
    void resetToDefaults();
    void presetChanged(int index);
    void onApplyClicked();
    void onAccepted();

private:
    struct ColorRow {
        QFrame* swatch = nullptr;
        QLineEdit* hexEdit = nullptr;
        QPushButton* pickButton = nullptr;
    };

    void buildWidgets();
    void refreshFields();
    EntityColorScheme schemeFromFields() const;
    void updatePreview();
    void writeRow(ColorRow& row, const QColor& color);
    void chooseRowColor(ColorRow& row, const QString& title);
    void emitApply();
    static EntityColorScheme builtinPreset(int index, bool* known);

    EntityColorScheme m_scheme;
    QComboBox* m_presetCombo = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_savePresetButton = nullptr;
    ColorRow m_backgroundRow;
    ColorRow m_headerRow;
    ColorRow m_borderRow;
    ColorRow m_textRow;
    // In ApplyTarget order.
    QList<QRadioButton*> m_targetRadios;
    QCheckBox* m_useForNewCheck = nullptr;
    EntityColorPreviewWidget* m_preview = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
