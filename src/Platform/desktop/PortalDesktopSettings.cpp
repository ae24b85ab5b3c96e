/*
 * Reads the desktop's colour scheme, contrast and motion preferences from the XDG settings portal
 * and keeps them current. readFromPortal subscribes to SettingChanged and then sends one
 * asynchronous Read per key. Both the replies and the later signals go through apply, which maps
 * each known group and key onto the base class's colour scheme or accessibility state.
 */
#include "PortalDesktopSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <utility>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's Read wraps the value in a second variant.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

DesktopSettings::ColorScheme schemeOf(uint portalValue) {
    using Scheme = DesktopSettings::ColorScheme;
    // Indexed by the portal's value: 0 gives none, 1 dark and 2 light, and any larger value also
    // falls back to none.
    static constexpr Scheme byValue[] = {Scheme::none, Scheme::dark, Scheme::light};
    return portalValue < std::size(byValue) ? byValue[portalValue] : Scheme::none;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(const std::optional<QDBusConnection>& sessionBus,
                                             QObject* parent)
    : DesktopSettings(parent),
      m_paletteIsDark(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5) {
    if (sessionBus && sessionBus->isConnected())
        readFromPortal(*sessionBus);
}

bool PortalDesktopSettings::isDark() const {
    // A scheme from the portal wins. With none (no portal, no reply yet, or value 0) the palette's
    // lightness from construction decides.
    if (colorScheme() != ColorScheme::none)
        return DesktopSettings::isDark();
    return m_paletteIsDark;
}

void PortalDesktopSettings::readFromPortal(QDBusConnection bus) {
    // QtDBus looks the slot's argument types up by name, which works only once registered.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before sending the reads leaves no gap in which a change could go unseen.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    const std::array<std::pair<QString, QString>, 4> keys = {
        {{appearanceGroup, colorSchemeKey},
         {appearanceGroup, contrastKey},
         {appearanceGroup, reducedMotionKey},
         {gnomeInterfaceGroup, animationsKey}}};
    for (const auto& [group, key] : keys) {
        auto read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                   QStringLiteral("Read"))
                    << group << key;
        auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher* watcher) {
                    // deleteLater rather than delete, because the watcher is still emitting
                    // finished.
                    watcher->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *watcher;
                    // An error reply, such as one for a key the portal lacks, leaves that setting
                    // as it was.
                    if (reply.isValid())
                        apply(group, key, reply.value().variant());
                });
    }
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value) {
    const QVariant plain = unwrapped(value);
    // Starts from the current accessibility so that changing one field keeps the others.
    Accessibility accessibility = this->accessibility();
    if (group == appearanceGroup && key == colorSchemeKey) {
        // The colour scheme lies outside accessibility, so it returns before the motion flags are
        // recombined.
        setColorScheme(schemeOf(plain.toUInt()));
        return;
    }
    if (group == appearanceGroup && key == contrastKey)
        accessibility.increasedContrast = plain.toUInt() == 1;
    else if (group == appearanceGroup && key == reducedMotionKey)
        m_portalReducedMotion = plain.toUInt() == 1;
    else if (group == gnomeInterfaceGroup && key == animationsKey)
        m_gnomeAnimationsOff = plain.metaType() == QMetaType::fromType<bool>() && !plain.toBool();
    else
        return;
    // Either source alone turns reduced motion on: portal reduced-motion 0 with GNOME animations
    // false still gives true.
    accessibility.reduceMotion = m_portalReducedMotion || m_gnomeAnimationsOff;
    setAccessibility(accessibility);
}
