/*
 * Tests the status item as a panel host sees it, over a private bus on which a test watcher owns
 * the watcher name on the "panel" connection and the item runs on the "app" connection. The
 * fixture pins two cities and waits until the item has registered with that watcher. Each test
 * then reads properties with Get or GetAll, or calls the item's click methods and the menu's
 * methods, and checks the decoded replies or the host's Qt signals. The helpers in the unnamed
 * namespace decode and measure the icon pixmaps that arrive as raw D-Bus arguments.
 */
#include "App/DBusMenuEvent.h"
#include "App/DBusMenuItemProperties.h"
#include "App/DBusMenuLayoutItem.h"
#include "App/StatusIcon.h"
#include "App/StatusNotifierPixmap.h"
#include "App/StatusNotifierToolTip.h"
#include "BusSignalRecorder.h"
#include "StatusItemFixture.h"
#include "TestDesktopSettings.h"
#include "TestStatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QMenu>
#include <QSignalSpy>
#include <map>
#include <string>

namespace {
// Every item property read and every click method goes to this interface; the menu calls go to
// menuInterface at menuPath, which is also the path the item's Menu property has to name.
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString menuPath = QStringLiteral("/MenuBar");

// A property of type a(iiay) reaches the client as an undecoded QDBusArgument inside the variant,
// so streaming it into the list is what decodes it.
QList<StatusNotifierPixmap> pixmapsOf(const QVariant& value) {
    QList<StatusNotifierPixmap> list;
    value.value<QDBusArgument>() >> list;
    return list;
}

// The mean lightness of the drawn pixels of an icon sent over the bus (ARGB, network order).
double drawnLightness(const StatusNotifierPixmap& pixmap) {
    // Each pixel takes four bytes, alpha first, so a 16×16 icon has 1024 bytes and 256 pixels;
    // only fully opaque pixels are counted, so antialiased edges do not pull the mean toward the
    // background.
    const auto* bytes = reinterpret_cast<const uchar*>(pixmap.bytes.constData());
    double sum = 0;
    int drawn = 0;
    // The i + 3 bound stops the loop before a trailing partial pixel, so it never reads past the
    // end of the data.
    for (qsizetype i = 0; i + 3 < pixmap.bytes.size(); i += 4) {
        if (bytes[i] == 255) {
            sum += QColor(bytes[i + 1], bytes[i + 2], bytes[i + 3]).lightnessF();
            ++drawn;
        }
    }
    // With no fully opaque pixel the result is -1, which avoids dividing by zero.
    return drawn ? sum / drawn : -1;
}
} // namespace

// The item on a panel that speaks StatusNotifierItem: a private bus with a watcher, and reads
// the way hosts read: property by property over the bus.
class StatusNotifierItemTest : public StatusItemFixture {
protected:
    // The metatypes are registered before any menu reply is demarshalled. The two pinned cities
    // produce the LON and NYC parts of the expected label. Waiting for the watcher's list means
    // every test begins with the item already registered.
    void SetUp() override {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<QList<DBusMenuEvent>>();
        model.pin(QStringLiteral("Europe/London"));
        model.pin(QStringLiteral("America/New_York"));
        makeHost(bus.connect(QStringLiteral("app")));
        ASSERT_NE(notifier(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !watcher.registeredItems.isEmpty(); }));
    }

    // As a member it is built before SetUp runs, so the watcher name is already owned when the
    // host starts and registers.
    TestStatusNotifierWatcher watcher{bus.connect(QStringLiteral("panel"))};
};

// The label guide is the label with each digit set to 0, so its width stays the same as the time
// changes.
TEST_F(StatusNotifierItemTest, DescribesItselfWithTheTimesInLabelTitleAndToolTip) {
    EXPECT_EQ(watcher.registeredItems, QStringList{notifier()->serviceName()});
    EXPECT_TRUE(
        notifier()->serviceName().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    // One row per property; streaming p.property names the failing row.
    const struct {
        const char* property;
        QVariant expected;
    } properties[] = {
        {"Id", QStringLiteral("dev.tessom.quorvel")},
        {"Status", QStringLiteral("Active")},
        {"Category", QStringLiteral("ApplicationStatus")},
        {"ItemIsMenu", false},
        {"IconName", QStringLiteral("dev.tessom.quorvel-symbolic")},
        {"IconThemePath", QStringLiteral("/opt/icons")},
        {"Title", QStringLiteral("Quorvel, Local LON 09:05 │ NYC 04:05")},
        {"XAyatanaLabel", QStringLiteral("● LON 09:05 │ NYC 04:05")},
        {"XAyatanaLabelGuide", QStringLiteral("● LON 00:00 │ NYC 00:00")},
    };
    for (const auto& p : properties) {
        EXPECT_EQ(itemProperty(QString::fromLatin1(p.property)), p.expected) << p.property;
    }
    // Menu is an object path, so the test compares its path string rather than the variant.
    EXPECT_EQ(itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), menuPath);

    StatusNotifierToolTip toolTip;
    // ToolTip is a (sa(iiay)ss) struct that arrives as a QDBusArgument and is decoded by
    // StatusNotifierToolTip's streaming operator.
    itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>() >> toolTip;
    EXPECT_EQ(toolTip.title, QStringLiteral("Quorvel, Local LON 09:05 │ NYC 04:05"));
    EXPECT_EQ(toolTip.iconName, QStringLiteral("dev.tessom.quorvel-symbolic"));
}

// Hosts read properties one by one or all at once while they set the item up; GNOME's lost an
// item it read a missing value for ("Argument two may not be null"). Every property of the
// interface and of the extensions hosts read answers, with the right type, as soon as the item is
// registered.
TEST_F(StatusNotifierItemTest, EveryPropertyAHostReadsHasAValueFromTheStart) {
    // Each property with its D-Bus type.
    const std::map<std::string, std::string> signatures{
        {"Category", "s"},
        {"Id", "s"},
        {"Title", "s"},
        {"Status", "s"},
        {"WindowId", "i"},
        {"IconThemePath", "s"},
        {"Menu", "o"},
        {"ItemIsMenu", "b"},
        {"IconName", "s"},
        {"IconPixmap", "a(iiay)"},
        {"OverlayIconName", "s"},
        {"OverlayIconPixmap", "a(iiay)"},
        {"AttentionIconName", "s"},
        {"AttentionIconPixmap", "a(iiay)"},
        {"AttentionMovieName", "s"},
        {"ToolTip", "(sa(iiay)ss)"},
        {"IconAccessibleDesc", "s"},
        {"AttentionAccessibleDesc", "s"},
        {"XAyatanaLabel", "s"},
        {"XAyatanaLabelGuide", "s"},
    };
    // GetAll is read once to check presence, and each property is then fetched with Get to check
    // that it answers on its own and to check its type.
    const QDBusMessage reply =
        callItem(QStringLiteral("org.freedesktop.DBus.Properties"), StatusNotifierItem::objectPath,
                 QStringLiteral("GetAll"), {itemInterface});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap values = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    for (const auto& [property, expected] : signatures) {
        const QString name = QString::fromStdString(property);
        const QDBusMessage get =
            callItem(QStringLiteral("org.freedesktop.DBus.Properties"),
                     StatusNotifierItem::objectPath, QStringLiteral("Get"), {itemInterface, name});
        ASSERT_EQ(get.type(), QDBusMessage::ReplyMessage)
            << property << ": " << get.errorMessage().toStdString();
        EXPECT_TRUE(values.contains(name)) << property << " missing from GetAll";
        const QVariant value = get.arguments().value(0).value<QDBusVariant>().variant();
        // Compound values such as a(iiay) stay as a QDBusArgument, so their signature comes from
        // the argument itself; basic values map from their meta type, for example a bool gives "b"
        // and an int gives "i".
        const QString signature =
            value.userType() == qMetaTypeId<QDBusArgument>()
                ? value.value<QDBusArgument>().currentSignature()
                : QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
        EXPECT_EQ(signature.toStdString(), expected) << property;
    }
}

// One minute later both cities read 09:06 and 04:06. The wait is for exactly three signals because
// NewIcon must not be among them.
TEST_F(StatusNotifierItemTest, LabelTitleAndToolTipFollowATickButTheIconDoesNot) {
    BusSignalRecorder recorder(reader, itemInterface,
                               {QStringLiteral("NewTitle"), QStringLiteral("NewToolTip"),
                                QStringLiteral("NewIcon"), QStringLiteral("XAyatanaNewLabel")});
    model.time = model.time.addSecs(60);
    model.clock.refresh();
    ASSERT_TRUE(waitUntil([&] { return recorder.received.size() == 3; }));

    const auto labels = recorder.named(QStringLiteral("XAyatanaNewLabel"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].arguments(), (QVariantList{QStringLiteral("● LON 09:06 │ NYC 04:06"),
                                                   QStringLiteral("● LON 00:00 │ NYC 00:00")}));
    EXPECT_EQ(recorder.named(QStringLiteral("NewTitle")).size(), 1);
    EXPECT_EQ(recorder.named(QStringLiteral("NewToolTip")).size(), 1);
    // A NewIcon arriving in place of one of the others would leave a count mismatch here or above.
    EXPECT_TRUE(recorder.named(QStringLiteral("NewIcon")).isEmpty()) << "the glyph has no time";
    EXPECT_EQ(itemProperty(QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("● LON 09:06 │ NYC 04:06"));
}

// Each pixmap is square with width × height × 4 bytes, for example 64 × 64 × 4 = 16384, and the
// sizes come in ascending order.
TEST_F(StatusNotifierItemTest, IconPixmapIsTheSquareGlyphInEverySizeInNetworkByteOrder) {
    const auto pixmaps = pixmapsOf(itemProperty(QStringLiteral("IconPixmap")));
    QList<int> sizes;
    for (const StatusNotifierPixmap& pixmap : pixmaps) {
        EXPECT_EQ(pixmap.width, pixmap.height) << "square at " << pixmap.width;
        EXPECT_EQ(pixmap.bytes.size(), qsizetype(pixmap.width) * pixmap.height * 4);
        sizes << pixmap.width;
    }
    EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));

    // A drawn pixel, byte by byte: A, R, G, B.
    const QImage image = host->content().icons.last().convertToFormat(QImage::Format_ARGB32);
    const auto* bytes = reinterpret_cast<const uchar*>(pixmaps.last().bytes.constData());
    const QPoint centreOfEquator(image.width() / 2, image.height() / 2);
    const QRgb pixel = image.pixel(centreOfEquator);
    ASSERT_GT(qAlpha(pixel), 0) << "the globe's equator crosses the middle";
    const int at = (centreOfEquator.y() * image.width() + centreOfEquator.x()) * 4;
    EXPECT_EQ((QList<int>{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]}),
              (QList<int>{qAlpha(pixel), qRed(pixel), qGreen(pixel), qBlue(pixel)}));
}

// Both Activate and SecondaryActivate emit activated with a 1×1 anchor at the click. A click at
// (0, 0) gives an empty anchor and leaves itemPlace at the last known place, (800, 20).
TEST_F(StatusNotifierItemTest, ClicksToggleTheWindowAndTheContextMenuOpensAtThePointer) {
    QSignalSpy activated(host.get(), &StatusItemHost::activated);
    const struct {
        const char* method;
        QPoint click;
        QRect anchor;
    } clicks[] = {
        {"Activate", QPoint(1200, 12), QRect(1200, 12, 1, 1)},
        {"SecondaryActivate", QPoint(800, 20), QRect(800, 20, 1, 1)},
        {"Activate", QPoint(0, 0), QRect()}, // the origin: the host does not say where
    };
    for (const auto& c : clicks) {
        const QDBusMessage reply =
            callItem(itemInterface, StatusNotifierItem::objectPath, QString::fromLatin1(c.method),
                     {c.click.x(), c.click.y()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
    }
    // All three calls reach the host, including the one without a position.
    ASSERT_EQ(activated.count(), std::size(clicks));
    for (int i = 0; i < activated.count(); ++i) {
        EXPECT_EQ(activated[i][0].toRect(), clicks[i].anchor) << clicks[i].method;
    }
    // "Show Cities" from the menu opens the list where the item was last seen.
    EXPECT_EQ(host->itemPlace(), QRect(800, 20, 1, 1)) << "a click without a place keeps it";

    // ContextMenu moves the item's place to the pointer at (300, 20) and pops up the menu there.
    // The separator action has empty text.
    callItem(itemInterface, StatusNotifierItem::objectPath, QStringLiteral("ContextMenu"),
             {300, 20});
    ASSERT_NE(host->popupMenu(), nullptr);
    EXPECT_TRUE(host->popupMenu()->isVisible());
    EXPECT_EQ(host->itemPlace(), QRect(300, 20, 1, 1));
    QStringList texts;
    for (const QAction* action : host->popupMenu()->actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Show Cities"), QStringLiteral("Settings…"),
                                  QString(), QStringLiteral("Quit Quorvel")}));
    host->popupMenu()->actions().constLast()->trigger();
    host->popupMenu()->hide();
}

// The exported menu reports version 3 and status "normal". GetLayout from id 0 with depth -1 and
// no property filter returns the whole tree at revision 1.
TEST_F(StatusNotifierItemTest, ExportsAMenuOfTheAppsActions) {
    EXPECT_EQ(itemProperty(QStringLiteral("Version"), menuInterface, menuPath).toUInt(), 3u);
    EXPECT_EQ(itemProperty(QStringLiteral("Status"), menuInterface, menuPath).toString(),
              QStringLiteral("normal"));

    const QDBusMessage reply =
        callItem(menuInterface, menuPath, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toUInt(), 1u);
    DBusMenuLayoutItem root;
    reply.arguments().value(1).value<QDBusArgument>() >> root;
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")).toString(),
              QStringLiteral("submenu"));
    QStringList entries;
    for (const DBusMenuLayoutItem& child : root.children) {
        // Each entry is "id type label": ordinary items have an empty type, hence two spaces, and
        // the separator has an empty label, hence the trailing space.
        entries << QStringLiteral("%1 %2 %3")
                       .arg(child.id)
                       .arg(child.properties.value(QStringLiteral("type")).toString(),
                            child.properties.value(QStringLiteral("label")).toString());
    }
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("1  Show Cities"), QStringLiteral("2  Settings…"),
                           QStringLiteral("3 separator "), QStringLiteral("4  Quit Quorvel")}));

    // Id 99 is not in the menu, so the reply keeps only ids 2 and 4, in that order, and found[1]
    // is Quit.
    const QDBusMessage properties =
        callItem(menuInterface, menuPath, QStringLiteral("GetGroupProperties"),
                 {QVariant::fromValue(QList<int>{2, 4, 99}), QStringList{QStringLiteral("label")}});
    QList<DBusMenuItemProperties> found;
    properties.arguments().value(0).value<QDBusArgument>() >> found;
    ASSERT_EQ(found.size(), 2) << "an unknown id is left out";
    EXPECT_EQ(found[1].properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("Quit Quorvel")}}));
}

// Hovering, or clicking the separator, is accepted but chooses nothing. Id 42 is refused both by
// Event and by GetLayout. Only Settings and the two grouped clicks emit commandChosen, which gives
// three commands in call order.
TEST_F(StatusNotifierItemTest, MenuEventsChooseTheirCommandAndUnknownIdsAreRefused) {
    QSignalSpy chosen(host.get(), &StatusItemHost::commandChosen);
    // Each event's data is a variant wrapping an empty string; 0u is the timestamp argument.
    const QVariant noData = QVariant::fromValue(QDBusVariant(QString()));
    const struct {
        const char* name;
        QString method;
        QVariantList arguments;
        bool refused;
    } calls[] = {
        {"click on Settings…",
         QStringLiteral("Event"),
         {2, QStringLiteral("clicked"), noData, 0u},
         false},
        {"hover on Quit",
         QStringLiteral("Event"),
         {4, QStringLiteral("hovered"), noData, 0u},
         false},
        {"click on the separator",
         QStringLiteral("Event"),
         {3, QStringLiteral("clicked"), noData, 0u},
         false},
        {"click on no entry",
         QStringLiteral("Event"),
         {42, QStringLiteral("clicked"), noData, 0u},
         true},
        {"layout under no entry", QStringLiteral("GetLayout"), {42, -1, QStringList()}, true},
        {"grouped clicks on Show Cities and Quit",
         QStringLiteral("EventGroup"),
         {QVariant::fromValue(
             QList<DBusMenuEvent>{{1, QStringLiteral("clicked"), QDBusVariant(0), 0},
                                  {4, QStringLiteral("clicked"), QDBusVariant(0), 0}})},
         false},
    };
    for (const auto& c : calls) {
        const QDBusMessage reply = callItem(menuInterface, menuPath, c.method, c.arguments);
        EXPECT_EQ(reply.type() == QDBusMessage::ErrorMessage, c.refused)
            << c.name << ": " << reply.errorMessage().toStdString();
    }
    QList<StatusMenuCommand> commands;
    for (const auto& arguments : chosen) {
        commands << arguments[0].value<StatusMenuCommand>();
    }
    EXPECT_EQ(commands,
              (QList<StatusMenuCommand>{StatusMenuCommand::openSettings,
                                        StatusMenuCommand::showCities, StatusMenuCommand::quit}));
}

// Each scheme gets a fresh host whose label reads test desktop settings. The glyph counts as light
// when the mean lightness of its opaque pixels is above 0.5, checked at every pixmap size.
TEST_F(StatusNotifierItemTest, TheGlyphIsLightOnADarkDesktopAndDarkOnALightOne) {
    using Scheme = DesktopSettings::ColorScheme;
    const struct {
        Scheme desktopScheme;
        bool light;
    } schemes[] = {{Scheme::dark, true}, {Scheme::light, false}};
    for (const auto& s : schemes) {
        TestDesktopSettings scheme;
        scheme.setColorScheme(s.desktopScheme);
        MenuBarLabel schemeLabel(model.store, model.clock, scheme);
        // The previous host is released before the new one connects, so notifier() is awaited with
        // only this scheme's item on the bus.
        host.reset();
        host = std::make_unique<StatusItemHost>(bus.connect(QStringLiteral("app")), tray, QString(),
                                                [&] { return schemeLabel.content(); });
        host->start();
        ASSERT_TRUE(waitUntil([&] { return notifier() != nullptr; }));
        for (const StatusNotifierPixmap& pixmap :
             pixmapsOf(itemProperty(QStringLiteral("IconPixmap")))) {
            const double lightness = drawnLightness(pixmap);
            EXPECT_EQ(lightness > 0.5, s.light)
                << "light " << s.light << " at " << pixmap.width << ": " << lightness;
        }
        // The host's content lambda holds schemeLabel by reference, and schemeLabel dies at the
        // end of the iteration, so the host must go first.
        host.reset();
    }
}
