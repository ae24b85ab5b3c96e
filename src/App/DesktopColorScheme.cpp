/*
 * Tracks the desktop's light or dark preference. The palette's lightness is sampled once at
 * construction; then the portal is asked asynchronously and watched for changes. Every portal
 * value passes through setPreference, which emits changed only when the preference actually moves.
 */
#include "DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in a second variant.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
} // namespace

DesktopColorScheme::DesktopColorScheme(const std::optional<QDBusConnection>& bus, QObject* parent)
    : QObject(parent),
      m_paletteIsDark(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5) {
    if (bus) {
        readFromPortal(*bus);
    }
}

bool DesktopColorScheme::isDark() const {
    switch (m_preference) {
    case Preference::dark:
        return true;
    case Preference::light:
        return false;
    case Preference::none:
        break;
    }
    return m_paletteIsDark;
}

// Subscribing before reading means a change that lands while the Read is pending is still caught.
// With no valid reply, the preference stays none.
void DesktopColorScheme::readFromPortal(QDBusConnection bus) {
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QDBusMessage)));
    auto read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                               QStringLiteral("Read"))
                << appearanceGroup << colorSchemeKey;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isValid()) {
            setPreference(reply.value().variant());
        }
    });
}

// The signal's arguments are group, key and value. A missing value reads as 0, which clears the
// preference.
void DesktopColorScheme::settingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.value(0).toString() == appearanceGroup &&
        arguments.value(1).toString() == colorSchemeKey) {
        setPreference(arguments.value(2));
    }
}

void DesktopColorScheme::setPreference(const QVariant& portalValue) {
    // The portal value indexes this table: 1 gives dark and 2 gives light. 0, values out of range
    // such as 5, and non-numbers all give none.
    static constexpr Preference byValue[] = {Preference::none, Preference::dark, Preference::light};
    const uint value = unwrapped(portalValue).toUInt();
    const Preference preference = value < std::size(byValue) ? byValue[value] : Preference::none;
    if (preference != m_preference) {
        m_preference = preference;
        emit changed();
    }
}
