/*
 * Tests how TimeZone finds zones in the tz database, what it reports for an instant, how it lists
 * the database and how current() settles on the computer's zone. current() is tried against TZ, a
 * folder standing in for /etc with its localtime link or copy and timezone file, and UTC as the
 * last resort. Fixtures build these folders and, through TZDIR, small databases of their own. The
 * cases check both the name chosen and the TZif bytes kept, since a copy or a rule may match no
 * zone.
 */
#include "Platform/TimeZone.h"

#include "CapturedErrors.h"
#include "ScopedEnv.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Parses ISO text with milliseconds; a trailing Z makes the result UTC, and bad text gives an
// invalid QDateTime, which the loop at 226 asserts against.
QDateTime utc(const char* text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Reads the system's file for a zone, giving an empty array when it cannot be opened, so a
// comparison with a missing zone fails instead of passing.
QByteArray zoneFileBytes(const QString& name) {
    QFile file("/usr/share/zoneinfo/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Links such as Asia/Calcutta and top-level files such as UTC count as zones; paths, dot segments,
// area folders, index and rule files, UTC+01:00 and wrong letter case do not.
TEST(TimeZoneNamed, AcceptsExactlyTheDatabaseZones) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"Asia/Tokyo", true},
        {"Asia/Calcutta", true},
        {"Etc/UTC", true},
        {"UTC", true},
        {"GMT", true},
        {"America/Argentina/Salta", true},
        {"Mars/Base", false},
        {"", false},
        {"../etc/passwd", false},
        {"UTC+01:00", false},
        {"/etc/localtime", false},
        {"Asia", false},
        {"localtime", false},
        {"zone.tab", false},
        {"Asia/../Asia/Tokyo", false},
        {"asia/tokyo", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(name);
        const std::optional<TimeZone> zone = TimeZone::named(name);
        EXPECT_EQ(zone.has_value(), valid);
        if (zone) {
            // The identifier stays the name asked for; a link is not replaced by its target.
            EXPECT_EQ(zone->identifier(), name);
        }
    }
}

// A link and its target carry the same bytes, yet the two TimeZones are unequal, so equality takes
// in more than the data.
TEST(TimeZoneNamed, DataIsTheTzifFileAndLinksShareIt) {
    const TimeZone calcutta = *TimeZone::named("Asia/Calcutta");
    const TimeZone kolkata = *TimeZone::named("Asia/Kolkata");
    EXPECT_TRUE(calcutta.data().startsWith("TZif"));
    EXPECT_EQ(calcutta.data(), kolkata.data());
    EXPECT_EQ(kolkata.data(), zoneFileBytes("Asia/Kolkata"));
    EXPECT_NE(kolkata.data(), TimeZone::named("Asia/Tokyo")->data());
    EXPECT_FALSE(calcutta == kolkata);
}

// offset is seconds east of UTC; fields are the expected local date and time.
struct InstantCase {
    const char* zone;
    const char* instant;
    int offset;
    const char* abbreviation;
    CalendarFields fields;
};

// Each pair sits on a change of offset: New York's 06:59:59.250Z is 01:59:59.250 EST (-18000) and
// one second later is 03:00 EDT, skipping 2 a.m.; Berlin's 00:59:59Z is 02:59:59 CEST and 01:00Z
// is 02:00 CET, repeating the hour. Weekdays count Sunday as 1, so Sunday 8 March 2026 is 1 and
// Friday 1 January 2027 is 6.
TEST(TimeZoneAtInstant, OffsetAbbreviationAndFields) {
    const std::vector<InstantCase> cases{
        {"America/New_York",
         "2026-03-08T06:59:59.250Z",
         -18000,
         "EST",
         {2026, 3, 8, 1, 59, 59, 250'000'000, 1}},
        {"America/New_York", "2026-03-08T07:00:00Z", -14400, "EDT", {2026, 3, 8, 3, 0, 0, 0, 1}},
        {"Europe/Berlin", "2026-10-25T00:59:59Z", 7200, "CEST", {2026, 10, 25, 2, 59, 59, 0, 1}},
        {"Europe/Berlin", "2026-10-25T01:00:00Z", 3600, "CET", {2026, 10, 25, 2, 0, 0, 0, 1}},
        {"Asia/Kolkata", "2026-12-16T12:00:00Z", 19800, "IST", {2026, 12, 16, 17, 30, 0, 0, 4}},
        {"Asia/Tokyo", "2026-12-31T15:00:00Z", 32400, "JST", {2027, 1, 1, 0, 0, 0, 0, 6}},
        {"Pacific/Kiritimati", "2024-02-28T10:00:00Z", 50400, "+14", {2024, 2, 29, 0, 0, 0, 0, 5}},
        {"Etc/UTC",
         "1969-12-31T23:59:59.500Z",
         0,
         "UTC",
         {1969, 12, 31, 23, 59, 59, 500'000'000, 4}},
        {"America/Los_Angeles",
         "2000-03-01T07:59:59Z",
         -28800,
         "PST",
         {2000, 2, 29, 23, 59, 59, 0, 3}},
    };
    for (const InstantCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " at " + c.instant);
        const TimeZone zone = *TimeZone::named(c.zone);
        const QDateTime instant = utc(c.instant);
        ASSERT_TRUE(instant.isValid());
        EXPECT_EQ(zone.secondsFromGMT(instant), c.offset);
        EXPECT_EQ(zone.abbreviation(instant), c.abbreviation);
        // Milliseconds come back as nanoseconds, e.g. .250 becomes 250'000'000.
        const CalendarFields f = zone.fields(instant);
        const CalendarFields& e = c.fields;
        EXPECT_EQ(
            std::tie(f.year, f.month, f.day, f.hour, f.minute, f.second, f.nanosecond, f.weekday),
            std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second, e.nanosecond, e.weekday));
    }
}

// The list holds links as well as zones, leaves out the posix subtree and index files, and every
// listed name passes named().
TEST(TimeZoneKnownIdentifiers, SortedZonesAndLinksOfTheDatabase) {
    const QStringList& names = TimeZone::knownIdentifiers();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* name : {"Asia/Tokyo", "Asia/Calcutta", "Europe/Paris", "UTC", "Etc/UTC"})
        EXPECT_TRUE(names.contains(name)) << name;
    for (const char* name :
         {"UTC+01:00", "localtime", "posixrules", "zone.tab", "posix/Asia/Tokyo"})
        EXPECT_FALSE(names.contains(name)) << name;
    for (const QString& name : names)
        EXPECT_TRUE(TimeZone::named(name)) << name.toStdString();
}

// TZDIR points at a folder without an index, so the list comes from the files themselves: README
// is not TZif and is left out, and named() looks only in this folder, so Europe/Paris is unknown.
TEST(TimeZoneKnownIdentifiers, WithoutAnIndexTheTzifFilesAreListed) {
    TemporaryFolder database;
    ASSERT_EQ(::mkdir(database.file("Asia").c_str(), 0755), 0);
    QFile::copy("/usr/share/zoneinfo/Asia/Tokyo",
                QString::fromStdString(database.file("Asia/Tokyo")));
    // The UTC file sits at the top level, giving the plain name UTC.
    QFile::copy("/usr/share/zoneinfo/Etc/UTC", QString::fromStdString(database.file("UTC")));
    QFile notes(QString::fromStdString(database.file("README")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a zone");
    notes.close();
    ScopedEnv tzdir("TZDIR", database.path());
    EXPECT_EQ(TimeZone::knownIdentifiers(), QStringList({"Asia/Tokyo", "UTC"}));
    EXPECT_FALSE(TimeZone::named("README"));
    EXPECT_FALSE(TimeZone::named("Europe/Paris"));
}

// The folder stands in for /etc, and TZ is unset for every test so the computer's own setting
// cannot sway the result.
class SystemZone : public ::testing::Test {
protected:
    QString config() const { return QString::fromStdString(m_config.path()); }
    // The old link goes first because symlink fails on a path that exists.
    void linkLocaltime(const std::string& target) {
        ::unlink(m_config.file("localtime").c_str());
        ASSERT_EQ(::symlink(target.c_str(), m_config.file("localtime").c_str()), 0);
    }
    void writeTimezoneFile(const QByteArray& text) {
        QFile file(QString::fromStdString(m_config.file("timezone")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    TemporaryFolder m_config;
    ScopedEnv m_noTz{"TZ", std::nullopt};
};

// A leading colon is dropped, a path inside the system zoneinfo folder gives the name under it, an
// empty TZ gives UTC, and a name no zone has falls through to the localtime link.
TEST_F(SystemZone, TzNamesTheZone) {
    linkLocaltime("/usr/share/zoneinfo/Europe/Paris");
    const std::vector<std::pair<const char*, const char*>> cases{
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"Asia/Calcutta", "Asia/Calcutta"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {":/usr/share/zoneinfo/Asia/Kolkata", "Asia/Kolkata"},
        {"", "UTC"},
        {"Mars/Base", "Europe/Paris"},
    };
    for (const auto& [tz, expected] : cases) {
        SCOPED_TRACE(tz);
        ScopedEnv environment("TZ", tz);
        const TimeZone zone = TimeZone::current(config());
        EXPECT_EQ(zone.identifier(), expected);
        EXPECT_EQ(zone.data(), zoneFileBytes(expected));
    }
}

// With neither file the zone is UTC; a plain copy is named from the timezone file; a link then
// takes over.
TEST_F(SystemZone, LocaltimeLinkThenTimezoneFileThenUtc) {
    EXPECT_EQ(TimeZone::current(config()).identifier(), "UTC");

    writeTimezoneFile("Asia/Tokyo\n");
    QFile::copy("/usr/share/zoneinfo/Asia/Tokyo",
                QString::fromStdString(m_config.file("localtime")));
    TimeZone zone = TimeZone::current(config());
    EXPECT_EQ(zone.identifier(), "Asia/Tokyo");
    EXPECT_EQ(zone.data(), zoneFileBytes("Asia/Tokyo"));

    // Relative, as /etc/localtime usually is, from wherever the test's folder lies.
    std::string toRoot;
    // One ../ per folder of the real path reaches the root: for /tmp/x the loop runs twice, giving
    // ../../.
    for (auto folder = std::filesystem::canonical(m_config.path()); folder != folder.root_path();
         folder = folder.parent_path()) {
        toRoot += "../";
    }
    linkLocaltime(toRoot + "usr/share/zoneinfo/Europe/Paris");
    zone = TimeZone::current(config());
    EXPECT_EQ(zone.identifier(), "Europe/Paris");
    EXPECT_EQ(zone.secondsFromGMT(utc("2026-07-01T00:00:00Z")), 7200);
    EXPECT_EQ(zone.data(), zoneFileBytes("Europe/Paris"));

    // A link to a link name keeps that name rather than its target Asia/Kolkata.
    linkLocaltime("/usr/share/zoneinfo/Asia/Calcutta");
    EXPECT_EQ(TimeZone::current(config()).identifier(), "Asia/Calcutta");
}

// The timezone file's text must be a database name; a path outside is refused and UTC is used.
TEST_F(SystemZone, UnknownTimezoneFileNameFallsBackToUtc) {
    writeTimezoneFile("../../etc/passwd\n");
    EXPECT_EQ(TimeZone::current(config()).identifier(), "UTC");
}

// A tz database of a few zones: Asia/Tokyo with the link Japan, Europe/Paris with an equal copy
// Europe/Monaco, Asia/Kathmandu and Etc/GMT-9; /etc stands in a folder of its own.
class LocalZoneByContent : public SystemZone {
protected:
    // Each zone is copied, not linked, so only Japan is a link and Monaco's bytes equal Paris's.
    void SetUp() override {
        for (const char* area : {"Asia", "Etc", "Europe"})
            ASSERT_EQ(::mkdir(m_database.file(area).c_str(), 0755), 0);
        for (const char* zone :
             {"Asia/Kathmandu", "Asia/Tokyo", "Etc/GMT-9", "Europe/Paris", "UTC"})
            copyZone(zone, m_database.file(zone));
        // With two zones of equal bytes, content alone cannot choose; the timezone file must.
        copyZone("Europe/Paris", m_database.file("Europe/Monaco"));
        // Relative, like links inside a real database.
        ASSERT_EQ(::symlink("Asia/Tokyo", m_database.file("Japan").c_str()), 0);
    }
    static void copyZone(const QString& zone, const std::string& to) {
        ::unlink(to.c_str());
        ASSERT_TRUE(QFile::copy("/usr/share/zoneinfo/" + zone, QString::fromStdString(to)));
    }

    TemporaryFolder m_database;
    ScopedEnv m_tzdir{"TZDIR", m_database.path()};
};

// A localtime copy is named by the database zone with the same bytes, ahead of a stale timezone
// file; the timezone file decides only among equal zones or when no zone matches.
TEST_F(LocalZoneByContent, APlainCopyIsNamedByTheZoneWithTheSameBytes) {
    const std::string localtime = m_config.file("localtime");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* timezoneFile;
        const char* expected;
    } cases[] = {
        {"a stale /etc/timezone", [&] { copyZone("Asia/Tokyo", localtime); }, "Europe/Paris\n",
         "Asia/Tokyo"},
        {"no /etc/timezone: the zone, not the link", [&] { copyZone("Asia/Tokyo", localtime); },
         nullptr, "Asia/Tokyo"},
        {"/etc/timezone picks among equal zones", [&] { copyZone("Europe/Paris", localtime); },
         "Europe/Monaco\n", "Europe/Monaco"},
        {"a link outside the database",
         [&] {
             copyZone("Asia/Tokyo", m_config.file("tokyo-copy"));
             ASSERT_EQ(::symlink(m_config.file("tokyo-copy").c_str(), localtime.c_str()), 0);
         },
         nullptr, "Asia/Tokyo"},
        {"bytes of no zone: /etc/timezone as before",
         [&] {
             QFile file(QString::fromStdString(localtime));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("TZif2 of no zone in the database");
         },
         "Asia/Tokyo\n", "Asia/Tokyo"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ::unlink(localtime.c_str());
        ::unlink(m_config.file("timezone").c_str());
        // localtime is built before the timezone file, and both were removed above so no earlier
        // case leaks in.
        test.make();
        if (test.timezoneFile)
            writeTimezoneFile(test.timezoneFile);
        const TimeZone zone = TimeZone::current(config());
        EXPECT_EQ(zone.identifier(), test.expected);
        QFile file(QString::fromStdString(localtime));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The data is the localtime file's bytes even when the name comes from the timezone file,
        // as in the last case.
        EXPECT_EQ(zone.data(), file.readAll());
    }
}

// Uses the system database. A POSIX rule becomes the database zone with the same offsets; Etc
// names invert the sign, so JST-9 (nine hours east) is Etc/GMT-9 and <-03>3 is Etc/GMT+3.
TEST_F(SystemZone, APosixRuleInTzIsADatabaseZoneWithItsOffsets) {
    linkLocaltime("/usr/share/zoneinfo/Europe/Paris");
    const QDateTime january = utc("2026-01-15T12:00:00Z");
    const QDateTime july = utc("2026-07-15T12:00:00Z");
    const struct {
        const char* tz;
        const char* identifier; // nullptr: the first database zone with the same offsets
        int januaryOffset;
        int julyOffset;
    } cases[] = {
        {"JST-9", "Etc/GMT-9", 9 * 3600, 9 * 3600},
        {"<-03>3", "Etc/GMT+3", -3 * 3600, -3 * 3600},
        {"<+0545>-5:45", "Asia/Kathmandu", 20700, 20700},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Paris", 3600, 7200},
        {"XST5XDT,M3.2.0,M11.1.0", nullptr, -5 * 3600, -4 * 3600},
        // Read as east of UTC by one library and west by the other: no zone.
        {"UTC+05:00", "Europe/Paris", 3600, 7200},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tz);
        ScopedEnv environment("TZ", test.tz);
        const TimeZone zone = TimeZone::current(config());
        if (test.identifier) {
            EXPECT_EQ(zone.identifier(), test.identifier);
        }
        // Whatever is chosen is a real database name and equals currentDatabaseIdentifier, while
        // the raw rule itself never passes named().
        EXPECT_TRUE(TimeZone::named(zone.identifier()));
        EXPECT_EQ(TimeZone::currentDatabaseIdentifier(config()), zone.identifier());
        EXPECT_EQ(zone.secondsFromGMT(january), test.januaryOffset);
        EXPECT_EQ(zone.secondsFromGMT(july), test.julyOffset);
        EXPECT_FALSE(TimeZone::named(test.tz));
    }
    ScopedEnv environment("TZ", "JST-9");
    // 20:00Z on Wednesday 16 December plus nine hours is 05:00 Thursday, weekday 5.
    EXPECT_EQ(TimeZone::current(config()).fields(utc("2026-12-16T20:00:00Z")).weekday, 5);
}

// How $TZ names the computer's zone, in the few-zone database: the zone a user expects, always a
// database zone where one is needed, and the offsets the C library uses.
TEST_F(LocalZoneByContent, EveryFormOfTzNamesTheZone) {
    const std::string tokyo = m_database.file("Asia/Tokyo");
    const std::string link = m_config.file("localtime");
    const std::string copy = m_config.file("zone-copy");
    const std::string between = m_config.file("between");
    const QDateTime january = utc("2026-01-15T12:00:00Z");
    const QDateTime july = utc("2026-07-15T12:00:00Z");
    // identifier is what current() names, possibly a rule from a file's end; inDatabase is always
    // a database zone, falling back to the timezone file or UTC when the bytes match none.
    const struct {
        const char* name;
        std::string tz;
        std::function<void()> make;
        const char* timezoneFile;
        const char* identifier;
        const char* inDatabase;
        int januaryOffset;
        int julyOffset;
    } cases[] = {
        {"TZ=:/etc/localtime, a link into the database", ":" + link,
         [&] { ASSERT_EQ(::symlink(tokyo.c_str(), link.c_str()), 0); }, nullptr, "Asia/Tokyo",
         "Asia/Tokyo", 32400, 32400},
        {"a link to a zoneinfo folder elsewhere", ":" + link,
         [&] { ASSERT_EQ(::symlink("/usr/share/zoneinfo/Europe/Paris", link.c_str()), 0); },
         nullptr, "Europe/Paris", "Europe/Paris", 3600, 7200},
        {"links through a folder outside to a database link", link,
         [&] {
             // localtime points outside the database at a link to the database's Japan, and the
             // name kept is Japan.
             ASSERT_EQ(::symlink(m_database.file("Japan").c_str(), between.c_str()), 0);
             ASSERT_EQ(::symlink(between.c_str(), link.c_str()), 0);
         },
         nullptr, "Japan", "Japan", 32400, 32400},
        {"TZ=:<path> to a copy", ":" + copy, [&] { copyZone("Asia/Tokyo", copy); }, nullptr,
         "Asia/Tokyo", "Asia/Tokyo", 32400, 32400},
        {"TZ=<path> to a copy, /etc/timezone choosing among equal zones", copy,
         [&] { copyZone("Europe/Paris", copy); }, "Europe/Monaco\n", "Europe/Monaco",
         "Europe/Monaco", 3600, 7200},
        {"a copy, /etc/timezone naming another zone", copy, [&] { copyZone("Asia/Tokyo", copy); },
         "Europe/Paris\n", "Asia/Tokyo", "Asia/Tokyo", 32400, 32400},
        {"a copy of a zone the database lacks: the rule it ends with", copy,
         [&] { copyZone("America/New_York", copy); }, "Asia/Tokyo\n", "EST5EDT,M3.2.0,M11.1.0",
         "Asia/Tokyo", -5 * 3600, -4 * 3600},
        {"a copy of a fixed zone the database lacks", copy, [&] { copyZone("Etc/GMT+3", copy); },
         nullptr, "<-03>3", "UTC", -3 * 3600, -3 * 3600},
        {"a rule of whole hours", "JST-9", [] {}, nullptr, "Etc/GMT-9", "Etc/GMT-9", 32400, 32400},
        {"a rule the configured zone agrees with", "JST-9", [] {}, "Asia/Tokyo\n", "Asia/Tokyo",
         "Asia/Tokyo", 32400, 32400},
        {"a rule of hours and minutes", "<+0545>-5:45", [] {}, nullptr, "Asia/Kathmandu",
         "Asia/Kathmandu", 20700, 20700},
        {"a rule with summer time", "CET-1CEST,M3.5.0,M10.5.0/3", [] {}, "Europe/Paris\n",
         "Europe/Paris", "Europe/Paris", 3600, 7200},
        {"a rule no database zone follows", "XST5XDT,M3.2.0,M11.1.0", [] {}, nullptr,
         "XST5XDT,M3.2.0,M11.1.0", "UTC", -5 * 3600, -4 * 3600},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears every file a case may make, since symlink fails on an existing path and a
        // leftover timezone file would change the choice.
        for (const std::string& file : {link, copy, between, m_config.file("timezone")})
            ::unlink(file.c_str());
        test.make();
        if (test.timezoneFile)
            writeTimezoneFile(test.timezoneFile);
        // TZ holds only for this iteration and is put back before the next.
        ScopedEnv environment("TZ", test.tz);
        const TimeZone zone = TimeZone::current(config());
        EXPECT_EQ(zone.identifier(), test.identifier);
        EXPECT_EQ(TimeZone::currentDatabaseIdentifier(config()), test.inDatabase);
        EXPECT_TRUE(TimeZone::named(test.inDatabase));
        EXPECT_EQ(zone.secondsFromGMT(january), test.januaryOffset);
        EXPECT_EQ(zone.secondsFromGMT(july), test.julyOffset);
    }
}

// TZ alternates Asia/Tokyo, rule, rule, Asia/Tokyo, rule; despite three calls per value, only two
// lines are expected, one for each return to the rule after Asia/Tokyo.
TEST_F(LocalZoneByContent, ARuleOutsideTheDatabaseIsToldOnce) {
    const char* rule = "XST5XDT,M3.2.0,M11.1.0";
    QStringList told;
    {
        // Gathers the lines written while it is in scope; they are read before it ends.
        CapturedErrors errors;
        for (const char* tz : {"Asia/Tokyo", rule, rule, "Asia/Tokyo", rule}) {
            ScopedEnv environment("TZ", tz);
            TimeZone::current(config());
            TimeZone::current(config());
            TimeZone::currentDatabaseIdentifier(config());
        }
        told = errors.lines();
    }
    const QString line = QStringLiteral("Quorvel: TZ=%1 matches no zone of the time zone "
                                        "database; local times follow the rule as given.")
                             .arg(rule);
    EXPECT_EQ(told.join('\n').toStdString(), QStringList({line, line}).join('\n').toStdString());
}

} // namespace
