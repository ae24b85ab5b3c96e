#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

// The desktop's accessibility preferences that change how the windows draw: reduce motion,
// reduce transparency and increased contrast. Read from the XDG desktop portal's settings
// (appearance `contrast` and `reduced-motion`, GNOME's `enable-animations`); each is off when
// the desktop does not expose it.
class AccessibilitySettings : public QObject {
    Q_OBJECT
public:
    struct Values {
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool increasedContrast = false;
        bool operator==(const Values&) const = default;
    };

    // Everything off, following nothing.
    explicit AccessibilitySettings(QObject* parent = nullptr);
    // Reads the portal on `bus` and follows its changes.
    explicit AccessibilitySettings(const QDBusConnection& bus, QObject* parent = nullptr);

    // The settings of the session bus, made on first use, for views that are given none.
    static AccessibilitySettings& standard();

    Values values() const { return m_values; }
    bool reduceMotion() const { return m_values.reduceMotion; }
    bool reduceTransparency() const { return m_values.reduceTransparency; }
    bool increasedContrast() const { return m_values.increasedContrast; }

    // Replaces the values; emits changed() when they differ.
    void setValues(const Values& values);

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readFromPortal(const QDBusConnection& bus);
    void apply(const QString& group, const QString& key, const QVariant& value);

    Values m_values;
    bool m_portalReducedMotion = false;
    bool m_gnomeAnimationsOff = false;
};
