#pragma once

#include "App/MenuBarLabel.h"
#include "App/StatusItemHost.h"
#include "App/StatusNotifierItem.h"
#include "ClockAndStore.h"
#include "Platform/desktop/PortalDesktopSettings.h"
#include "TestBus.h"
#include "TestSystemTray.h"

#include <QDBusVariant>
#include <gtest/gtest.h>
#include <memory>

// The app's label and status-item host on a private session bus, wired as the app wires them;
// the test brings the panel (a watcher, a tray) and takes it away.
class StatusItemFixture : public ::testing::Test {
protected:
    void makeHost(std::optional<QDBusConnection> bus) {
        host = std::make_unique<StatusItemHost>(std::move(bus), tray, QStringLiteral("/opt/icons"),
                                                [this] { return label.content(); });
        QObject::connect(&label, &MenuBarLabel::contentChanged, host.get(),
                         &StatusItemHost::scheduleRefresh);
        QObject::connect(host.get(), &StatusItemHost::shown, host.get(), [this] { ++shown; });
        host->start();
        // The first item shows once the bus has said whether a panel's watcher runs.
        ASSERT_TRUE(waitUntil([this] { return host->hasItem(); }));
    }

    StatusNotifierItem* notifier() const {
        return host && host->kind() == StatusItemHost::Kind::notifierItem
                   ? static_cast<StatusNotifierItem*>(&host->item())
                   : nullptr;
    }

    // A method call on the item, as the panel makes it.
    QDBusMessage callItem(const QString& interface, const QString& path, const QString& method,
                          const QVariantList& arguments) {
        auto call =
            QDBusMessage::createMethodCall(notifier()->serviceName(), path, interface, method);
        call.setArguments(arguments);
        return TestBus::call(reader, call);
    }

    QVariant itemProperty(const QString& name,
                          const QString& interface = QStringLiteral("org.kde.StatusNotifierItem"),
                          const QString& path = StatusNotifierItem::objectPath) {
        const QDBusMessage reply = callItem(QStringLiteral("org.freedesktop.DBus.Properties"), path,
                                            QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << "Get " << name.toStdString() << ": "
                          << reply.errorMessage().toStdString();
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    TestBus bus;
    QDBusConnection reader = bus.connect(QStringLiteral("reader"));
    ClockAndStore model;
    PortalDesktopSettings desktop{std::nullopt};
    MenuBarLabel label{model.store, model.clock, desktop};
    TestSystemTray tray;
    std::unique_ptr<StatusItemHost> host;
    // How often an item said it became visible.
    int shown = 0;
};
