#include "Updater.h"

#include "BundleInfo.h"
#include "Platform/Defaults.h"
#include "StandardUserDriver.h"

#include <QPointer>
#include <utility>

namespace UpdateKit {

namespace {
constexpr const char* automaticChecksKey = "UKAutomaticallyChecksForUpdates";
constexpr const char* automaticDownloadsKey = "UKAutomaticallyDownloadsUpdates";
constexpr const char* lastCheckTimeKey = "UKLastCheckTime";
constexpr const char* feedURLKey = "UKFeedURL";
constexpr const char* publicKeyKey = "UKPublicEDKey";
} // namespace

Updater::Updater(QString hostBundlePath, QString applicationBundlePath,
                 StandardUserDriver& userDriver, Defaults& defaults, QObject* parent)
    : QObject(parent), m_hostBundlePath(std::move(hostBundlePath)),
      m_applicationBundlePath(std::move(applicationBundlePath)), m_driver(userDriver),
      m_defaults(defaults) {
    m_automaticallyChecksForUpdates = storedSwitch(automaticChecksKey);
    m_automaticallyDownloadsUpdates = storedSwitch(automaticDownloadsKey);
    const auto lastCheck = m_defaults.object(QString::fromLatin1(lastCheckTimeKey));
    if (lastCheck && lastCheck->type() == PlistValue::Type::date)
        m_lastUpdateCheckDate = lastCheck->toDate();
}

std::optional<UpdateError> Updater::start() {
    if (m_started)
        return std::nullopt;
    const auto info = BundleInfo::read(m_hostBundlePath, {feedURLKey, publicKeyKey});
    if (!info.hasText(feedURLKey) || !info.hasText(publicKeyKey))
        return UpdateError{tr("No update feed is configured for this app.")};
    m_started = true;
    setCanCheckForUpdates(true);
    return std::nullopt;
}

void Updater::setAutomaticallyChecksForUpdates(bool value) {
    const bool changed = value != m_automaticallyChecksForUpdates;
    m_automaticallyChecksForUpdates = value;
    storeSwitch(automaticChecksKey, value);
    if (!changed)
        return;
    emit automaticallyChecksForUpdatesChanged();
    emit allowsAutomaticUpdatesChanged();
}

void Updater::setAutomaticallyDownloadsUpdates(bool value) {
    const bool changed = value != m_automaticallyDownloadsUpdates;
    m_automaticallyDownloadsUpdates = value;
    storeSwitch(automaticDownloadsKey, value);
    if (changed)
        emit automaticallyDownloadsUpdatesChanged();
}

void Updater::checkForUpdates() {
    if (!m_canCheckForUpdates)
        return;
    setCanCheckForUpdates(false);
    const QPointer<Updater> self(this);
    const auto endSession = [self] {
        if (self)
            self->endSession();
    };
    m_driver.showUserInitiatedUpdateCheck(endSession);
    // Reading the feed comes with the download support; until then every check ends here.
    m_driver.showUpdaterError({tr("This version cannot read the update feed yet.")}, endSession);
}

bool Updater::storedSwitch(const char* key) const {
    const auto value = m_defaults.object(QString::fromLatin1(key));
    return value && value->isBoolean() && value->toBoolean();
}

void Updater::storeSwitch(const char* key, bool value) {
    m_defaults.set(QString::fromLatin1(key), PlistValue::boolean(value));
}

void Updater::setCanCheckForUpdates(bool value) {
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

void Updater::endSession() {
    setCanCheckForUpdates(m_started);
}

} // namespace UpdateKit
