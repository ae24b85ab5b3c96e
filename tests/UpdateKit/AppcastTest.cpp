/*
 * Tests Appcast::parse, which reads an RSS feed whose update fields live in the updatekit
 * namespace and keeps the items that can be offered, and bestItem, which picks among them. An item
 * is kept only with a version and either an https enclosure carrying a positive length and a
 * signature, or an informational flag with a link. Items that break a size or character bound are
 * dropped and reported together in one log line. Input that is not a single well-formed feed, or
 * is larger than maximumSize, yields an error and no items.
 */
#include "UpdateKit/Appcast.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using UpdateKit::Appcast;
using UpdateKit::AppcastItem;

namespace {

// Wraps item markup in an RSS channel that declares the updatekit prefix, so updatekit: elements
// in the items resolve to that namespace.
QByteArray feed(const std::string& items) {
    return QByteArray::fromStdString(
        R"(<?xml version="1.0"?><rss version="2.0" xmlns:updatekit="urn:updatekit:appcast">)"
        "<channel><title>Feed</title>" +
        items + "</channel></rss>");
}

// Builds an item that is kept: a version, an https enclosure, a positive length and a signature;
// extra goes between the version and the enclosure so a test can add one child.
std::string archiveItem(const std::string& version, const std::string& extra = "") {
    return "<item><title>Version " + version + "</title><updatekit:version>" + version +
           "</updatekit:version>" + extra + R"(<enclosure url="https://example.org/)" + version +
           R"(.tar.gz" length="1234" updatekit:edSignature="c2lnbmF0dXJl"/></item>)";
}

// Collects the version of each kept item in feed order, so a test can compare the survivors as one
// list.
std::vector<std::string> versions(const Appcast& appcast) {
    std::vector<std::string> result;
    for (const AppcastItem& item : appcast.items())
        result.push_back(item.versionString.toStdString());
    return result;
}

TEST(AppcastTest, ReadsEveryFieldOfAnItem) {
    const Appcast appcast = Appcast::parse(feed(
        R"(<item><title>Quorvel 2.0</title><updatekit:version> 200 </updatekit:version>)"
        R"(<updatekit:shortVersionString>2.0</updatekit:shortVersionString>)"
        R"(<description><![CDATA[<h2>New</h2><p>Faster &amp; <b>safer</b>.</p>]]></description>)"
        R"(<updatekit:releaseNotesLink>https://example.org/notes</updatekit:releaseNotesLink>)"
        R"(<enclosure url="https://example.org/q-2.0.tar.gz" length="52" type="x")"
        R"( updatekit:edSignature="c2ln"/></item>)"));
    ASSERT_FALSE(appcast.error());
    ASSERT_EQ(appcast.items().size(), 1u);
    const AppcastItem& item = appcast.items().front();
    EXPECT_EQ(item.title, "Quorvel 2.0");
    // Whitespace around the version is trimmed, so " 200 " becomes "200".
    EXPECT_EQ(item.versionString, "200");
    EXPECT_EQ(item.displayVersionString, "2.0");
    EXPECT_FALSE(item.isInformationOnlyUpdate);
    // The CDATA content comes through as raw HTML, with &amp; left as written rather than decoded.
    EXPECT_EQ(item.releaseNotesHTML, "<h2>New</h2><p>Faster &amp; <b>safer</b>.</p>");
    EXPECT_EQ(item.releaseNotesURL, QUrl("https://example.org/notes"));
    EXPECT_EQ(item.enclosureURL, QUrl("https://example.org/q-2.0.tar.gz"));
    EXPECT_EQ(item.enclosureLength, 52);
    EXPECT_EQ(item.edSignature, "c2ln");
}

TEST(AppcastTest, InformationOnlyItemNeedsItsLinkButNoArchive) {
    const Appcast appcast = Appcast::parse(
        feed(R"(<item><updatekit:version>3.0</updatekit:version><updatekit:informationalUpdate/>)"
             R"(<link>https://example.org/3.0</link></item>)"
             R"(<item><updatekit:version>3.1</updatekit:version>)"
             R"(<updatekit:informationalUpdate/></item>)"));
    // Only 3.0 is kept: the 3.1 item is informational but has no link.
    ASSERT_EQ(versions(appcast), std::vector<std::string>{"3.0"});
    EXPECT_TRUE(appcast.items().front().isInformationOnlyUpdate);
    EXPECT_EQ(appcast.items().front().infoURL, QUrl("https://example.org/3.0"));
    // With no short version string, the display version falls back to the version.
    EXPECT_EQ(appcast.items().front().displayVersionString, "3.0");
}

TEST(AppcastTest, LeavesOutItemsThatCannotBeInstalled) {
    struct Case {
        const char* name;
        std::string item;
    };
    const std::vector<Case> cases = {
        {"NoVersion", R"(<item><enclosure url="https://e.org/a" length="1")"
                      R"( updatekit:edSignature="c2ln"/></item>)"},
        // The fields of an item are its children, as RSS places them.
        {"VersionInsideAnotherElement",
         R"(<item><extra><updatekit:version>2</updatekit:version></extra>)"
         R"(<enclosure url="https://e.org/a" length="1" updatekit:edSignature="c2ln"/></item>)"},
        {"VersionInAnotherNamespace",
         R"(<item><version>2</version><enclosure url="https://e.org/a" length="1")"
         R"( updatekit:edSignature="c2ln"/></item>)"},
        {"NoEnclosure", "<item><updatekit:version>2</updatekit:version></item>"},
        {"NoSignature", R"(<item><updatekit:version>2</updatekit:version>)"
                        R"(<enclosure url="https://e.org/a" length="1"/></item>)"},
        {"ZeroLength",
         R"(<item><updatekit:version>2</updatekit:version>)"
         R"(<enclosure url="https://e.org/a" length="0" updatekit:edSignature="c2ln"/>)"
         "</item>"},
        {"LengthNotANumber",
         R"(<item><updatekit:version>2</updatekit:version>)"
         R"(<enclosure url="https://e.org/a" length="12kB" updatekit:edSignature="c2ln"/></item>)"},
        {"PlainHTTP", R"(<item><updatekit:version>2</updatekit:version>)"
                      R"(<enclosure url="http://e.org/a" length="1" updatekit:edSignature="c2ln"/>)"
                      "</item>"},
        {"FileURL", R"(<item><updatekit:version>2</updatekit:version>)"
                    R"(<enclosure url="file:///etc/passwd" length="1")"
                    R"( updatekit:edSignature="c2ln"/></item>)"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A valid 1.5 item follows each bad one, showing that a bad item is dropped without
        // failing the whole feed.
        const Appcast appcast = Appcast::parse(feed(testCase.item + archiveItem("1.5")));
        EXPECT_FALSE(appcast.error());
        EXPECT_EQ(versions(appcast), std::vector<std::string>{"1.5"});
    }
}

TEST(AppcastTest, RefusesWhatIsNotAFeed) {
    // The cases cover empty input, non-XML, a truncated feed, the wrong root element, content
    // after the root, and input one byte over maximumSize even though it is only spaces.
    const std::vector<QByteArray> cases = {
        "",
        "not xml at all",
        "<rss version=\"2.0\"><channel><item>",
        "<html><body>Not found</body></html>",
        feed(archiveItem("2.0")) + "<trailing/>",
        QByteArray(Appcast::maximumSize + 1, ' '),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        const Appcast appcast = Appcast::parse(bytes);
        // Every refusal carries an error and no items, even the well-formed feed whose item would
        // be valid on its own.
        ASSERT_TRUE(appcast.error().has_value());
        EXPECT_TRUE(appcast.items().empty());
    }
}

// Collects the log lines written while it lives.
class LogLines {
public:
    // Installs a Qt message handler and keeps the one it replaces; the lines are stored statically
    // because a handler is a plain function pointer with no object behind it.
    LogLines() { s_previous = qInstallMessageHandler(&LogLines::record); }
    ~LogLines() {
        // Restores the previous handler and clears the lines so the next instance starts empty.
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    const std::vector<std::string>& lines() const { return s_lines; }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_lines.push_back(message.toStdString());
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<std::string> s_lines;
};

TEST(AppcastTest, ItemsOverABoundAreLeftOutWithOneLogLine) {
    const auto repeated = [](const std::string& text, qsizetype count) {
        std::string result;
        for (qsizetype i = 0; i < count; ++i)
            result += text;
        return result;
    };
    // The two bytes of "2." plus maximumVersionBytes - 2 ones make a version of exactly
    // maximumVersionBytes bytes.
    const std::string longest = "2." + repeated("1", Appcast::maximumVersionBytes - 2);
    const std::string link = "https://example.org/";
    // Padding the prefix with a's makes a link of exactly maximumLinkBytes bytes.
    const std::string longestLink = link + repeated("a", Appcast::maximumLinkBytes - link.size());
    const auto withEnclosure = [](const std::string& url) {
        return "<item><updatekit:version>2.0</updatekit:version><enclosure url=\"" + url +
               R"(" length="1" updatekit:edSignature="c2ln"/></item>)";
    };
    // Adds one child element with the given text to an otherwise valid item, so only that field
    // can push the item over a bound.
    const auto withField = [](const char* element, const std::string& text) {
        return archiveItem("2.0", std::string("<") + element + ">" + text + "</" + element + ">");
    };
    struct Case {
        const char* name;
        std::string item;
        bool kept;
    };
    // Each item sits at a bound or one byte over it, or holds a tab, line break, DEL or
    // right-to-left override, all of which are refused; the < and quotes decoded from escaped
    // markup are not.
    const std::vector<Case> cases = {
        {"VersionAtTheBound", archiveItem(longest), true},
        {"VersionOverTheBound", archiveItem(longest + "1"), false},
        // Bytes count, not characters: 33 two-byte letters are 66 bytes.
        {"VersionOfWideCharacters", archiveItem("2." + repeated("\u00e9", 33)), false},
        {"VersionWithATab", archiveItem("2.0\t1"), false},
        {"VersionWithALineBreak", archiveItem("2.0\n1"), false},
        {"VersionWithADirectionOverride", archiveItem("2.0\u202e1"), false},
        {"VersionOfEscapedMarkup",
         withField("updatekit:shortVersionString", R"(2.0&lt;img src="/dev/zero"&gt;)"), true},
        {"ShortVersionOverTheBound", withField("updatekit:shortVersionString", longest + "1"),
         false},
        {"ShortVersionWithAControlCharacter", withField("updatekit:shortVersionString", "2.0\x7f"),
         false},
        {"TitleAtTheBound", withField("title", repeated("t", Appcast::maximumTitleBytes)), true},
        {"TitleOverTheBound", withField("title", repeated("t", Appcast::maximumTitleBytes + 1)),
         false},
        {"NotesLinkAtTheBound", withField("updatekit:releaseNotesLink", longestLink), true},
        {"NotesLinkOverTheBound", withField("updatekit:releaseNotesLink", longestLink + "a"),
         false},
        {"InformationLinkOverTheBound",
         "<item><updatekit:version>2.0</updatekit:version><updatekit:informationalUpdate/><link>" +
             longestLink + "a</link></item>",
         false},
        {"ArchiveLinkOverTheBound", withEnclosure(longestLink + "a"), false},
        {"NotesAtTheBound",
         withField("description", repeated("n", Appcast::maximumReleaseNotesBytes)), true},
        {"NotesOverTheBound",
         withField("description", repeated("n", Appcast::maximumReleaseNotesBytes + 1)), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const LogLines log;
        // The item under test comes first, so a dropped one is reported as item 1.
        const Appcast appcast = Appcast::parse(feed(testCase.item + archiveItem("1.5")));
        ASSERT_FALSE(appcast.error());
        EXPECT_EQ(appcast.items().size(), testCase.kept ? 2u : 1u);
        EXPECT_EQ(versions(appcast).back(), "1.5") << "the other items stay";
        if (testCase.kept) {
            // A kept item at the bound logs nothing at all.
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.lines().front().starts_with("Update: item 1 of the feed is left out"))
                << log.lines().front();
        }
    }
}

// A feed of thousands of such items costs one log line per check, not one per item.
TEST(AppcastTest, ManyItemsOverABoundMakeOneLogLine) {
    // A version of maximumVersionBytes + 2 bytes, over the bound by two.
    const std::string overlong = archiveItem("2." + std::string(Appcast::maximumVersionBytes, '1'));
    struct Case {
        const char* name;
        int overBound;
        const char* line;
    };
    const Case cases[] = {
        {"One", 1, "Update: item 2 of the feed is left out: its version is longer than 64 bytes."},
        {"Many", 5000,
         "Update: 5000 items of the feed are left out, the first (item 2) because its version is "
         "longer than 64 bytes."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The valid 1.5 item leads, so the first overlong item is item 2, as both expected lines
        // say.
        std::string items = archiveItem("1.5");
        for (int i = 0; i < testCase.overBound; ++i)
            items += overlong;
        const LogLines log;
        const Appcast appcast = Appcast::parse(feed(items + archiveItem("1.6")));
        EXPECT_EQ(versions(appcast), (std::vector<std::string>{"1.5", "1.6"}));
        // There is one line whatever the count: a single drop gets the short form, and 5000 drops
        // get a counted form that names the first.
        EXPECT_EQ(log.lines(), std::vector<std::string>{testCase.line});
    }
}

TEST(AppcastTest, BestItemIsTheHighestNewerVersionNotSkipped) {
    // The feed lists versions out of order, and 2.10 must rank above 2.2 and 1.9, so versions
    // compare part by part as numbers, not as text.
    const Appcast appcast = Appcast::parse(
        feed(archiveItem("1.9") + archiveItem("2.10") + archiveItem("2.2") + archiveItem("2.0")));
    struct Case {
        const char* running;
        const char* skipped;
        const char* best;
    };
    // A running version at or above the highest gives nothing, a skipped version is passed over
    // for the next highest newer one, and 2.10b1 counts as older than 2.10.
    const Case cases[] = {
        {"1.0", "", "2.10"},    {"2.2", "", "2.10"},    {"2.10", "", nullptr},
        {"3.0", "", nullptr},   {"1.0", "2.10", "2.2"}, {"2.2", "2.10", nullptr},
        {"2.10b1", "", "2.10"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.running) + " skipping " + testCase.skipped);
        const auto best = appcast.bestItem(QString::fromLatin1(testCase.running),
                                           QString::fromLatin1(testCase.skipped));
        // A null expected version means bestItem must return no item.
        ASSERT_EQ(best.has_value(), testCase.best != nullptr);
        if (best) {
            EXPECT_EQ(best->versionString, QString::fromLatin1(testCase.best));
        }
    }
}

} // namespace
