/*
 * Checks the display settings types. Raw values parse only on an exact, case-sensitive match, and
 * each type lists its cases in picker order with titles. Separator text pads each choice with
 * spaces and strips control and format characters from custom text. Local-zone matching accepts
 * two identifiers for the same zone. The launch-at-login switch registers and unregisters an entry
 * through the login item, and the launch tests build each entry under a temporary folder.
 */
#include "Model/AppAppearance.h"
#include "Model/LaunchAtLogin.h"
#include "Model/LocalTimeZone.h"
#include "Model/MenuBarFormat.h"
#include "Model/MenuBarSeparator.h"
#include "Platform/LoginItemAutostart.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A different first-letter case, a leading or trailing space and the empty string all fail.
// AppAppearance's raw values are capitalized, so "system" and "dark" are rejected while "System"
// and "Dark" parse.
TEST(RawValues, ParseOnlyExactRawValues) {
    EXPECT_EQ(MenuBarFormat::fromRawValue("labelTime24"),
              MenuBarFormat(MenuBarFormat::labelTime24));
    EXPECT_EQ(MenuBarFormat::fromRawValue("labelTime24Seconds"),
              MenuBarFormat(MenuBarFormat::labelTime24Seconds));
    EXPECT_EQ(MenuBarSeparator::fromRawValue("dash"), MenuBarSeparator(MenuBarSeparator::dash));
    EXPECT_EQ(AppAppearance::fromRawValue("System"), AppAppearance(AppAppearance::system));
    EXPECT_EQ(AppAppearance::fromRawValue("Dark"), AppAppearance(AppAppearance::dark));
    for (const char* text : {"LabelTime24", " labelTime24", "labelTime24 ", ""})
        EXPECT_FALSE(MenuBarFormat::fromRawValue(text)) << text;
    for (const char* text : {"system", "dark", "Vertical", ""})
        EXPECT_FALSE(AppAppearance::fromRawValue(text)) << text;
    for (const char* text : {"Vertical", "lines", ""})
        EXPECT_FALSE(MenuBarSeparator::fromRawValue(text)) << text;
}

TEST(RawValues, CasesInPickerOrderWithTitles) {
    QStringList formats;
    for (const MenuBarFormat format : MenuBarFormat::allCases()) {
        formats << format.rawValue() + "=" + format.title();
        // Each format's id parses back to that same format, so the id and the raw value name the
        // same case.
        EXPECT_EQ(MenuBarFormat::fromRawValue(format.id()), format);
    }
    // The expected order is the picker order, so adding or reordering a case changes this list.
    EXPECT_EQ(formats,
              QStringList({"labelTime24=Label + 24h", "labelTime12=Label + 12h",
                           "timeOnly24=Time only (24h)", "labelDayTime24=Label + day + 24h",
                           "labelTime24Seconds=Label + 24h + seconds"}));
    QStringList separators;
    for (const MenuBarSeparator separator : MenuBarSeparator::allCases())
        separators << separator.rawValue() + "=" + separator.title();
    EXPECT_EQ(separators, QStringList({"vertical=Vertical lines", "blank=Blank", "dot=A dot",
                                       "dash=A dash", "custom=Custom"}));
    QStringList appearances;
    for (const AppAppearance appearance : AppAppearance::allCases())
        appearances << appearance.id();
    // Appearances are checked by id only, and these ids are the capitalized raw values accepted
    // above.
    EXPECT_EQ(appearances, QStringList({"System", "Light", "Dark"}));
}

TEST(SeparatorText, EachCase) {
    struct Case {
        MenuBarSeparator separator;
        QString custom;
        QString expected;
    };
    // Fixed separators ignore the custom text. The custom separator keeps only the single-line
    // form of its text with one space on each side, so an empty or all-control text gives two
    // spaces, the same as blank.
    const Case cases[] = {
        {MenuBarSeparator::vertical, "ignored", u" \u2502 "_qs},
        {MenuBarSeparator::blank, "x", "  "},
        {MenuBarSeparator::dot, "x", u" \u00B7 "_qs},
        {MenuBarSeparator::dash, "x", " - "},
        {MenuBarSeparator::custom, "", "  "},
        {MenuBarSeparator::custom, "a\nb", " ab "},
        {MenuBarSeparator::custom, "\t", "  "},
        {MenuBarSeparator::custom, "//", " // "},
    };
    // The custom text is printed on failure to tell the four custom rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(c.separator.text(c.custom), c.expected) << c.custom.toStdString();
}

TEST(SeparatorText, SingleLineRemovesControlAndFormatCharacters) {
    // Newline, carriage return, tab, next line, zero-width joiner, bell and soft hyphen are
    // removed. The ordinary space and the emoji outside the basic plane stay, so surrogate pairs
    // are kept whole.
    const QString withControls = u"a\n\r\tb\u0085c\u200Dd\u0007e\u00ADf g\U0001F600"_qs;
    EXPECT_EQ(MenuBarSeparator::singleLine(withControls), u"abcdef g\U0001F600"_qs);
    EXPECT_EQ(MenuBarSeparator::singleLine(""), "");
    // A no-break space is a space, not a control or format character, so it survives even at the
    // start.
    EXPECT_EQ(MenuBarSeparator::singleLine(u"\u00A0x y"_qs), u"\u00A0x y"_qs);
}

// Asia/Calcutta and Asia/Kolkata are different identifiers for one zone, so matching must also
// compare zone data, while Tokyo and Kolkata must not match.
TEST(LocalZone, MatchesByIdentifierOrZoneData) {
    const auto tokyo = TimeZone::named("Asia/Tokyo");
    const auto kolkata = TimeZone::named("Asia/Kolkata");
    const auto calcutta = TimeZone::named("Asia/Calcutta");
    // The assertion stops the test before the dereferences below if the time-zone data lacks any
    // of these names.
    ASSERT_TRUE(tokyo && kolkata && calcutta);
    EXPECT_TRUE(LocalTimeZone::matches(*tokyo, *TimeZone::named("Asia/Tokyo")));
    EXPECT_TRUE(LocalTimeZone::matches(*calcutta, *kolkata));
    EXPECT_FALSE(LocalTimeZone::matches(*tokyo, *kolkata));
}

TEST(LaunchAtLogin, RegistersAndUnregistersThroughTheLoginItem) {
    QTemporaryDir folder;
    const QString entry = folder.filePath("autostart/dev.tessom.quorvel.desktop");
    // The temporary folder starts with no autostart subfolder, so enabling must create it before
    // writing the entry.
    LoginItemAutostart item(entry, QCoreApplication::applicationFilePath());
    // setEnabled returns whether the change succeeded, and status is then read back from the entry
    // itself.
    EXPECT_TRUE(LaunchAtLogin::setEnabled(true, item));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_TRUE(LaunchAtLogin::setEnabled(false, item));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST(LaunchAtLogin, ReportsFailureAndChangesNothing) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder must be
    blocker.close();
    LoginItemAutostart item(folder.filePath("autostart/dev.tessom.quorvel.desktop"),
                            QCoreApplication::applicationFilePath());
    // Writing the entry fails because its parent path is a file, so the call returns false and the
    // status stays notRegistered.
    EXPECT_FALSE(LaunchAtLogin::setEnabled(true, item));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

} // namespace
