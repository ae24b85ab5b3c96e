#include "StatusItemHost.h"

#include "DisplayPlatform.h"
#include "StatusNotifierItem.h"
#include "StripStatusItem.h"
#include "SystemTray.h"
#include "TrayIconStatusItem.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace {
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

StatusItemHost::StatusItemHost(std::optional<QDBusConnection> bus, SystemTray& tray,
                               QString iconThemePath, ContentSource content, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_tray(tray),
      m_iconThemePath(std::move(iconThemePath)), m_source(std::move(content)),
      m_content(m_source()), m_watcherKnown(!m_bus) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &StatusItemHost::retryItem);
    connect(&m_tray, &SystemTray::availabilityChanged, this, &StatusItemHost::choose);
    if (!m_bus) {
        return;
    }
    const QString& watcher = StatusNotifierItem::watcherService;
    auto* watch =
        new QDBusServiceWatcher(watcher, *m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &StatusItemHost::watcherOwnerChanged);
    // Subscribed by path and interface, not by the watcher's name: QtDBus looks a name's owner up
    // with a blocking call. The sender is checked against the watcher's owner instead.
    m_bus->connect(QString(), watcherPath, watcher, QStringLiteral("StatusNotifierHostRegistered"),
                   this, SLOT(hostRegistered(QDBusMessage)));
    m_bus->connect(QString(), watcherPath, watcher,
                   QStringLiteral("StatusNotifierItemUnregistered"), this,
                   SLOT(watcherDroppedItem(QString, QDBusMessage)));
    askWatcherOwner();
}

void StatusItemHost::start() {
    m_started = true;
    choose();
}

StatusItemHost::~StatusItemHost() = default;

// Asked without waiting, so that a bus that is slow to answer never holds the app's start up.
void StatusItemHost::askWatcherOwner() {
    const auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("GetNameOwner"))
                      << StatusNotifierItem::watcherService;
    auto* pending = new QDBusPendingCallWatcher(
        m_bus->asyncCall(call, static_cast<int>(busAnswerLimit.count())), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_watcherGeneration](QDBusPendingCallWatcher* w) {
                watcherOwnerAnswered(w, generation);
            });
}

// No owner, or no answer in time, is no watcher; the owner-change signal corrects either.
void StatusItemHost::watcherOwnerAnswered(QDBusPendingCallWatcher* call, quint64 generation) {
    call->deleteLater();
    if (generation != m_watcherGeneration) {
        return;
    }
    m_watcherKnown = true;
    const QDBusPendingReply<QString> reply = *call;
    if (reply.isValid() && !reply.value().isEmpty()) {
        watcherFound(reply.value());
    }
    choose();
}

void StatusItemHost::watcherOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    ++m_watcherGeneration;
    m_watcherKnown = true;
    // A new watcher starts afresh, whatever the previous one did with the item.
    m_itemMissing = false;
    m_candidate.reset();
    m_retry.stop();
    m_retryDelay = firstRetryDelay;
    if (newOwner.isEmpty()) {
        m_watcherOwner.clear();
        m_watcherReady = false;
        choose();
        return;
    }
    watcherFound(newOwner);
    // A watcher that took over from another one has not heard of the item yet.
    if (m_item && m_kind == Kind::notifierItem) {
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
// item back to the strip until a host registers.
void StatusItemHost::watcherFound(const QString& owner) {
    m_watcherOwner = owner;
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
    m_candidate.reset();
    choose();
}

void StatusItemHost::hostRegistered(const QDBusMessage& message) {
    if (message.service() == m_watcherOwner && !m_watcherOwner.isEmpty() && !m_watcherReady) {
        m_watcherReady = true;
        choose();
    }
}

// The watcher names the items it dropped; GNOME's drops one that fails while the shell starts.
void StatusItemHost::watcherDroppedItem(const QString& watcherItemName,
                                        const QDBusMessage& message) {
    if (message.service() != m_watcherOwner) {
        return;
    }
    const bool shownDropped = m_item && m_kind == Kind::notifierItem &&
                              static_cast<StatusNotifierItem&>(*m_item).isNamedBy(watcherItemName);
    if (shownDropped || (m_candidate && m_candidate->isNamedBy(watcherItemName))) {
        itemMissing();
    }
}

bool StatusItemHost::isOffered(const StatusNotifierItem* item) const {
    return item && (item == m_item.get() || item == m_candidate.get());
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
    if (!isOffered(item)) {
        return;
    }
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A watcher without the list is taken at its word.
    const QStringList listed =
        reply.isValid() ? reply.value().variant().toStringList() : QStringList{item->serviceName()};
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const QString& name) { return item->isNamedBy(name); })) {
        itemMissing();
        return;
    }
    itemListed(*item);
}

// A listed candidate replaces the strip that stood in for it.
void StatusItemHost::itemListed(StatusNotifierItem& item) {
    m_retryDelay = firstRetryDelay;
    if (&item == m_candidate.get()) {
        m_item.reset();
        adopt(std::move(m_candidate), Kind::notifierItem);
        // The panel showed it when it accepted it, before it took over.
        emit shown();
    }
}

// The item goes (the strip stands in) and a new one is tried after a pause that grows while the
// watcher keeps refusing.
void StatusItemHost::itemMissing() {
    m_candidate.reset();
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
    if (!m_started || !m_watcherKnown) {
        return;
    }
    const bool watcherRuns = !m_watcherOwner.isEmpty();
    for (const Kind kind : {Kind::notifierItem, Kind::trayIcon, Kind::strip}) {
        const bool offered = kind == Kind::strip ||
                             (kind == Kind::trayIcon && m_tray.available() && !watcherRuns) ||
                             (kind == Kind::notifierItem && m_watcherReady && !m_itemMissing);
        if (!offered) {
            continue;
        }
        if (kind == Kind::notifierItem) {
            if (offerNotifierItem()) {
                return;
            }
            continue;
        }
        m_candidate.reset();
        if (m_item && kind == m_kind) {
            return;
        }
        // The previous item goes first, so the desktop never shows two.
        m_item.reset();
        adopt(make(kind), kind);
        return;
    }
}

// While the strip shows, a new item is offered beside it and replaces it once listed, so that a
// watcher that keeps dropping items does not make the strip come and go. Otherwise the new item
// takes over at once.
bool StatusItemHost::offerNotifierItem() {
    if ((m_item && m_kind == Kind::notifierItem) || m_candidate) {
        return true;
    }
    auto item = makeNotifierItem();
    if (!item) {
        return false;
    }
    if (m_item && m_kind == Kind::strip) {
        m_candidate = std::move(item);
        return true;
    }
    m_item.reset();
    adopt(std::move(item), Kind::notifierItem);
    return true;
}

std::unique_ptr<StatusNotifierItem> StatusItemHost::makeNotifierItem() {
    auto item = std::make_unique<StatusNotifierItem>(*m_bus, m_iconThemePath);
    // The panel reads the item as soon as it is registered: it has its content before that.
    item->setContent(m_content);
    if (!item->publish()) {
        return nullptr;
    }
    // Queued: the answer may replace the item, which must not be destroyed while it signals.
    connect(
        item.get(), &StatusNotifierItem::registrationAnswered, this,
        [this, sent = QPointer(item.get())](bool accepted) {
            if (isOffered(sent)) {
                itemRegistrationAnswered(*sent, accepted);
            }
        },
        Qt::QueuedConnection);
    item->registerWithWatcher();
    return item;
}

std::unique_ptr<StatusItem> StatusItemHost::make(Kind kind) {
    if (kind == Kind::trayIcon) {
        return std::make_unique<TrayIconStatusItem>();
    }
    return std::make_unique<StripStatusItem>(DisplayPlatform::showsWindowsWithoutFocus());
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

QRect StatusItemHost::itemPlace() const {
    return m_item ? m_item->place() : QRect();
}

void StatusItemHost::presentStrip() {
    if (m_item && m_kind == Kind::strip) {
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
    for (StatusItem* item : {m_item.get(), static_cast<StatusItem*>(m_candidate.get())}) {
        if (item) {
            item->setContent(m_content);
        }
    }
}

// A menu of the app's own window (the strip's) opens from it: a Wayland compositor shows a menu
// without one as a window of its own.
void StatusItemHost::showMenu(const QPoint& position) {
    if (!m_popup) {
        m_popup = StatusMenu::makePopup(
            [this](StatusMenuCommand command) { emit commandChosen(command); });
    }
    m_popup->winId();
    if (QWindow* popup = m_popup->windowHandle()) {
        popup->setTransientParent(m_item ? m_item->menuParent() : nullptr);
    }
    m_popup->popup(position);
}
