/*
 * Builds the status item's content from the zone store, the clock and the desktop scheme: a text
 * line and an image of it, or a tinted globe when the text is empty. It forwards every store,
 * clock and scheme signal as one payload-free contentChanged, so listeners rebuild by calling
 * content() again. It also passes a launch's --settings argument on as settingsRequested.
 */
#include "MenuBarLabel.h"

#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Model/image/MenuBarClockText.h"
#include "Platform/DesktopSettings.h"
#include "StatusIcon.h"
#include "support/theme/SymbolIcon.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The windows' "globe.americas" symbol at the label's height, in the panel's text colour.
QImage globe(bool dark, qreal pixelRatio) {
    constexpr int points = 18;
    return SymbolIcon::pixmap(QStringLiteral("globe.americas"), points,
                              dark ? Qt::white : Qt::black, pixelRatio)
        .toImage();
}

} // namespace

MenuBarLabel::MenuBarLabel(const ZoneStore& store, const Clock& clock,
                           const DesktopSettings& desktop, QObject* parent)
    : QObject(parent), m_store(store), m_clock(clock), m_desktop(desktop) {
    // Every listed store signal maps to the same contentChanged, so listeners cannot tell which
    // setting moved.
    for (auto storeSignal :
         {&ZoneStore::storedZonesChanged, &ZoneStore::formatChanged, &ZoneStore::separatorChanged,
          &ZoneStore::customSeparatorChanged, &ZoneStore::showsLocalMenuBarIndicatorChanged}) {
        connect(&store, storeSignal, this, &MenuBarLabel::contentChanged);
    }
    connect(&clock, &Clock::nowChanged, this, &MenuBarLabel::contentChanged);
    connect(&clock, &Clock::localTimeZoneChanged, this, &MenuBarLabel::contentChanged);
    connect(&desktop, &DesktopSettings::colorSchemeChanged, this, &MenuBarLabel::contentChanged);
}

StatusItemContent MenuBarLabel::content() const {
    // The plain text decides the case: empty text means no pinned city can be shown, and the globe
    // replaces the clock image.
    const QString text = MenuBarClockText::plainText(MenuBarClockText::value(m_store, m_clock));
    const bool dark = m_desktop.isDark();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the image is drawn at a ratio of 1.
    const qreal pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    const QImage labelImage = text.isEmpty()
                                  ? globe(dark, pixelRatio)
                                  : MenuBarClockText::image(m_store, m_clock, dark, pixelRatio);
    return {StatusIcon::images(dark), labelImage, text, accessibleText(text), dark};
}

QString MenuBarLabel::accessibleText(const QString& menuBarText) {
    if (menuBarText.isEmpty()) {
        return QStringLiteral("Quorvel");
    }
    // Each "● " becomes "Local ": "● 09:41 Paris" reads as "Quorvel, Local 09:41 Paris".
    return QStringLiteral("Quorvel, ") +
           QString(menuBarText).replace(QStringLiteral("\u25CF "), QStringLiteral("Local "));
}

bool MenuBarLabel::asksForSettings(const QStringList& launchArguments) {
    // Only the exact argument counts; "--settings=general" does not.
    return launchArguments.contains(QStringLiteral("--settings"));
}

void MenuBarLabel::appeared(const QStringList& launchArguments) {
    // It only emits; whatever is connected to settingsRequested opens the window.
    if (asksForSettings(launchArguments)) {
        emit settingsRequested();
    }
}
