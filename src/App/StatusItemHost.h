#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QMenu;
class StatusNotifierItem;
class SystemTray;

// Owns the app's one status item and follows the desktop while the app runs: a
// StatusNotifierItem while a watcher with a host is on the session bus (registered when the
// watcher appears, again when it restarts), else the tray icon while an XEmbed tray exists and no
// watcher does (Qt's tray icon is itself a StatusNotifierItem where a watcher runs), else the
// strip window. It switches both ways as soon as the desktop changes, and the old item is gone
// before the new one shows, so the panel never lists two. A watcher that refuses or drops the
// item while it runs (GNOME's, while the shell starts) gets a new item after a short, growing
// pause; the strip stands in, unchanged, until the watcher lists a new item.
class StatusItemHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstRetryDelay{1000};
    static constexpr std::chrono::milliseconds longestRetryDelay{30'000};
    // How long the first question to the bus may take before the host goes on without a watcher.
    static constexpr std::chrono::milliseconds busAnswerLimit{5000};

    enum class Kind { notifierItem, trayIcon, strip };
    using ContentSource = std::function<StatusItemContent()>;

    // `content` computes what the item shows; `iconThemePath` is handed to panel hosts as the
    // place of the themed icon. Nothing here waits for the bus.
    StatusItemHost(std::optional<QDBusConnection> bus, SystemTray& tray, QString iconThemePath,
                   ContentSource content, QObject* parent = nullptr);
    ~StatusItemHost() override;

    // Shows the first item, at once without a bus, else once the bus has said whether a watcher
    // runs. Separate from construction so that its signals (above all `shown`) can be connected
    // first.
    void start();

    // Whether an item is shown yet (not before the bus answered).
    bool hasItem() const { return m_item != nullptr; }
    Kind kind() const { return m_kind; }
    // Only while hasItem().
    StatusItem& item() const { return *m_item; }
    const StatusItemContent& content() const { return m_content; }
    // The menu shown for hosts that ask the item to show its own (made when first needed).
    QMenu* popupMenu() const { return m_popup.get(); }
    // Where the item was last seen on screen, for windows opened on its behalf; a null rectangle
    // when that is unknown.
    QRect itemPlace() const;

    // Shows the strip when it waits for the user's request (see StripStatusItem).
    void presentStrip();

public slots:
    // Something the content depends on changed. The content is computed once, after every change
    // made in the same turn of the event loop, so that a change that also refreshes the clock
    // (a switch to the seconds format) never publishes the time before that refresh.
    void scheduleRefresh();

signals:
    void activated(const QRect& anchor);
    void commandChosen(StatusMenuCommand command);
    void shown();
    // A new item has taken over (and the previous one is gone).
    void switched(StatusItemHost::Kind kind);

private slots:
    void watcherOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void hostRegistered(const QDBusMessage& message);
    void watcherDroppedItem(const QString& watcherItemName, const QDBusMessage& message);

private:
    void askWatcherOwner();
    void watcherOwnerAnswered(QDBusPendingCallWatcher* call, quint64 generation);
    void watcherFound(const QString& owner);
    // The answer arrives as the returned call's finished().
    QDBusPendingCallWatcher* readWatcherProperty(const QString& name);
    void hostRegistrationAnswered(QDBusPendingCallWatcher* call, quint64 generation);
    bool isOffered(const StatusNotifierItem* item) const;
    void itemRegistrationAnswered(StatusNotifierItem& item, bool accepted);
    void itemListAnswered(QDBusPendingCallWatcher* call, const QPointer<StatusNotifierItem>& item);
    void itemListed(StatusNotifierItem& item);
    void itemMissing();
    void retryItem();
    void choose();
    bool offerNotifierItem();
    std::unique_ptr<StatusNotifierItem> makeNotifierItem();
    // The tray icon or the strip.
    std::unique_ptr<StatusItem> make(Kind kind);
    void adopt(std::unique_ptr<StatusItem> item, Kind kind);
    void refresh();
    void showMenu(const QPoint& position);

    std::optional<QDBusConnection> m_bus;
    SystemTray& m_tray;
    QString m_iconThemePath;
    ContentSource m_source;
    StatusItemContent m_content;
    std::unique_ptr<StatusItem> m_item;
    Kind m_kind = Kind::strip;
    // A new item offered to the watcher while the strip stands in; it takes over once listed.
    std::unique_ptr<StatusNotifierItem> m_candidate;
    std::unique_ptr<QMenu> m_popup;
    bool m_started = false;
    // Whether the bus has said if a watcher runs (always known without a bus).
    bool m_watcherKnown = false;
    // The watcher's unique bus name; empty while none runs.
    QString m_watcherOwner;
    // A watcher owns its name and a host has registered with it (assumed until it says no).
    bool m_watcherReady = false;
    // Bumped whenever the watcher changes, so an answer from a previous watcher is dropped.
    quint64 m_watcherGeneration = 0;
    // The watcher refused or dropped the item; a new one is offered when m_retry fires.
    bool m_itemMissing = false;
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay = firstRetryDelay;
    bool m_refreshPending = false;
};
