/*
 * Builds one of three style dialogs and gives tests a common way to find its widgets, click them
 * and read back what was emitted. The constructor wires the chosen dialog's applyRequested to a
 * lambda that stores the style and then calls record, and its finished signal to a counter.
 * Widgets are looked up by object name, and companionName derives the swatch and pick button names
 * from a hex field's name. Once the dialog has emitted, sentColor turns that same field name into
 * a colour from the stored style.
 */
#pragma once

#include "DialogTestSupport.h"

#include "dialogs/ColorsDialog.h"
#include "dialogs/GroupItemStyleDialog.h"
#include "dialogs/TextItemStyleDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include <memory>

namespace dialog_test {

enum class Kind { Text, Group, Colors };

// One of the three colour style dialogs, with what its applyRequested sent recorded.
class StyleDialogHarness {
public:
    // The lambdas capture this, so the harness must stay at one address while its dialog lives.
    // Each applyRequested connection uses the concrete pointer, because m_dialog is only known as
    // a QDialog.
    explicit StyleDialogHarness(Kind kind) : m_kind(kind)
    {
        switch (kind) {
        case Kind::Text: {
            auto* d = new TextItemStyleDialog(nullptr);
            QObject::connect(d, &TextItemStyleDialog::applyRequested, d,
                             [this](TextItemStyle s, ApplyTarget t, bool f) {
                                 text = s;
                                 record(int(t), f);
                             });
            m_dialog.reset(d);
            break;
        }
        case Kind::Group: {
            auto* d = new GroupItemStyleDialog(nullptr);
            QObject::connect(d, &GroupItemStyleDialog::applyRequested, d,
                             [this](GroupItemStyle s, ApplyTarget t, bool f) {
                                 group = s;
                                 record(int(t), f);
                             });
            m_dialog.reset(d);
            break;
        }
        case Kind::Colors: {
            auto* d = new ColorsDialog(nullptr);
            QObject::connect(d, &ColorsDialog::applyRequested, d,
                             [this](DualThemeColorScheme s, ApplyTarget t, bool f) {
                                 scheme = s;
                                 record(int(t), f);
                             });
            m_dialog.reset(d);
            break;
        }
        }
        // This signal belongs to QDialog, so one connection serves all three kinds. Accepting
        // gives 1 and rejecting 0, which leaves -1 to mean not finished yet.
        QObject::connect(m_dialog.get(), &QDialog::finished, m_dialog.get(), [this](int r) {
            ++finishedCount;
            finishedResult = r;
        });
    }

    QDialog* dialog() const { return m_dialog.get(); }
    Kind kind() const { return m_kind; }

    template <typename T> T* child(const QString& name) const
    {
        // The whole widget tree is searched; a wrong name or a type that does not match gives
        // null, so callers that dereference at once, such as click, need an existing widget.
        T* widget = m_dialog->findChild<T*>(name);
        if (!widget)
            qWarning("no child %s", qPrintable(name));
        return widget;
    }
    QLineEdit* field(const QString& name) const { return child<QLineEdit>(name); }
    // The swatch or pick button beside a hex field, by the forms' naming.
    QString companionName(const QString& fieldName, const QString& prefix) const
    {
        // With prefix "frame", lineEditTextHexLight becomes frameTextColorLight; in the group
        // dialog Hex is dropped instead, so lineEditGroupFillHexDark becomes frameGroupFillDark.
        QString name = fieldName;
        name.replace(QStringLiteral("lineEdit"), prefix);
        name.replace(QStringLiteral("Hex"), m_kind == Kind::Group ? QString() : QStringLiteral("Color"));
        return name;
    }
    QFrame* swatchOf(const QString& fieldName) const
    {
        return child<QFrame>(companionName(fieldName, QStringLiteral("frame")));
    }
    QPushButton* pickOf(const QString& fieldName) const
    {
        return child<QPushButton>(companionName(fieldName, QStringLiteral("pushButtonPick")));
    }
    QComboBox* applyCombo() const
    {
        return child<QComboBox>(m_kind == Kind::Colors ? QStringLiteral("comboBoxSelectedChoice")
                                                      : QStringLiteral("comboBoxApplyTo"));
    }
    QCheckBox* useNewBox() const
    {
        return child<QCheckBox>(m_kind == Kind::Colors ? QStringLiteral("checkBoxUseNewEntities")
                                                      : QStringLiteral("checkBoxUseNew"));
    }
    void click(const QString& button) const { child<QPushButton>(button)->click(); }

    // The colour the last emission sent for the value behind a hex field.
    QColor sentColor(const QString& fieldName) const
    {
        // Positions must match the order of the arrays below: lineEditGroupBorderHexDark gives 4,
        // which picks borderDark. Numbers repeat between dialogs because m_kind selects the array.
        static const QHash<QString, int> index = {
            {"lineEditTextHexLight", 0},        {"lineEditTextHexDark", 1},
            {"lineEditGroupFillHexLight", 0},   {"lineEditGroupBorderHexLight", 1},
            {"lineEditGroupTextHexLight", 2},   {"lineEditGroupFillHexDark", 3},
            {"lineEditGroupBorderHexDark", 4},  {"lineEditGroupTextHexDark", 5},
            {"lineEditBgHexLight", 0},          {"lineEditFgHexLight", 1},
            {"lineEditTxtHexLight", 2},         {"lineEditBgHexDark", 3},
            {"lineEditFgHexDark", 4},           {"lineEditTxtHexDark", 5}};
        const int i = index.value(fieldName, -1);
        switch (m_kind) {
        case Kind::Text:
            return i == 0 ? text.colorLight : text.colorDark;
        case Kind::Group: {
            const QColor colors[] = {group.fillLight, group.borderLight, group.textColorLight,
                                     group.fillDark,  group.borderDark,  group.textColorDark};
            return i >= 0 ? colors[i] : QColor();
        }
        case Kind::Colors: {
            const QColor colors[] = {scheme.light.background, scheme.light.border, scheme.light.text,
                                     scheme.dark.background,  scheme.dark.border,  scheme.dark.text};
            return i >= 0 ? colors[i] : QColor();
        }
        }
        return QColor();
    }

    int emits = 0;
    int lastTarget = -100;
    bool lastFlag = false;
    int finishedCount = 0;
    int finishedResult = -1;
    TextItemStyle text;
    GroupItemStyle group;
    DualThemeColorScheme scheme;

private:
    void record(int target, bool flag)
    {
        ++emits;
        lastTarget = target;
        lastFlag = flag;
    }

    Kind m_kind;
    // Declared last, so destroyed first: the dialog and its connections go while the fields that
    // the lambdas write to still exist.
    std::unique_ptr<QDialog> m_dialog;
};

} // namespace dialog_test

// Lets Kind be held in a QVariant, as QTest data columns require; the macro has to stand outside
// the namespace.
Q_DECLARE_METATYPE(dialog_test::Kind)
