// The preset half of ColorsDialog: the six built-in schemes, the saved presets in the settings and the
// preset combo with its reset and save buttons.
#include "dialogs/ColorsDialog.h"

#include "ui_ColorsDialog.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>

namespace {

const char* const kPresetsArray = "ColorPresets";
// Combo layout: entry 0 is Custom, entries 1 to 6 are the built-ins and saved presets start here.
// Entry 8, for example, is m_presets[1]. Adding a built-in means changing this number, kBuiltins
// and both lists of names below.
const int kFirstCustomIndex = 7;

// The headers stand last here but second in a scheme, so builtinPreset picks the fields by name
// instead of copying them in order.
struct BuiltinRow {
    const char* lightFill;
    const char* lightBorder;
    const char* lightText;
    const char* darkFill;
    const char* darkBorder;
    const char* darkText;
    // Headers of the stored schemes; the dialog never shows, paints or sends them.
    const char* lightHeader;
    const char* darkHeader;
};

// The row at position n is preset n + 1, and the rows must keep the order of the names in the
// combo.
const BuiltinRow kBuiltins[] = {
    {"#F7F7F7", "#2E2E2E", "#111111", "#2B2F36", "#C7CED9", "#F8FAFC", "#ECECEC", "#3A404A"}, // Default
    {"#EAF4FF", "#2D5B88", "#0F172A", "#0F2744", "#7EB6E8", "#E2F0FF", "#EAF4FF", "#0F2744"}, // Ocean
    {"#EEF7EE", "#3C6E47", "#102014", "#142418", "#7CB88A", "#E8F5E9", "#EEF7EE", "#142418"}, // Forest
    {"#FFF6E8", "#8A5A00", "#1F1300", "#2A1C00", "#E8B84A", "#FFF6E8", "#FFF6E8", "#2A1C00"}, // Amber
    {"#FFF0F3", "#8B3A57", "#2A0F18", "#2A1018", "#E88AA8", "#FFF0F3", "#FFF0F3", "#2A1018"}, // Rose
    {"#E8EAED", "#3A404A", "#1A1D21", "#2B2F36", "#C7CED9", "#F8FAFC", "#E8EAED", "#3A404A"}, // Dark
};

QColor hex(const char* text)
{
    return QColor::fromString(QLatin1String(text));
}

} // namespace

DualThemeColorScheme ColorsDialog::builtinPreset(int number)
{
    const int count = int(sizeof(kBuiltins) / sizeof(kBuiltins[0]));
    // Number 6 gives row 5, while 0 or 7 falls outside the range and gives row 0, so a wrong
    // number never reads past the table.
    const BuiltinRow& row = kBuiltins[number >= 1 && number <= count ? number - 1 : 0];
    DualThemeColorScheme scheme;
    scheme.light = {hex(row.lightFill), hex(row.lightHeader), hex(row.lightBorder), hex(row.lightText)};
    scheme.dark = {hex(row.darkFill), hex(row.darkHeader), hex(row.darkBorder), hex(row.darkText)};
    return scheme;
}

void ColorsDialog::loadPresets()
{
    // Fills in for any colour that is absent or unreadable in a stored preset.
    const DualThemeColorScheme defaults = defaultScheme();
    QSettings settings;
    const int count = settings.beginReadArray(QLatin1String(kPresetsArray));
    m_presets.clear();
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(QStringLiteral("name")).toString().trimmed();
        // A nameless entry could not be told apart in the combo. It is dropped from the list here,
        // and from the settings at the next save, which rewrites the array from m_presets.
        if (name.isEmpty())
            continue;
        ColorPreset preset;
        preset.name = name;
        preset.scheme.light = readPresetColors(settings, QStringLiteral("light"), defaults.light);
        preset.scheme.dark = readPresetColors(settings, QStringLiteral("dark"), defaults.dark);
        m_presets.append(preset);
    }
    settings.endArray();
}

void ColorsDialog::savePresets()
{
    QSettings settings;
    // Clears the old array first, otherwise a shorter list would leave the old entries beyond its
    // end in the settings.
    settings.remove(QLatin1String(kPresetsArray));
    settings.beginWriteArray(QLatin1String(kPresetsArray));
    for (int i = 0; i < m_presets.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("name"), m_presets.at(i).name);
        writePresetColors(settings, QStringLiteral("light"), m_presets.at(i).scheme.light);
        writePresetColors(settings, QStringLiteral("dark"), m_presets.at(i).scheme.dark);
    }
    settings.endArray();
}

void ColorsDialog::writePresetColors(QSettings& settings, const QString& prefix, const EntityColorScheme& colors)
{
    // name() writes #RRGGBB, so an alpha value is not stored. The suffixes must match the keys in
    // readPresetColors; with the prefix "light" this one is "lightBg".
    settings.setValue(prefix + QStringLiteral("Bg"), colors.background.name());
    settings.setValue(prefix + QStringLiteral("Header"), colors.header.name());
    settings.setValue(prefix + QStringLiteral("Border"), colors.border.name());
    settings.setValue(prefix + QStringLiteral("Text"), colors.text.name());
}

EntityColorScheme ColorsDialog::readPresetColors(QSettings& settings, const QString& prefix,
                                                 const EntityColorScheme& defaults)
{
    // Each colour falls back on its own: if only "lightBorder" is missing, the border comes from
    // the defaults and the other three from the settings.
    EntityColorScheme colors = defaults;
    // Pairs each key with the member of the local result it fills; the pointers are valid only
    // during this call.
    const struct {
        const char* key;
        QColor* color;
    } keys[] = {{"Bg", &colors.background}, {"Header", &colors.header}, {"Border", &colors.border},
                {"Text", &colors.text}};
    for (const auto& entry : keys) {
        // A missing key reads as an empty string, which does not parse, so it takes the same path
        // as a malformed colour.
        const QColor color = QColor::fromString(settings.value(prefix + QLatin1String(entry.key)).toString());
        if (color.isValid())
            *entry.color = color;
    }
    return colors;
}

void ColorsDialog::rebuildPresetCombo()
{
    // Clearing, filling and selecting all change the current index. Without the guard, reselecting
    // the remembered entry would run the index handler and overwrite colours the user has edited.
    m_updatingFields = true;
    // Kept by text rather than by index, because the positions of saved presets may change between
    // rebuilds.
    const QString remembered = ui->comboBoxPreset->currentText();
    ui->comboBoxPreset->clear();
    ui->comboBoxPreset->addItems({tr("Custom"), tr("Default"), tr("Ocean"), tr("Forest"), tr("Amber"), tr("Rose"),
                                  tr("Dark")});
    for (const ColorPreset& preset : std::as_const(m_presets))
        ui->comboBoxPreset->addItem(preset.name);
    const int index = ui->comboBoxPreset->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Falls back to Custom when the remembered name is no longer listed.
    ui->comboBoxPreset->setCurrentIndex(index >= 0 ? index : 0);
    m_updatingFields = false;
}

void ColorsDialog::on_comboBoxPreset_currentIndexChanged(int index)
{
    // Index 0, Custom, has no colours of its own and leaves the fields alone; -1 means that
    // nothing is selected.
    if (m_updatingFields || index <= 0)
        return;
    if (index < kFirstCustomIndex) {
        m_scheme = builtinPreset(index);
    } else {
        // Index 7 becomes position 0. An index beyond the saved presets leaves the scheme and the
        // fields unchanged.
        const int position = index - kFirstCustomIndex;
        if (position >= m_presets.size())
            return;
        m_scheme = m_presets.at(position).scheme;
    }
    refreshFields();
}

void ColorsDialog::on_pushButtonResetPreset_clicked()
{
    setScheme(defaultScheme());
    // setScheme leaves the combo as it is, so the Default entry is selected separately. The guard
    // stops that selection from loading the same preset a second time.
    m_updatingFields = true;
    ui->comboBoxPreset->setCurrentIndex(1);
    m_updatingFields = false;
}

void ColorsDialog::on_pushButtonSavePreset_clicked()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Save preset"), tr("Preset name:"), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    // Cancelling and entering only blanks both end here with nothing saved. The trimming agrees
    // with loadPresets, which trims names too.
    if (!ok || name.isEmpty())
        return;
    // Must list the same names as rebuildPresetCombo. The built-ins come first there, so a saved
    // "Ocean" would lose to the built-in in the lookup by text; "ocean" is refused as well.
    const QStringList reserved = {tr("Custom"), tr("Default"), tr("Ocean"), tr("Forest"),
                                  tr("Amber"),  tr("Rose"),    tr("Dark")};
    for (const QString& builtin : reserved) {
        if (name.compare(builtin, Qt::CaseInsensitive) == 0) {
            QMessageBox::warning(this, tr("Save preset"), tr("That name is reserved for a built-in preset."),
                                 QMessageBox::Ok);
            return;
        }
    }
    // A field that does not parse would be stored as black; refuse the save as OK and Apply do.
    if (!rowsValidOrWarn())
        return;
    const DualThemeColorScheme scheme = schemeFromFields();

    // Saving over a preset keeps its first spelling: typing "night" when "Night" exists updates
    // "Night". The name is carried on in that spelling because the combo lookup below is
    // case-sensitive.
    QString storedName = name;
    bool found = false;
    for (ColorPreset& preset : m_presets) {
        if (preset.name.compare(name, Qt::CaseInsensitive) == 0) {
            preset.scheme = scheme;
            storedName = preset.name;
            found = true;
            break;
        }
    }
    if (!found)
        m_presets.append({name, scheme});
    savePresets();
    // The rebuild restores the entry selected before, so the saved preset has to be selected after
    // it. The guard is set again because the rebuild has cleared it, and the fields already show
    // these colours.
    rebuildPresetCombo();
    m_updatingFields = true;
    const int index = ui->comboBoxPreset->findText(storedName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui->comboBoxPreset->setCurrentIndex(index);
    m_updatingFields = false;
}
