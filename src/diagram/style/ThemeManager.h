#pragma once

#include <QColor>
#include <QObject>

// The two diagram themes; the main window's theme slots take it as a plain value.
enum class ThemeKind { Light = 0, Dark = 1 };

// The nine colours every diagram painter reads.
struct ThemeColors {
    QColor background;
    QColor grid;
    QColor itemFill;
    QColor itemHeader;
    QColor itemBorder;
    QColor selection;
    QColor text;
    QColor edgeLine;
    QColor edgeSelection;

    bool operator==(const ThemeColors& other) const;
    bool operator!=(const ThemeColors& other) const { return !(*this == other); }
};

// Process-wide holder of the current diagram theme. Painters read it at paint time; items and the scene
// repaint on themeChanged(). The widgets' palette is restyled by the main window, not here.
class ThemeManager : public QObject {
    Q_OBJECT

public:
    static ThemeManager& instance();

    ThemeKind kind() const { return kind_; }
    const ThemeColors& colors() const { return colors_; }

    // Fixed colour sets, built anew on every call and independent of the current theme.
    static ThemeColors lightColors();
    static ThemeColors darkColors();

    // The kind a desktop window colour calls for: Dark below lightness 128, else Light.
    static ThemeKind kindForWindowColor(const QColor& windowColor);

    // Switches to the fixed set of `kind`; emits themeChanged() on every call.
    void setTheme(ThemeKind kind);
    // Puts back a saved state exactly as given (colours and kind need not match); emits themeChanged().
    void restoreColors(const ThemeColors& colors, ThemeKind kind);

signals:
    void themeChanged();

private:
    ThemeManager();
    ~ThemeManager() override = default;
    Q_DISABLE_COPY(ThemeManager)

    ThemeColors colors_;
    ThemeKind kind_ = ThemeKind::Light;
};
