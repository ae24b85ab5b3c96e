#include "support/theme/AccessibilitySettings.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <array>
#include <utility>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString contrastKey = QStringLiteral("contrast");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's Read wraps the value in a second variant.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}
} // namespace

AccessibilitySettings::AccessibilitySettings(QObject* parent) : QObject(parent) {}

AccessibilitySettings::AccessibilitySettings(const QDBusConnection& bus, QObject* parent)
    : QObject(parent) {
    if (bus.isConnected()) {
        readFromPortal(bus);
    }
}

AccessibilitySettings& AccessibilitySettings::standard() {
    static QPointer<AccessibilitySettings> shared;
    if (!shared) {
        shared =
            new AccessibilitySettings(QDBusConnection::sessionBus(), QCoreApplication::instance());
    }
    return *shared;
}

void AccessibilitySettings::setValues(const Values& values) {
    if (values == m_values) {
        return;
    }
    m_values = values;
    emit changed();
}

void AccessibilitySettings::readFromPortal(const QDBusConnection& bus) {
    QDBusConnection connection = bus;
    // QtDBus looks the slot's argument types up by name, which works only once registered.
    qRegisterMetaType<QDBusVariant>();
    connection.connect(portalService, portalPath, settingsInterface,
                       QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QString, QString, QDBusVariant)));
    const std::array<std::pair<QString, QString>, 3> keys = {
        {{appearanceGroup, contrastKey},
         {appearanceGroup, reducedMotionKey},
         {gnomeInterfaceGroup, animationsKey}}};
    for (const auto& entry : keys) {
        const QString group = entry.first;
        const QString key = entry.second;
        auto read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                   QStringLiteral("Read"))
                    << group << key;
        auto* pending = new QDBusPendingCallWatcher(connection.asyncCall(read), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher* watcher) {
                    watcher->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *watcher;
                    if (reply.isValid()) {
                        apply(group, key, reply.value().variant());
                    }
                });
    }
}

void AccessibilitySettings::settingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void AccessibilitySettings::apply(const QString& group, const QString& key, const QVariant& value) {
    const QVariant plain = unwrapped(value);
    Values values = m_values;
    if (group == appearanceGroup && key == contrastKey) {
        values.increasedContrast = plain.toUInt() == 1;
    } else if (group == appearanceGroup && key == reducedMotionKey) {
        m_portalReducedMotion = plain.toUInt() == 1;
    } else if (group == gnomeInterfaceGroup && key == animationsKey) {
        m_gnomeAnimationsOff = plain.metaType() == QMetaType::fromType<bool>() && !plain.toBool();
    } else {
        return;
    }
    values.reduceMotion = m_portalReducedMotion || m_gnomeAnimationsOff;
    setValues(values);
}
