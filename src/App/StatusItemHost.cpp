#include "StatusItemHost.h"

#include "DisplayPlatform.h"
#include "StatusNotifierItem.h"
#include "StripStatusItem.h"
#include "SystemTray.h"
#include "TrayIconStatusItem.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace {
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

StatusItemHost::StatusItemHost(std::optional<QDBusConnection> bus, SystemTray& tray,
                               QString iconThemePath, ContentSource content, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_tray(tray),
      m_iconThemePath(std::move(iconThemePath)), m_source(std::move(content)),
      m_content(m_source()) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &StatusItemHost::retryItem);
    connect(&m_tray, &SystemTray::availabilityChanged, this, &StatusItemHost::choose);
    if (m_bus) {
        const QString& watcher = StatusNotifierItem::watcherService;
        auto* watch = new QDBusServiceWatcher(watcher, *m_bus,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &StatusItemHost::watcherOwnerChanged);
        m_bus->connect(watcher, watcherPath, watcher,
                       QStringLiteral("StatusNotifierHostRegistered"), this,
                       SLOT(hostRegistered()));
        m_bus->connect(watcher, watcherPath, watcher,
                       QStringLiteral("StatusNotifierItemUnregistered"), this,
                       SLOT(watcherDroppedItem(QString)));
        const auto* daemon = m_bus->interface();
        if (daemon && daemon->isServiceRegistered(watcher).value()) {
            watcherAppeared();
        }
    }
}

void StatusItemHost::start() {
    choose();
}

StatusItemHost::~StatusItemHost() = default;

void StatusItemHost::watcherOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    ++m_watcherGeneration;
    // A new watcher starts afresh, whatever the previous one did with the item.
    m_itemMissing = false;
    m_retry.stop();
    m_retryDelay = firstRetryDelay;
    if (newOwner.isEmpty()) {
        m_watcherReady = false;
        choose();
        return;
    }
    watcherAppeared();
    // A watcher that took over from another one has not heard of the item yet.
    if (m_kind == Kind::notifierItem) {
        static_cast<StatusNotifierItem&>(*m_item).registerWithWatcher();
    }
    choose();
}

QDBusPendingCallWatcher* StatusItemHost::readWatcherProperty(const QString& name) {
    auto get = QDBusMessage::createMethodCall(StatusNotifierItem::watcherService, watcherPath,
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"))
               << StatusNotifierItem::watcherService << name;
    return new QDBusPendingCallWatcher(m_bus->asyncCall(get), this);
}

// Registering at once keeps the switch quick; a watcher that says it has no host yet sends the
// item back to the tray or the strip until a host registers.
void StatusItemHost::watcherAppeared() {
    m_watcherReady = true;
    auto* call = readWatcherProperty(QStringLiteral("IsStatusNotifierHostRegistered"));
    const quint64 generation = m_watcherGeneration;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* w) {
                hostRegistrationAnswered(w, generation);
            });
}

void StatusItemHost::hostRegistrationAnswered(QDBusPendingCallWatcher* call, quint64 generation) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A watcher without the property is taken at its word that it hosts items.
    if (generation != m_watcherGeneration || !reply.isValid() || reply.value().variant().toBool()) {
        return;
    }
    m_watcherReady = false;
    choose();
}

void StatusItemHost::hostRegistered() {
    if (!m_watcherReady) {
        m_watcherReady = true;
        choose();
    }
}

// The watcher names the items it dropped; GNOME's drops one that fails while the shell starts.
void StatusItemHost::watcherDroppedItem(const QString& watcherItemName) {
    if (m_kind == Kind::notifierItem &&
        static_cast<StatusNotifierItem&>(*m_item).isNamedBy(watcherItemName)) {
        itemMissing();
    }
}

// An accepted item may still have been dropped before the answer came: the watcher's list says.
void StatusItemHost::itemRegistrationAnswered(StatusNotifierItem& item, bool accepted) {
    if (!accepted) {
        itemMissing();
        return;
    }
    auto* call = readWatcherProperty(QStringLiteral("RegisteredStatusNotifierItems"));
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked = QPointer(&item)](QDBusPendingCallWatcher* w) {
                itemListAnswered(w, asked);
            });
}

void StatusItemHost::itemListAnswered(QDBusPendingCallWatcher* call,
                                      const QPointer<StatusNotifierItem>& item) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A watcher without the list is taken at its word.
    if (!item || item != m_item.get() || !reply.isValid()) {
        return;
    }
    const QStringList listed = reply.value().variant().toStringList();
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const QString& name) { return item->isNamedBy(name); })) {
        itemMissing();
        return;
    }
    m_retryDelay = firstRetryDelay;
}

// The item goes (the tray icon or the strip stands in) and a new one is tried after a pause that
// grows while the watcher keeps refusing.
void StatusItemHost::itemMissing() {
    m_itemMissing = true;
    choose();
    m_retry.start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, longestRetryDelay);
}

void StatusItemHost::retryItem() {
    m_itemMissing = false;
    choose();
}

void StatusItemHost::choose() {
    for (const Kind kind : {Kind::notifierItem, Kind::trayIcon, Kind::strip}) {
        const bool offered =
            kind == Kind::strip || (kind == Kind::trayIcon && m_tray.available()) ||
            (kind == Kind::notifierItem && m_bus && m_watcherReady && !m_itemMissing);
        if (!offered) {
            continue;
        }
        if (m_item && kind == m_kind) {
            return;
        }
        // The previous item goes first, so the desktop never shows two.
        m_item.reset();
        if (auto item = make(kind)) {
            adopt(std::move(item), kind);
            return;
        }
    }
}

std::unique_ptr<StatusItem> StatusItemHost::make(Kind kind) {
    switch (kind) {
    case Kind::notifierItem: {
        auto item = std::make_unique<StatusNotifierItem>(*m_bus, m_iconThemePath);
        if (!item->publish()) {
            return nullptr;
        }
        // Queued: the answer may replace the item, which must not be destroyed while it signals.
        connect(
            item.get(), &StatusNotifierItem::registrationAnswered, this,
            [this, sent = QPointer(item.get())](bool accepted) {
                if (sent && sent == m_item.get()) {
                    itemRegistrationAnswered(*sent, accepted);
                }
            },
            Qt::QueuedConnection);
        item->registerWithWatcher();
        return item;
    }
    case Kind::trayIcon:
        return std::make_unique<TrayIconStatusItem>();
    case Kind::strip:
        return std::make_unique<StripStatusItem>(DisplayPlatform::showsWindowsWithoutFocus());
    }
    return nullptr;
}

void StatusItemHost::adopt(std::unique_ptr<StatusItem> item, Kind kind) {
    m_item = std::move(item);
    m_kind = kind;
    connect(m_item.get(), &StatusItem::activated, this, &StatusItemHost::activated);
    connect(m_item.get(), &StatusItem::commandChosen, this, &StatusItemHost::commandChosen);
    connect(m_item.get(), &StatusItem::menuRequested, this, &StatusItemHost::showMenu);
    connect(m_item.get(), &StatusItem::shown, this, &StatusItemHost::shown);
    m_item->setContent(m_content);
    emit switched(kind);
}

void StatusItemHost::presentStrip() {
    if (m_kind == Kind::strip) {
        static_cast<StripStatusItem&>(*m_item).present();
    }
}

void StatusItemHost::scheduleRefresh() {
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &StatusItemHost::refresh, Qt::QueuedConnection);
}

void StatusItemHost::refresh() {
    m_refreshPending = false;
    m_content = m_source();
    m_item->setContent(m_content);
}

void StatusItemHost::showMenu(const QPoint& position) {
    if (!m_popup) {
        m_popup = StatusMenu::makePopup(
            [this](StatusMenuCommand command) { emit commandChosen(command); });
    }
    m_popup->popup(position);
}
