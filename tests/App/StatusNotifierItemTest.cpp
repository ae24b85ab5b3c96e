#include "App/StatusNotifierItem.h"

#include "App/MenuBarLabel.h"
#include "App/StatusItemFactory.h"
#include "App/StatusNotifierPixmap.h"
#include "App/StripStatusItem.h"
#include "ClockAndStore.h"
#include "Platform/desktop/PortalDesktopSettings.h"
#include "TestBus.h"
#include "TestStatusNotifierWatcher.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QVariant property(QDBusConnection& reader, const QString& service, const QString& name) {
    auto get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"))
               << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = TestBus::call(reader, get);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "Get " << name.toStdString() << ": " << reply.errorMessage().toStdString();
        return {};
    }
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

} // namespace

// The app's label on a panel that speaks StatusNotifierItem: a private bus with a watcher.
class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.pin(QStringLiteral("Europe/London"));
        model.pin(QStringLiteral("America/New_York"));
        item = StatusItemFactory::make(bus.connect(QStringLiteral("app")));
        notifier = qobject_cast<StatusNotifierItem*>(item.get());
        ASSERT_NE(notifier, nullptr);
        QObject::connect(&label, &MenuBarLabel::contentChanged, item.get(),
                         [this] { item->setContent(label.content()); });
        item->setContent(label.content());
    }

    QVariant itemProperty(const QString& name) {
        return property(reader, notifier->serviceName(), name);
    }

    TestBus bus;
    TestStatusNotifierWatcher watcher{bus.connect(QStringLiteral("panel"))};
    QDBusConnection reader = bus.connect(QStringLiteral("reader"));
    ClockAndStore model;
    PortalDesktopSettings desktop{std::nullopt};
    MenuBarLabel label{model.store, model.clock, desktop};
    std::unique_ptr<StatusItem> item;
    StatusNotifierItem* notifier = nullptr;
};

TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndDescribesItself) {
    QSignalSpy shown(item.get(), &StatusItem::shown);
    ASSERT_TRUE(waitUntil([&] { return !watcher.registeredItems.isEmpty(); }));
    EXPECT_EQ(watcher.registeredItems, QStringList{notifier->serviceName()});
    EXPECT_TRUE(notifier->serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));

    EXPECT_EQ(itemProperty(QStringLiteral("Id")).toString(), QStringLiteral("dev.tessom.quorvel"));
    EXPECT_EQ(itemProperty(QStringLiteral("Title")).toString(), QStringLiteral("Quorvel"));
    EXPECT_EQ(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(itemProperty(QStringLiteral("Category")).toString(),
              QStringLiteral("ApplicationStatus"));
    EXPECT_FALSE(itemProperty(QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QStringLiteral("/NO_DBUSMENU"));
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabelGuide")).toString(),
              QStringLiteral("● LON 00:00 │ NYC 00:00"));
}

TEST_F(StatusNotifierItemTest, LabelIsTheMenuBarTextAndFollowsATick) {
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("● LON 09:05 │ NYC 04:05"));

    QSignalSpy newLabel(notifier->findChild<QDBusAbstractAdaptor*>(),
                        SIGNAL(XAyatanaNewLabel(QString, QString)));
    model.time = model.time.addSecs(60);
    model.clock.refresh();
    EXPECT_EQ(newLabel.count(), 1);
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("● LON 09:06 │ NYC 04:06"));
}

TEST_F(StatusNotifierItemTest, ToolTipIsTheAccessibleText) {
    const auto toolTip = itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName, title, text;
    toolTip.beginStructure();
    toolTip >> iconName;
    toolTip.beginArray();
    while (!toolTip.atEnd()) {
        StatusNotifierPixmap ignored;
        toolTip >> ignored;
    }
    toolTip.endArray();
    toolTip >> title >> text;
    toolTip.endStructure();
    EXPECT_EQ(title, QStringLiteral("Quorvel, Local LON 09:05 │ NYC 04:05"));
}

TEST_F(StatusNotifierItemTest, IconPixmapIsTheLabelImageInNetworkByteOrder) {
    const auto pixmaps = itemProperty(QStringLiteral("IconPixmap")).value<QDBusArgument>();
    QList<StatusNotifierPixmap> list;
    pixmaps >> list;
    ASSERT_EQ(list.size(), 1);
    const QImage image = label.content().image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(list[0].width, image.width());
    ASSERT_EQ(list[0].height, image.height());
    ASSERT_EQ(list[0].bytes.size(), image.width() * image.height() * 4);
    // Find a drawn pixel and compare it byte by byte: A, R, G, B.
    for (int i = 0; i < image.width() * image.height(); ++i) {
        const QRgb pixel = image.pixel(i % image.width(), i / image.width());
        if (qAlpha(pixel) == 0) {
            continue;
        }
        const auto* bytes = reinterpret_cast<const uchar*>(list[0].bytes.constData()) + i * 4;
        EXPECT_EQ(bytes[0], qAlpha(pixel));
        EXPECT_EQ(bytes[1], qRed(pixel));
        EXPECT_EQ(bytes[2], qGreen(pixel));
        EXPECT_EQ(bytes[3], qBlue(pixel));
        return;
    }
    FAIL() << "the label image is empty";
}

TEST_F(StatusNotifierItemTest, ActivateReportsWhereTheItemSits) {
    QSignalSpy activated(item.get(), &StatusItem::activated);
    for (const QPoint& click : {QPoint(1200, 12), QPoint(0, 0)}) {
        auto activate = QDBusMessage::createMethodCall(notifier->serviceName(),
                                                       QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("Activate"))
                        << click.x() << click.y();
        EXPECT_EQ(TestBus::call(reader, activate).type(), QDBusMessage::ReplyMessage);
    }
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[0][0].toRect().center(), QPoint(1200, 12));
    EXPECT_TRUE(activated[1][0].toRect().isNull()) << "the origin means: place unknown";
}

TEST(StatusItemFallback, WithoutAWatcherTheStripWindowShowsTheLabel) {
    TestBus bus;
    for (const auto& connection :
         {std::optional(bus.connect(QStringLiteral("app"))), std::optional<QDBusConnection>()}) {
        auto item = StatusItemFactory::make(connection);
        auto* strip = qobject_cast<StripStatusItem*>(item.get());
        ASSERT_NE(strip, nullptr);
        QSignalSpy shown(item.get(), &StatusItem::shown);
        item->setContent({QImage(40, 18, QImage::Format_ARGB32), QStringLiteral("LON 09:05"),
                          QStringLiteral("Quorvel, LON 09:05")});
        EXPECT_TRUE(strip->window().isVisible());
        EXPECT_EQ(strip->window().toolTip(), QStringLiteral("Quorvel, LON 09:05"));
        EXPECT_EQ(shown.count(), 1);
    }
}
