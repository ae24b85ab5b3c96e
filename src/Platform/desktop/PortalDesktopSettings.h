#pragma once

#include "Platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <optional>

// The desktop settings as the XDG desktop portal tells them: the appearance group's
// `color-scheme`, `contrast` and `reduced-motion`, and GNOME's `enable-animations`. Follows the
// portal's changes. Without a portal the scheme falls back to the lightness of the palette the
// application had when this object was made (before the app's own appearance replaced it), and
// everything else stays off.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalDesktopSettings(const std::optional<QDBusConnection>& sessionBus,
                                   QObject* parent = nullptr);

    bool isDark() const override;

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readFromPortal(QDBusConnection bus);
    void apply(const QString& group, const QString& key, const QVariant& value);

    bool m_paletteIsDark;
    bool m_portalReducedMotion = false;
    bool m_gnomeAnimationsOff = false;
};
