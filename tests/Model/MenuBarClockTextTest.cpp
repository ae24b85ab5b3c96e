/*
 * Tests how the menu bar clock text is composed from the pinned cities in a ZoneStore and the time
 * of a Clock, and how it is drawn as an image. The fixture writes a city list into a temporary
 * defaults file, builds a fresh store over it and steers the clock through a settable instant.
 * Each case can therefore control the cities, the display settings and the time. The checks cover
 * formats, separators, the local indicator, styled runs, dropped unknown zones, length bounds,
 * image size and ink colour by appearance.
 */
#include "Model/image/MenuBarClockText.h"

#include "DomainReader.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"

#include <QFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A city as the tests list it: a zone identifier and an optional nickname shown in place of the
// derived label.
struct City {
    QString identifier;
    std::optional<QString> nickname;
};

// Pinned cities in a store over a temporary domain, and a clock whose zone is London.
class MenuBarText : public ::testing::Test {
protected:
    // Writes every city as pinned under a fresh id and sets the seeded flag, then builds a new
    // store over the same file. The previous store is destroyed, so a reference from an earlier
    // call must not be used afterwards.
    ZoneStore& storeWith(const QList<City>& cities) {
        SavedZoneList zones;
        for (const City& city : cities)
            zones.append(SavedZone{QUuid::createUuid(), city.identifier, city.nickname, true});
        m_defaults.set("quorvel.zones", PlistValue::data(SavedZoneCoding::encode(zones)));
        m_defaults.set("quorvel.seeded", PlistValue::boolean(true));
        m_store = std::make_unique<ZoneStore>(m_defaults);
        return *m_store;
    }

    // The clock reads m_now through its lambda, so the instant is set first and refresh then makes
    // the clock show it.
    Clock& clockAt(const QDateTime& instant) {
        m_now = instant;
        m_clock.refresh();
        return m_clock;
    }

    QString text() const {
        // Reads the last store built, so storeWith must run before this.
        return MenuBarClockText::plainText(MenuBarClockText::value(*m_store, m_clock));
    }

    static QDateTime utc(int day, int hour, int minute) {
        return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC);
    }

private:
    QTemporaryDir m_folder;
    // Member order matters here. The folder is built before the defaults file placed in it, and
    // the store, declared later, is destroyed before the defaults file it reads.
    DefaultsFile m_defaults{m_folder.filePath("domain.plist")};
    std::unique_ptr<ZoneStore> m_store;
    QDateTime m_now = utc(5, 9, 5);
    // The current time comes from m_now and the zone is fixed to London, which makes London the
    // local zone that the indicator dot marks.
    Clock m_clock{[this] { return m_now; }, [] { return *TimeZone::named("Europe/London"); },
                  nullptr};
};

const QList<City> kLondonAndNewYork{{"Europe/London", {}}, {"America/New_York", {}}};

TEST_F(MenuBarText, ComposesThePinnedCities) {
    struct Case {
        QList<City> cities;
        MenuBarFormat format;
        MenuBarSeparator separator;
        bool indicator;
        QDateTime now;
        QString expected;
    };
    // At 09:05 UTC London reads 09:05 and New York, five hours behind in winter, 04:05. At 15:05
    // UTC Tokyo is already at 00:05 the next day, so labelDayTime24 adds the weekday. At 01:05 UTC
    // both cities share a date and no day is shown. In 12-hour form 13:07 becomes 1:07p.
    const Case cases[] = {
        {kLondonAndNewYork, MenuBarFormat::labelTime24, MenuBarSeparator::vertical, true,
         utc(5, 9, 5), u"\u25CF LON 09:05 \u2502 NYC 04:05"_qs},
        {{{"Europe/London", {}}, {"Asia/Tokyo", {}}},
         MenuBarFormat::labelDayTime24,
         MenuBarSeparator::vertical,
         true,
         utc(5, 15, 5),
         u"\u25CF LON 15:05 \u2502 TYO Tue 00:05"_qs},
        {{{"Europe/London", {}}, {"Asia/Tokyo", {}}},
         MenuBarFormat::labelDayTime24,
         MenuBarSeparator::dot,
         true,
         utc(6, 1, 5),
         u"\u25CF LON 01:05 \u00B7 TYO 10:05"_qs},
        {kLondonAndNewYork, MenuBarFormat::timeOnly24, MenuBarSeparator::blank, true, utc(5, 9, 5),
         u"\u25CF 09:05  04:05"_qs},
        {kLondonAndNewYork, MenuBarFormat::labelTime12, MenuBarSeparator::dash, false,
         utc(5, 13, 7), "LON 1:07p - NYC 8:07a"},
        {kLondonAndNewYork, MenuBarFormat::labelTime24Seconds, MenuBarSeparator::custom, false,
         utc(5, 9, 5), "LON 09:05:00 / NYC 04:05:00"},
        {{{"Asia/Tokyo", {}}, {"Mars/Base", {}}, {"America/New_York", {}}},
         MenuBarFormat::labelTime24,
         MenuBarSeparator::dash,
         true,
         utc(5, 9, 5),
         "TYO 18:05 - NYC 04:05"},
        {{{"Europe/London", QString("Home")}, {"Europe/London", QString("  ")}, {"GB", {}}},
         MenuBarFormat::labelTime24,
         MenuBarSeparator::dash,
         true,
         utc(5, 9, 5),
         u"\u25CF Home 09:05 - \u25CF LON 09:05 - \u25CF GB 09:05"_qs},
    };
    // Mars/Base is dropped from the text. A blank nickname falls back to the derived label. GB
    // gets the dot because its zone matches London.
    for (const Case& c : cases) {
        ZoneStore& store = storeWith(c.cities);
        store.setFormat(c.format);
        store.setSeparator(c.separator);
        // The custom text is set in every case but only the custom separator uses it; its newline
        // and tab are stripped, leaving " / ".
        store.setCustomSeparator("\n/\t");
        store.setShowsLocalMenuBarIndicator(c.indicator);
        clockAt(c.now);
        EXPECT_EQ(text(), c.expected);
    }
}

TEST_F(MenuBarText, NothingToShow) {
    // Neither an empty list nor a list of only unknown zones yields any text, and the image is
    // then zero wide.
    for (const QList<City>& cities : {QList<City>{}, QList<City>{{"Mars/Base", {}}}}) {
        const ZoneStore& store = storeWith(cities);
        EXPECT_TRUE(MenuBarClockText::value(store, clockAt(utc(5, 9, 5))).isEmpty());
        EXPECT_EQ(MenuBarClockText::image(store, clockAt(utc(5, 9, 5)), false).width(), 0);
    }
}

TEST_F(MenuBarText, OnlyTheVerticalSeparatorAndTheDotAreStyled) {
    ZoneStore& store = storeWith(kLondonAndNewYork);
    const StyledText vertical = MenuBarClockText::value(store, clockAt(utc(5, 9, 5)));
    // With the indicator on and vertical separators the text splits into four runs: the dot, the
    // first city, the separator and the second city.
    ASSERT_EQ(vertical.size(), 4);
    const StyledRun& dot = vertical[0];
    EXPECT_EQ(dot.role, StyledRun::Role::localDot);
    EXPECT_EQ(dot.color, QColor(52, 199, 89));
    EXPECT_EQ(dot.pointSize, 8);
    EXPECT_EQ(dot.baselineOffset, 1);
    EXPECT_EQ(vertical[1].text, " LON 09:05");
    EXPECT_EQ(vertical[1].role, StyledRun::Role::plain);
    const StyledRun& separator = vertical[2];
    EXPECT_EQ(separator.role, StyledRun::Role::verticalSeparator);
    EXPECT_EQ(separator.opacity, 0.45);
    EXPECT_EQ(separator.pointSize, 13);
    EXPECT_EQ(separator.fontWeight, int(QFont::Thin));

    store.setSeparator(MenuBarSeparator::dot);
    const StyledText dotted = MenuBarClockText::value(store, clockAt(utc(5, 9, 5)));
    // The dot separator is plain text, so it merges with both cities into one run after the
    // indicator, with no opacity, colour or size override.
    ASSERT_EQ(dotted.size(), 2);
    EXPECT_EQ(dotted[1].text, u" LON 09:05 \u00B7 NYC 04:05"_qs);
    EXPECT_FALSE(dotted[1].opacity || dotted[1].color || dotted[1].pointSize);
}

struct InkCount {
    int white = 0;
    int black = 0;
    int green = 0;
};

// Opaque-enough pixels by colour family (premultiplied values are un-premultiplied first).
InkCount inkOf(const QImage& image) {
    InkCount ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels below alpha 160 are edges or background and are skipped. Green is tested
            // first so the indicator dot is counted neither as white nor as black.
            if (pixel.alpha() < 160)
                continue;
            if (pixel.green() > pixel.red() + 60 && pixel.green() > pixel.blue() + 60)
                ++ink.green;
            else if (pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200)
                ++ink.white;
            else if (pixel.red() < 60 && pixel.green() < 60 && pixel.blue() < 60)
                ++ink.black;
        }
    }
    return ink;
}

TEST_F(MenuBarText, ImageIsEighteenHighAtAnyScale) {
    const ZoneStore& store = storeWith(kLondonAndNewYork);
    const Clock& clock = clockAt(utc(5, 9, 5));
    const QImage single = MenuBarClockText::image(store, clock, false, 1.0);
    const QImage doubled = MenuBarClockText::image(store, clock, false, 2.0);
    EXPECT_EQ(single.height(), 18);
    // At scale 2 the image has twice the pixels each way and a device pixel ratio of 2, so it
    // keeps an 18-point logical height.
    EXPECT_EQ(doubled.height(), 36);
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    EXPECT_GT(single.width(), 0);
    EXPECT_EQ(doubled.width(), 2 * single.width());
}

// Thousands of pinned cities, or one huge nickname, make no text longer than a panel can show:
// the cities that fit stand whole, an ellipsis says more are pinned.
TEST_F(MenuBarText, ManyPinnedCitiesStopAtTheLengthAPanelCanShow) {
    // The first case repeats a nicknamed Tokyo five thousand times. The second opens with a
    // million-character nickname, which is cut to shownNicknameLimit characters plus an ellipsis.
    const struct {
        const char* what;
        QList<City> cities;
        QString start;
    } cases[] = {
        {"five thousand cities", QList<City>(5'000, City{"Asia/Tokyo", QStringLiteral("Tokyo")}),
         u"Tokyo 18:05 \u2502 Tokyo 18:05 \u2502 "_qs},
        {"a huge nickname first",
         QList<City>{{"Asia/Tokyo", QString(1'000'000, u'x')}, {"Europe/London", {}}},
         QString(SavedZone::shownNicknameLimit, u'x') + QChar(0x2026) + QStringLiteral(" 18:05")},
    };
    for (const auto& c : cases) {
        const ZoneStore& store = storeWith(c.cities);
        clockAt(utc(5, 9, 5));
        const QString shown = text();
        EXPECT_TRUE(shown.startsWith(c.start)) << c.what << ": " << shown.left(80).toStdString();
        // The city that passes the bound stands whole.
        EXPECT_LE(shown.size(), MenuBarClockText::maxLength + SavedZone::shownNicknameLimit + 40)
            << c.what;
        const QImage image = MenuBarClockText::image(store, clockAt(utc(5, 9, 5)), false);
        // Unbounded, the huge nickname alone would be millions of pixels wide.
        EXPECT_LT(image.width(), 100'000) << c.what;
    }
    storeWith(QList<City>(5'000, City{"Asia/Tokyo", QStringLiteral("Tokyo")}));
    // Over five thousand cities the text ends with a whole city followed by one ellipsis for the
    // cities left out.
    EXPECT_TRUE(text().endsWith(QStringLiteral("18:05 \u2026")));
}

TEST_F(MenuBarText, ImageWidthStaysAsTheTimeChanges) {
    const ZoneStore& store = storeWith(kLondonAndNewYork);
    // The width taken at 11:11 must match the width at the other times, so the image width does
    // not depend on which digits are shown.
    const int width = MenuBarClockText::image(store, clockAt(utc(5, 11, 11)), false).width();
    for (const QDateTime& now : {utc(5, 9, 5), utc(5, 20, 48), utc(6, 0, 0)})
        EXPECT_EQ(MenuBarClockText::image(store, clockAt(now), false).width(), width);
}

TEST_F(MenuBarText, ImageInkFollowsTheAppearance) {
    const ZoneStore& store = storeWith(kLondonAndNewYork);
    const Clock& clock = clockAt(utc(5, 9, 5));
    // True draws for a dark appearance in white ink and false for light in black ink; the green
    // indicator appears in both.
    const InkCount dark = inkOf(MenuBarClockText::image(store, clock, true));
    const InkCount light = inkOf(MenuBarClockText::image(store, clock, false));
    EXPECT_GT(dark.white, 20);
    EXPECT_EQ(dark.black, 0);
    EXPECT_GT(light.black, 20);
    EXPECT_EQ(light.white, 0);
    EXPECT_GT(dark.green, 0);
    EXPECT_GT(light.green, 0);
}

} // namespace
