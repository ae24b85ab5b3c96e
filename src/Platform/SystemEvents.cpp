#include "SystemEvents.h"

#include "StandardError.h"
#include "TimeZoneDatabase.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(clockLog, "quorvel.clock")

// Tools replace the zone files with several renames in a row; one event covers the burst.
constexpr int zoneSettleMsecs = 100;
// The clock timer never expires; it exists only to be cancelled when the clock is set.
constexpr time_t farFuture = 253402300799; // 9999-12-31 23:59:59 UTC

} // namespace

SystemEvents::SystemEvents(QObject* parent) : SystemEvents(QStringLiteral("/etc"), parent) {}

SystemEvents::SystemEvents(const QString& configFolder, QObject* parent)
    : SystemEvents(
          configFolder,
          Posix::FileDescriptor(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)),
          parent) {}

SystemEvents::SystemEvents(const QString& configFolder, Posix::FileDescriptor clockTimer,
                           QObject* parent)
    : QObject(parent), m_configFolder(configFolder),
      m_zoneFingerprint(TimeZoneDatabase::systemZoneFingerprint(configFolder)),
      m_watcher(new QFileSystemWatcher(this)), m_clockTimer(std::move(clockTimer)) {
    m_zoneSettle.setSingleShot(true);
    m_zoneSettle.setInterval(zoneSettleMsecs);
    connect(&m_zoneSettle, &QTimer::timeout, this, &SystemEvents::checkZone);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SystemEvents::zoneFilesTouched);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemEvents::zoneFilesTouched);
    watchZoneFiles();

    if (!m_clockTimer.isOpen())
        return;
    if (!armClockTimer()) {
        stopFollowingClock(errno);
        return;
    }
    m_clockNotifier = std::make_unique<QSocketNotifier>(m_clockTimer.get(), QSocketNotifier::Read);
    connect(m_clockNotifier.get(), &QSocketNotifier::activated, this,
            &SystemEvents::readClockTimer);
}

SystemEvents::~SystemEvents() = default;

void SystemEvents::watchZoneFiles() {
    // Both files are usually replaced by a rename, which only the folder's watch sees; a file
    // watch catches edits in place and is renewed after every change.
    QStringList paths{m_configFolder};
    for (const QString& name : {QStringLiteral("localtime"), QStringLiteral("timezone")}) {
        const QString path = m_configFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            paths << path;
    }
    for (const QString& path : paths)
        if (!m_watcher->files().contains(path) && !m_watcher->directories().contains(path))
            m_watcher->addPath(path);
}

void SystemEvents::zoneFilesTouched() {
    m_zoneSettle.start();
}

void SystemEvents::checkZone() {
    watchZoneFiles();
    const QString fingerprint = TimeZoneDatabase::systemZoneFingerprint(m_configFolder);
    if (fingerprint == m_zoneFingerprint)
        return;
    m_zoneFingerprint = fingerprint;
    emit timeZoneChanged();
}

bool SystemEvents::armClockTimer() {
    itimerspec never{};
    never.it_value.tv_sec = farFuture;
    // ECANCELED: the clock was set again since the last read; the timer is armed all the same.
    return ::timerfd_settime(m_clockTimer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
                             &never, nullptr) == 0 ||
           errno == ECANCELED;
}

void SystemEvents::readClockTimer() {
    uint64_t expirations = 0;
    const ssize_t got = ::read(m_clockTimer.get(), &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock jumped; an expiry: the clock was set past the far-future mark.
    if (!armClockTimer())
        stopFollowingClock(errno);
    emit clockChanged();
}

void SystemEvents::stopFollowingClock(int error) {
    StandardError::tell(clockLog, QStringLiteral("setting the clock will not be noticed: %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(error))));
    // Called from the notifier's own signal too, so it goes once that has returned.
    if (m_clockNotifier) {
        m_clockNotifier->setEnabled(false);
        m_clockNotifier.release()->deleteLater();
    }
    m_clockTimer = Posix::FileDescriptor();
}
