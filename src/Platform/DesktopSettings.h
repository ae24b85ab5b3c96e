#pragma once

#include <QObject>

// The desktop's appearance preferences: its colour scheme and the accessibility settings that
// change how the windows draw. Holds the current values and announces changes; the desktop's
// implementation feeds it from the XDG desktop portal, tests set the values by hand.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    enum class ColorScheme { none, dark, light };

    struct Accessibility {
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool increasedContrast = false;
        bool operator==(const Accessibility&) const = default;
    };

    // No preference and everything off until told otherwise.
    explicit DesktopSettings(QObject* parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    // The desktop's scheme; with no preference, what the implementation infers (light here).
    virtual bool isDark() const;
    const Accessibility& accessibility() const { return m_accessibility; }

signals:
    void colorSchemeChanged();
    void accessibilityChanged();

protected:
    // Each emits its signal only when the value differs.
    void setColorScheme(ColorScheme scheme);
    void setAccessibility(const Accessibility& accessibility);

private:
    ColorScheme m_colorScheme = ColorScheme::none;
    Accessibility m_accessibility;
};
