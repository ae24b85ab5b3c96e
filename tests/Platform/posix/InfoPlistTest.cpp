/*
 * Checks InfoPlist::strings and InfoPlist::stringsIn. strings reads Contents/Info.plist under a
 * bundle folder, and stringsIn reads the same bytes from memory. Both return only the asked keys
 * whose top-level values are texts. Property lists are built three ways: by libplist through
 * binaryInfo and written, as XML text through xmlInfo, and byte by byte through BinaryPlist and
 * the marker helpers, so layouts libplist never writes can be tried. Damaged, truncated or hostile
 * input must give an empty map or only correct values.
 */
#include "Platform/posix/InfoPlist.h"

#include "TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <plist/plist.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using Strings = std::map<std::string, std::string>;

// These are the two keys most tests ask for; any other key in a file is left out of the result.
const std::vector<std::string> keys = {"CFBundleIdentifier", "CFBundleShortVersionString"};

// Wraps the given entries in a complete document with declaration, document type and plist
// element, so each case writes only its key and value elements.
std::string xmlInfo(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           entries + "</dict></plist>\n";
}

// plist_to_bin allocates the bytes, which are copied into the result before plist_to_bin_free.
// Freeing root also frees the two strings set into it.
std::string binaryInfo(const std::string& identifier, const std::string& version) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(identifier.c_str()));
    plist_dict_set_item(root, "CFBundleShortVersionString", plist_new_string(version.c_str()));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string result(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

// The same dictionary as libplist writes it in both formats.
struct BothFormats {
    std::string xml;
    std::string binary;
};

// Takes ownership of root and frees it, so each tree passed in can be written only once.
BothFormats written(plist_t root) {
    BothFormats formats;
    char* bytes = nullptr;
    uint32_t length = 0;
    // Binary first: libplist's XML writer leaves the tree so that a later binary writer reads
    // freed memory.
    plist_to_bin(root, &bytes, &length);
    formats.binary.assign(bytes, length);
    plist_to_bin_free(bytes);
    plist_to_xml(root, &bytes, &length);
    formats.xml.assign(bytes, length);
    plist_to_xml_free(bytes);
    plist_free(root);
    return formats;
}

// The dictionary takes each value node, so the nodes listed here are freed with the tree they
// join.
plist_t dictionaryOf(const std::vector<std::pair<std::string, plist_t>>& entries) {
    plist_t root = plist_new_dict();
    for (const auto& [key, value] : entries) {
        plist_dict_set_item(root, key.c_str(), value);
    }
    return root;
}

// A hand-made binary property list: objects in order, then their offset table and the trailer.
struct BinaryPlist {
    // Each object's encoded bytes. Its index is the number that references and top use.
    std::vector<std::string> objects;
    // Index of the object that the trailer names as the root.
    std::uint64_t top = 0;
    // The byte widths of each offset-table entry and of each object reference. They are written
    // into the trailer as given, even 0 or 9.
    unsigned offsetSize = 1;
    unsigned referenceSize = 1;
    // Left empty, the trailer gets the true object count and table position; when set, these
    // replace them so the file can misdescribe itself.
    std::optional<std::uint64_t> objectCount;
    std::optional<std::uint64_t> tableOffset;
    // These replace the first offsets in order; overrides beyond the number of objects are
    // ignored.
    std::vector<std::uint64_t> offsetOverrides;

    // Writes the low width bytes of value, most significant first: bigEndian(0x1234, 2) gives 0x12
    // then 0x34. A width smaller than the value drops its high bytes.
    static std::string bigEndian(std::uint64_t value, unsigned width) {
        std::string bytes;
        for (unsigned k = width; k-- > 0;) {
            bytes.push_back(static_cast<char>(value >> (8 * k)));
        }
        return bytes;
    }

    // Objects follow the eight-byte header, so the first sits at offset 8. With entry(1, 2),
    // ascii("CFBundleIdentifier") and ascii("x"), the offsets are 8, 11 and 32, and the table
    // starts at 34.
    std::string bytes() const {
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects) {
            offsets.push_back(out.size());
            out += object;
        }
        for (std::size_t k = 0; k < offsetOverrides.size() && k < offsets.size(); ++k) {
            offsets[k] = offsetOverrides[k];
        }
        const std::uint64_t table = out.size();
        for (const auto offset : offsets) {
            out += bigEndian(offset, offsetSize);
        }
        // The trailer is 32 bytes: six zero bytes, the two widths, then the count, top and table
        // offset as eight-byte numbers.
        out += std::string(6, '\0');
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(referenceSize));
        out += bigEndian(objectCount.value_or(objects.size()), 8);
        out += bigEndian(top, 8);
        out += bigEndian(tableOffset.value_or(table), 8);
        return out;
    }
};

// A marker of `kind` for `count` elements: the count in its low four bits, or in an integer
// object after it.
std::string marker(unsigned kind, std::size_t count) {
    // Counts below 15 fit in the marker, so marker(0x5, 1) is the single byte 0x51. From 15 on,
    // the low bits are all ones and the count follows in one byte after 0x10, so marker(0x5, 18)
    // is 0x5F, 0x10, 18.
    if (count < 15) {
        return std::string(1, static_cast<char>(kind << 4 | count));
    }
    return std::string{static_cast<char>(kind << 4 | 0xF), '\x10', static_cast<char>(count)};
}

std::string ascii(const std::string& text) {
    return marker(0x5, text.size()) + text;
}

// Each code unit goes into two big-endian bytes. The marker counts units, not bytes, so a
// surrogate pair counts as two.
std::string utf16(const std::vector<std::uint16_t>& units) {
    std::string bytes = marker(0x6, units.size());
    for (const auto unit : units) {
        bytes += BinaryPlist::bigEndian(unit, 2);
    }
    return bytes;
}

// A dictionary of one entry whose key and value are the objects `key` and `value`.
std::string entry(std::uint8_t key, std::uint8_t value) {
    return std::string{static_cast<char>(0xD1), static_cast<char>(key), static_cast<char>(value)};
}

// Bytes of a property list and the values they hold.
struct ReadCase {
    const char* name;
    std::string bytes;
    Strings expected;
};

// Each test gets a fresh folder with an App.app bundle whose Contents folder exists but holds no
// Info.plist until writeInfo makes one.
class InfoPlistTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(root.file("App.app/Contents")); }
    std::string info() const { return root.file("App.app/Contents/Info.plist"); }
    void writeInfo(const std::string& bytes) const {
        std::ofstream(info(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Reads through the bundle folder rather than the file path, so finding Contents/Info.plist is
    // part of what is tested.
    Strings read() const { return InfoPlist::strings(root.file("App.app"), keys); }

    TemporaryFolder root;
};

TEST_F(InfoPlistTest, TextValuesOfXMLAndBinaryFiles) {
    const ReadCase cases[] = {
        {"XML",
         xmlInfo("<key>CFBundleIdentifier</key><string>dev.tessom.quorvel</string>"
                 "<key>CFBundleShortVersionString</key><string>1.2.3</string>"
                 "<key>CFBundleVersion</key><string>7</string>"),
         {{"CFBundleIdentifier", "dev.tessom.quorvel"}, {"CFBundleShortVersionString", "1.2.3"}}},
        {"binary",
         binaryInfo("dev.tessom.quorvel", "4.5"),
         {{"CFBundleIdentifier", "dev.tessom.quorvel"}, {"CFBundleShortVersionString", "4.5"}}},
        {"a value of another type is absent",
         xmlInfo("<key>CFBundleIdentifier</key><integer>3</integer>"
                 "<key>CFBundleShortVersionString</key><string>1.0</string>"),
         {{"CFBundleShortVersionString", "1.0"}}},
        {"an empty text is a text",
         xmlInfo("<key>CFBundleIdentifier</key><string></string>"),
         {{"CFBundleIdentifier", ""}}},
        {"not a dictionary", R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)", {}},
        {"not a property list", "CFBundleIdentifier = x", {}},
        {"empty", "", {}},
    };
    // Each case is read from disk and from memory, and both must agree. CFBundleVersion in the
    // first case is not asked for, so it is left out.
    for (const auto& scenario : cases) {
        writeInfo(scenario.bytes);
        EXPECT_EQ(read(), scenario.expected) << scenario.name;
        EXPECT_EQ(InfoPlist::stringsIn(scenario.bytes, keys), scenario.expected) << scenario.name;
    }
}

// libplist keeps such a text's length apart from its bytes; an accessor that compares the two
// asserts, so a damaged file would end the program.
TEST_F(InfoPlistTest, ATextWithANulByteDoesNotEndTheReader) {
    // A binary property list stores an ASCII text as it is, so the marker becomes a NUL byte.
    std::string binary = binaryInfo("dev#tessom", "1.0");
    binary[binary.find('#')] = '\0';
    const std::string xml = xmlInfo("<key>CFBundleIdentifier</key><string>dev&#0;tessom</string>"
                                    "<key>CFBundleShortVersionString</key><string>1.0</string>");
    writeInfo(binary);
    const Strings values = read();
    ASSERT_EQ(values.count("CFBundleIdentifier"), 1u);
    // Only the prefix before the NUL is checked; what must hold is that the read returns and the
    // other key is intact.
    EXPECT_EQ(values.at("CFBundleIdentifier").rfind("dev", 0), 0u);
    EXPECT_EQ(values.at("CFBundleShortVersionString"), "1.0");
    // The XML reader refuses the character outright: damage, not a text.
    writeInfo(xml);
    // The one refused character empties the whole result, not just that key.
    EXPECT_EQ(read(), Strings());
}

TEST_F(InfoPlistTest, NothingFromWhatIsNotASmallRegularFile) {
    EXPECT_EQ(InfoPlist::strings(root.file("Missing.app"), keys), Strings());
    EXPECT_EQ(InfoPlist::strings("", keys), Strings());
    // Over 1 MiB of filler takes the file past what the reader accepts, so even the valid
    // identifier after the filler is not read.
    const std::string filler = "<key>Filler</key><string>" + std::string(1024 * 1024, 'x') +
                               "</string><key>CFBundleIdentifier</key><string>big</string>";
    writeInfo(xmlInfo(filler));
    EXPECT_EQ(read(), Strings()) << "too large";
    fs::remove(info());
    fs::create_directory(info());
    EXPECT_EQ(read(), Strings()) << "a folder";
    fs::remove(info());
    // A FIFO in place of the file must be refused rather than waited on, or this read would never
    // return.
    ASSERT_EQ(::mkfifo(info().c_str(), 0600), 0);
    EXPECT_EQ(read(), Strings()) << "a FIFO nobody writes to";
}

// Whatever libplist writes, both of its formats give the same values.
TEST_F(InfoPlistTest, BothFormatsOfOneDictionaryGiveTheSameValues) {
    const std::vector<std::string> asked = {"CFBundleIdentifier", "CFBundleShortVersionString",
                                            "Name", "Empty"};
    // 300 filler entries and a 70000-character text push object counts, offsets and lengths beyond
    // one byte in the binary form.
    const auto many = [] {
        std::vector<std::pair<std::string, plist_t>> entries;
        for (int k = 0; k < 300; ++k) {
            entries.emplace_back("Filler" + std::to_string(k), plist_new_string("f"));
        }
        entries.emplace_back("Name", plist_new_string(std::string(70000, 'n').c_str()));
        return entries;
    };
    const struct {
        const char* name;
        std::vector<std::pair<std::string, plist_t>> entries;
        Strings expected;
    } cases[] = {
        {"texts of every kind",
         {{"CFBundleIdentifier", plist_new_string("dev.tessom.quorvel")},
          {"Name", plist_new_string("Zürich & <Genève> \"quoted\" 'single' 東京 🌍")},
          {"Empty", plist_new_string("")}},
         {{"CFBundleIdentifier", "dev.tessom.quorvel"},
          {"Name", "Zürich & <Genève> \"quoted\" 'single' 東京 🌍"},
          {"Empty", ""}}},
        {"values of other types are absent",
         {{"CFBundleIdentifier", plist_new_uint(7)},
          {"CFBundleShortVersionString", plist_new_bool(1)},
          {"Name", plist_new_array()},
          {"Empty", plist_new_data("abc", 3)}},
         {}},
        {"a nested dictionary's texts are not the top level's",
         {{"Nested", dictionaryOf({{"CFBundleIdentifier", plist_new_string("inner")}})},
          {"CFBundleShortVersionString", plist_new_string("2.0")}},
         {{"CFBundleShortVersionString", "2.0"}}},
        {"many entries and a long text (wide offsets and counts)",
         many(),
         {{"Name", std::string(70000, 'n')}}},
    };
    for (const auto& scenario : cases) {
        // Both encodings come from one tree, so any difference between the two results can only
        // come from the readers.
        const auto formats = written(dictionaryOf(scenario.entries));
        EXPECT_EQ(InfoPlist::stringsIn(formats.xml, asked), scenario.expected) << scenario.name;
        EXPECT_EQ(InfoPlist::stringsIn(formats.binary, asked), scenario.expected) << scenario.name;
    }
}

TEST_F(InfoPlistTest, XMLDocumentsReadAsAPropertyListReaderReadsThem) {
    const std::vector<std::string> asked = {"CFBundleIdentifier"};
    // The cases follow what an XML property list reader accepts. Character and entity references
    // decode in keys and texts, CDATA is kept literally, and comments are skipped. A later
    // duplicate key replaces an earlier one even when its value is not a text. "<dict></dict>" is
    // 13 characters, which the last case replaces with "<dict/>".
    const ReadCase cases[] = {
        {"references",
         xmlInfo("<key>CFBundle&#73;dentifier</key><string>a&amp;b&lt;c&gt;d"
                 "&quot;e&apos;f&#233;&#x1F30D;</string>"),
         {{"CFBundleIdentifier", "a&b<c>d\"e'fé🌍"}}},
        {"CDATA and comments",
         xmlInfo("<!-- a note --><key>CFBundleIdentifier</key><!-- x -->"
                 "<string>a<![CDATA[<b>&amp;]]><!-- y -->c</string>"),
         {{"CFBundleIdentifier", "a<b>&amp;c"}}},
        {"an empty element is an empty text",
         xmlInfo("<key>CFBundleIdentifier</key><string/>"),
         {{"CFBundleIdentifier", ""}}},
        {"the later of two equal keys wins",
         xmlInfo("<key>CFBundleIdentifier</key><string>first</string>"
                 "<key>CFBundleIdentifier</key><string>second</string>"),
         {{"CFBundleIdentifier", "second"}}},
        {"a later value of another type hides the text",
         xmlInfo("<key>CFBundleIdentifier</key><string>first</string>"
                 "<key>CFBundleIdentifier</key><dict><key>a</key><array><true/></array></dict>"),
         {}},
        {"without the plist element, with a byte order mark",
         "\xEF\xBB\xBF<dict><key>CFBundleIdentifier</key><string>bare</string></dict>",
         {{"CFBundleIdentifier", "bare"}}},
        {"a document type with an internal subset",
         "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]><plist><dict><key>CFBundleIdentifier</key>"
         "<string>typed</string></dict></plist>",
         {{"CFBundleIdentifier", "typed"}}},
        {"an empty dictionary", xmlInfo("").replace(xmlInfo("").find("<dict>"), 13, "<dict/>"), {}},
    };
    for (const auto& scenario : cases) {
        EXPECT_EQ(InfoPlist::stringsIn(scenario.bytes, asked), scenario.expected) << scenario.name;
    }
}

TEST_F(InfoPlistTest, DamagedXMLGivesNothing) {
    // Each damaged document holds a valid identifier before the damage. An empty result therefore
    // shows the whole document is refused, not read up to the point of damage.
    const std::string good = "<key>CFBundleIdentifier</key><string>x</string>";
    const std::string damaged[] = {
        xmlInfo(good + "<key>Other</key><string>unclosed"),
        xmlInfo(good + "<key>Other</key><string>a</integer>"),
        xmlInfo(good + "<key>Other</key><array><string>a</string></dict></plist>"),
        xmlInfo(good + "<key>Other</key><widget/>"),
        xmlInfo(good + "<key>Other</key><key>Again</key>"),
        xmlInfo(good + "<string>a value without a key</string>"),
        xmlInfo(good + "loose text"),
        xmlInfo(good + "<key>Other</key><string>&unknown;</string>"),
        xmlInfo(good + "<key>Other</key><string>&#xD800;</string>"),
        xmlInfo(good + "<key>Other</key><string>&#x110000;</string>"),
        xmlInfo(good + "<key>Other</key><string>&#99999999999999999999;</string>"),
        xmlInfo(good + "<key>Other</key><string>&#x;</string>"),
        xmlInfo(good + "<key>Other</key><string>&amp</string>"),
        xmlInfo(good + "<key>Other</key><string><![CDATA[open</string>"),
        xmlInfo(good + "<!-- open"),
        "<plist><dict>" + good + "</dict>",
        "<plist><dict>" + good + "</plist>",
        "<plist><dict>" + good,
        "<plist version=\"1.0>\"",
        "<?xml version=\"1.0\"",
        "<dict " + good,
        "</dict>",
        "<>",
        "<plist/>",
        "<plist><string>x</string></plist>",
    };
    for (const auto& document : damaged) {
        EXPECT_EQ(InfoPlist::stringsIn(document, keys), Strings()) << document;
    }
}

TEST_F(InfoPlistTest, HostileBinaryInputGivesNothingOrLess) {
    const std::string identifier = ascii("CFBundleIdentifier");
    // Each variant starts from three objects: a one-entry dictionary whose key is object 1 and
    // value is object 2. Each then changes one field of the layout.
    const auto plist = [&](std::vector<std::string> objects) {
        BinaryPlist made;
        made.objects = std::move(objects);
        return made;
    };
    const Strings found = {{"CFBundleIdentifier", "x"}};
    auto wideOffsets = plist({entry(1, 2), identifier, ascii("x")});
    wideOffsets.offsetSize = 8;
    wideOffsets.referenceSize = 8;
    // With eight-byte references, the dictionary's key and value must be rewritten eight bytes
    // wide to match.
    wideOffsets.objects[0] = std::string{static_cast<char>(0xD1)} + BinaryPlist::bigEndian(1, 8) +
                             BinaryPlist::bigEndian(2, 8);
    auto valueOutOfRange = plist({entry(1, 7), identifier, ascii("x")});
    auto topOutOfRange = plist({entry(1, 2), identifier, ascii("x")});
    topOutOfRange.top = 3;
    auto offsetPastTable = plist({entry(1, 2), identifier, ascii("x")});
    offsetPastTable.offsetOverrides = {8, 9, 250};
    auto offsetIntoHeader = plist({entry(1, 2), identifier, ascii("x")});
    offsetIntoHeader.offsetOverrides = {8, 9, 2};
    auto tablePastEnd = plist({entry(1, 2), identifier, ascii("x")});
    tablePastEnd.tableOffset = 1u << 30;
    auto tooManyObjects = plist({entry(1, 2), identifier, ascii("x")});
    tooManyObjects.objectCount = ~std::uint64_t{0};
    auto noOffsetWidth = plist({entry(1, 2), identifier, ascii("x")});
    noOffsetWidth.offsetSize = 0;
    auto tooWideReferences = plist({entry(1, 2), identifier, ascii("x")});
    tooWideReferences.referenceSize = 9;
    // Each of these puts a count after a marker whose low bits are all ones, as marker() does for
    // long counts. Each claims more than the file holds, or a count width that the case name says
    // does not exist.
    const std::string hugeCount = std::string{'\xDF', '\x13'} + std::string(8, '\xFF');
    const std::string hugeText = std::string{'\x5F', '\x13'} + std::string(8, '\x7F');
    const std::string badCountWidth = std::string{'\x5F', '\x14'} + std::string(16, '\0');
    // Only the first three cases give values. The UTF-16 pair 0xD83C, 0xDF0D must combine into one
    // four-byte UTF-8 character ahead of the x.
    const ReadCase cases[] = {
        {"well formed", plist({entry(1, 2), identifier, ascii("x")}).bytes(), found},
        {"a UTF-16 key and value",
         plist({entry(1, 2),
                utf16({'C', 'F', 'B', 'u', 'n', 'd', 'l', 'e', 'I', 'd', 'e', 'n', 't', 'i', 'f',
                       'i', 'e', 'r'}),
                utf16({0xD83C, 0xDF0D, 'x'})})
             .bytes(),
         {{"CFBundleIdentifier", "🌍x"}}},
        {"eight-byte offsets and references", wideOffsets.bytes(), found},
        {"a value reference out of range", valueOutOfRange.bytes(), {}},
        {"the top object out of range", topOutOfRange.bytes(), {}},
        {"an offset past the offset table", offsetPastTable.bytes(), {}},
        {"an offset into the header", offsetIntoHeader.bytes(), {}},
        {"an offset table past the end", tablePastEnd.bytes(), {}},
        {"more objects than the table holds", tooManyObjects.bytes(), {}},
        {"offsets of no width", noOffsetWidth.bytes(), {}},
        {"references nine bytes wide", tooWideReferences.bytes(), {}},
        {"the value is the dictionary itself", plist({entry(1, 0), identifier}).bytes(), {}},
        {"the key is the dictionary itself", plist({entry(0, 1), ascii("x")}).bytes(), {}},
        {"the top object is a text", plist({identifier}).bytes(), {}},
        {"the top object is an array", plist({"\xA1\x01", identifier}).bytes(), {}},
        {"a dictionary of 2^64-1 entries", plist({hugeCount, identifier}).bytes(), {}},
        {"a text longer than the file", plist({entry(1, 2), identifier, hugeText}).bytes(), {}},
        {"a length of a width that does not exist",
         plist({entry(1, 2), identifier, badCountWidth}).bytes(),
         {}},
        {"an unpaired high surrogate",
         plist({entry(1, 2), identifier, utf16({'a', 0xD800, 'b'})}).bytes(),
         {}},
        {"a high surrogate at the end",
         plist({entry(1, 2), identifier, utf16({'a', 0xDBFF})}).bytes(),
         {}},
        {"an unpaired low surrogate",
         plist({entry(1, 2), identifier, utf16({0xDC00, 'a'})}).bytes(),
         {}},
        {"only the header", "bplist00", {}},
    };
    for (const auto& scenario : cases) {
        EXPECT_EQ(InfoPlist::stringsIn(scenario.bytes, keys), scenario.expected) << scenario.name;
    }
}

// A file may name one large text as the key or the value of many entries; each text is read
// once, so such a file takes no longer to read than its size says.
TEST_F(InfoPlistTest, ALargeTextNamedByManyEntriesIsReadOnce) {
    // A four-byte count of 150000 follows the dictionary marker. The keys alternate between object
    // 1, the long text, and object 2, the identifier, and every value is object 3, another copy of
    // the long text.
    constexpr std::uint32_t count = 150000;
    std::string dictionary{'\xDF', '\x12'};
    dictionary += BinaryPlist::bigEndian(count, 4);
    for (std::uint32_t index = 0; index < count; ++index) {
        dictionary.push_back(index % 2 == 0 ? '\x01' : '\x02');
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        dictionary.push_back('\x03');
    }
    const std::string large(300000, 'v');
    const auto longText = std::string{'\x5F', '\x12'} + BinaryPlist::bigEndian(large.size(), 4);
    BinaryPlist made;
    made.objects = {dictionary, longText + large, ascii("CFBundleIdentifier"), longText + large};
    // Offsets pass 255 because the dictionary alone is over 300000 bytes, so four-byte offsets are
    // needed; with four objects, references still fit in one byte.
    made.offsetSize = 4;
    // The last identifier key gives the long text. Reading that text anew for each of the 75000
    // entries naming object 3, and again for object 1, would mean tens of gigabytes.
    EXPECT_EQ(InfoPlist::stringsIn(made.bytes(), keys), Strings({{"CFBundleIdentifier", large}}));
}

// A file cut short anywhere reads as damage, never as other values.
TEST_F(InfoPlistTest, TruncatedFilesGiveNothingOrTheirOwnValues) {
    const auto full = written(dictionaryOf(
        {{"CFBundleIdentifier", plist_new_string("dev.tessom.quorvel")},
         {"CFBundleShortVersionString", plist_new_string("Zürich")},
         {"Other", dictionaryOf({{"CFBundleIdentifier", plist_new_string("inner")}})}}));
    const Strings expected = {{"CFBundleIdentifier", "dev.tessom.quorvel"},
                              {"CFBundleShortVersionString", "Zürich"}};
    // The full file must read correctly first. Then every prefix, from empty to one byte short, is
    // read, and any value a prefix yields must equal the full file's value for that key.
    for (const auto& bytes : {full.xml, full.binary}) {
        ASSERT_EQ(InfoPlist::stringsIn(bytes, keys), expected);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            for (const auto& [key, value] : InfoPlist::stringsIn(bytes.substr(0, size), keys)) {
                // Only the two asked keys can appear, and both are in expected. The nested
                // identifier "inner" must never show up as the top level's value.
                EXPECT_EQ(value, expected.at(key)) << "cut at " << size;
            }
        }
    }
}

} // namespace
