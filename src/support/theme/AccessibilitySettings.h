#pragma once

#include "Platform/DesktopSettings.h"

#include <QObject>

// The desktop's accessibility preferences that change how the windows draw: reduce motion,
// reduce transparency and increased contrast, as the desktop's settings report them.
class AccessibilitySettings : public QObject {
    Q_OBJECT
public:
    using Values = DesktopSettings::Accessibility;

    // Everything off, following nothing.
    explicit AccessibilitySettings(QObject* parent = nullptr);
    // Follows the desktop's settings.
    explicit AccessibilitySettings(const DesktopSettings& desktop, QObject* parent = nullptr);

    // What views that are given no settings of their own follow: everything off, unless a tool
    // that renders views outside the app sets it (the snapshot renderer's contrast renders).
    static AccessibilitySettings& fallback();

    Values values() const { return m_values; }
    bool reduceMotion() const { return m_values.reduceMotion; }
    bool reduceTransparency() const { return m_values.reduceTransparency; }
    bool increasedContrast() const { return m_values.increasedContrast; }

    // Replaces the values; emits changed() when they differ.
    void setValues(const Values& values);

signals:
    void changed();

private:
    Values m_values;
};
