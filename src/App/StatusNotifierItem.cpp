#include "StatusNotifierItem.h"

#include "DBusMenuExporter.h"
#include "DisplayPlatform.h"
#include "StatusNotifierItemAdaptor.h"

#include <QCursor>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <unistd.h>

namespace {
void registerDBusTypes() {
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}

// One name per item the process ever makes: a host that still holds the previous item's name
// must not mistake the new item for it.
QString nextServiceName() {
    static int serial = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++serial);
}
// A panel opens the item's menu next to the item: the pointer on the chosen entry gives the item's
// x, the screen edge nearer to it the panel's side. Under XWayland the server knows the pointer
// only over X11 windows, not over the panel, and native Wayland does not tell it at all.
QRect pointedPlace() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || DisplayPlatform::isXWayland()) {
        return {};
    }
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) {
        return {};
    }
    const QRect area = screen->geometry();
    return {pointer.x(), pointer.y() < area.center().y() ? area.top() : area.bottom(), 1, 1};
}
} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection, QString iconThemePath,
                                       QObject* parent)
    : StatusItem(parent), m_connection(std::move(connection)), m_serviceName(nextServiceName()),
      m_iconThemePath(std::move(iconThemePath)), m_adaptor(new StatusNotifierItemAdaptor(this)),
      m_menu(new DBusMenuExporter(this)) {
    registerDBusTypes();
    connect(m_menu, &DBusMenuExporter::commandChosen, this, [this](StatusMenuCommand command) {
        if (const QRect pointed = pointedPlace(); !pointed.isNull()) {
            m_place = pointed;
        }
        emit commandChosen(command);
    });
}

StatusNotifierItem::~StatusNotifierItem() {
    unpublish();
}

bool StatusNotifierItem::publish() {
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportAdaptors) ||
        !m_connection.registerObject(DBusMenuExporter::objectPath, m_menu,
                                     QDBusConnection::ExportAdaptors)) {
        unpublish();
        return false;
    }
    return true;
}

// The name is given back without waiting for the bus; the bus takes the calls in order, so one
// still being asked for is given back too.
void StatusNotifierItem::unpublish() {
    if (m_nameAsked) {
        m_connection.asyncCall(busCall(QStringLiteral("ReleaseName")) << m_serviceName);
    }
    m_connection.unregisterObject(DBusMenuExporter::objectPath);
    m_connection.unregisterObject(objectPath);
}

QDBusMessage StatusNotifierItem::busCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// The item's name is asked for without waiting (QtDBus's own way blocks until the bus answers);
// the watcher hears of the item once the name is the item's.
void StatusNotifierItem::requestName() {
    constexpr uint doNotQueue = 4;
    constexpr uint primaryOwner = 1;
    m_nameAsked = true;
    auto* pending =
        new QDBusPendingCallWatcher(m_connection.asyncCall(busCall(QStringLiteral("RequestName"))
                                                           << m_serviceName << doNotQueue),
                                    this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        m_named = reply.isValid() && reply.value() == primaryOwner;
        if (!m_named) {
            emit registrationAnswered(false);
            return;
        }
        registerWithWatcher();
    });
}

void StatusNotifierItem::registerWithWatcher() {
    if (!m_named) {
        if (!m_nameAsked) {
            requestName();
        }
        return;
    }
    const auto call =
        QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                       watcherService, QStringLiteral("RegisterStatusNotifierItem"))
        << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const bool accepted = !w->isError();
        if (accepted && !m_announced) {
            m_announced = true;
            emit shown();
        }
        emit registrationAnswered(accepted);
    });
}

bool StatusNotifierItem::isNamedBy(const QString& watcherItemName) const {
    for (const QString& busName : {m_serviceName, m_connection.baseService()}) {
        if (watcherItemName == busName || watcherItemName.startsWith(busName + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

void StatusNotifierItem::setContent(const StatusItemContent& content) {
    const StatusItemContent previous = std::exchange(m_content, content);
    if (previous.icons != content.icons) {
        emit m_adaptor->NewIcon();
    }
    if (previous.accessibleText != content.accessibleText) {
        emit m_adaptor->NewTitle();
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
    const QRect anchor = x == 0 && y == 0 ? QRect() : QRect(x, y, 1, 1);
    if (!anchor.isNull()) {
        m_place = anchor;
    }
    emit activated(anchor);
}

void StatusNotifierItem::showMenu(int x, int y) {
    if (x != 0 || y != 0) {
        m_place = QRect(x, y, 1, 1);
    }
    emit menuRequested(QPoint(x, y));
}
