#include "StatusNotifierItem.h"

#include "StatusNotifierItemAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QRegularExpression>
#include <unistd.h>

namespace {
void registerDBusTypes() {
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}
} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QObject* parent)
    : StatusItem(parent), m_connection(std::move(connection)),
      m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      m_adaptor(new StatusNotifierItemAdaptor(this)),
      m_watcherWatch(new QDBusServiceWatcher(watcherService, m_connection,
                                             QDBusServiceWatcher::WatchForRegistration, this)) {
    registerDBusTypes();
    connect(m_watcherWatch, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::registerWithWatcher);
}

StatusNotifierItem::~StatusNotifierItem() {
    m_connection.unregisterObject(objectPath);
    m_connection.unregisterService(m_serviceName);
}

bool StatusNotifierItem::watcherPresent(const QDBusConnection& connection) {
    const auto* bus = connection.interface();
    return bus && bus->isServiceRegistered(watcherService).value();
}

bool StatusNotifierItem::publish() {
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportAdaptors) ||
        !m_connection.registerService(m_serviceName)) {
        m_connection.unregisterObject(objectPath);
        return false;
    }
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher() {
    const auto call =
        QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                       watcherService, QStringLiteral("RegisterStatusNotifierItem"))
        << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError() && !m_announced) {
            m_announced = true;
            emit shown();
        }
    });
}

void StatusNotifierItem::setContent(const StatusItemContent& content) {
    const StatusItemContent previous = std::exchange(m_content, content);
    if (previous.image != content.image) {
        emit m_adaptor->NewIcon();
    }
    if (previous.accessibleText != content.accessibleText) {
        emit m_adaptor->NewToolTip();
    }
    if (previous.label != content.label) {
        emit m_adaptor->XAyatanaNewLabel(content.label, labelGuide());
    }
}

QString StatusNotifierItem::labelGuide() const {
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return QString(m_content.label).replace(digit, QStringLiteral("0"));
}

void StatusNotifierItem::activate(int x, int y) {
    // Hosts that do not know where the item sits send the origin.
    emit activated(x == 0 && y == 0 ? QRect() : QRect(x, y, 1, 1));
}
