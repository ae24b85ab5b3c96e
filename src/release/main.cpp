// quorvel-release: the publisher's side of updates. Makes the signing key pair, signs archives
// and writes the appcast that the app reads. Built in the tree for publishing and tests; it is
// not part of the app bundle.
#include "AppcastItemWriter.h"
#include "SigningKey.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The exit status for a malformed command line, given after the usage text; failure is for a
// well-formed command that could not be carried out.
constexpr int usageError = 64;
constexpr int failure = 1;

const char* const usage =
    "usage:\n"
    "  quorvel-release generate-keys <private-key-file>   new key pair; prints the public key\n"
    "  quorvel-release public-key <private-key-file>\n"
    "  quorvel-release sign <private-key-file> <archive>  prints the archive's signature\n"
    "  quorvel-release item <private-key-file> <archive> --version V --url URL\n"
    "        [--short-version S] [--title T] [--notes-file F] [--notes-link URL]\n"
    "  quorvel-release info-item --version V --link URL [--short-version S] [--title T]\n"
    "        [--notes-file F] [--notes-link URL]\n"
    "  quorvel-release feed <title> <item-file>...         an appcast around the items\n";

// The file is read whole in binary mode, so the archive bytes that are measured and signed are
// exactly the file's bytes.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int fail(const std::string& message) {
    std::cerr << "quorvel-release: " << message << "\n";
    return failure;
}

int badUsage() {
    std::cerr << usage;
    return usageError;
}

// This prints its own message, so callers only return the failure status.
std::optional<SigningKey> loadKey(const std::string& path) {
    auto key = SigningKey::load(path);
    if (!key)
        std::cerr << "quorvel-release: no private key in " << path << "\n";
    return key;
}

// The key of words[2] and the bytes of the archive words[3]; a message on stderr when either is
// missing.
std::optional<std::pair<SigningKey, std::string>>
keyAndArchive(const std::vector<std::string>& words) {
    // Callers make sure there are at least four words; words[0] is the program name and words[1]
    // the command.
    const auto key = loadKey(words[2]);
    if (!key)
        return std::nullopt;
    auto archive = readFile(words[3]);
    if (!archive) {
        fail("cannot read " + words[3]);
        return std::nullopt;
    }
    return std::pair{*key, std::move(*archive)};
}

// "--name value" pairs after the positional words; no value when one is unknown or incomplete.
std::optional<std::map<std::string, std::string>> options(const std::vector<std::string>& words,
                                                          std::size_t from) {
    static const std::vector<std::string> known{"--version", "--url",        "--short-version",
                                                "--title",   "--notes-file", "--notes-link",
                                                "--link"};
    std::map<std::string, std::string> values;
    // Words are taken in pairs from `from`. For "item k a --version 2 --url u", from 4 gives
    // {--version: 2, --url: u}. A trailing name without a value, or any unknown name, rejects the
    // whole line; a repeated name keeps its last value.
    for (std::size_t i = from; i < words.size(); i += 2) {
        if (i + 1 >= words.size() || std::find(known.begin(), known.end(), words[i]) == known.end())
            return std::nullopt;
        values[words[i]] = words[i + 1];
    }
    return values;
}

// The fields both kinds of item share; false when the notes file cannot be read.
bool describe(AppcastItemWriter& item, std::map<std::string, std::string>& values) {
    // operator[] inserts an empty string for each absent option, so missing optional fields stay
    // empty and their elements are left out of the item.
    item.version = values["--version"];
    item.shortVersion = values["--short-version"];
    item.title = values["--title"];
    item.notesLink = values["--notes-link"];
    // count tests for the option without inserting it, so a notes file is read only when one was
    // given.
    if (values.count("--notes-file")) {
        const auto notes = readFile(values["--notes-file"]);
        if (!notes)
            return false;
        item.notesHTML = *notes;
    }
    return true;
}

int archiveItem(const std::vector<std::string>& words) {
    auto values = options(words, 4);
    // Options start after the key and archive words. Version and url are required, and this check
    // runs before the key or archive is read.
    if (words.size() < 4 || !values || values->count("--version") == 0 ||
        values->count("--url") == 0)
        return badUsage();
    const auto signing = keyAndArchive(words);
    if (!signing)
        return failure;
    const auto& [key, archive] = *signing;
    AppcastItemWriter item;
    if (!describe(item, *values))
        return fail("cannot read " + (*values)["--notes-file"]);
    item.url = (*values)["--url"];
    // The length and the signature both come from the same bytes, read once, so they describe the
    // same archive.
    item.length = static_cast<std::int64_t>(archive.size());
    item.signature = key.sign(archive);
    std::cout << item.xml();
    return 0;
}

int informationItem(const std::vector<std::string>& words) {
    // No key or archive here: options start right after the command, and a link takes the place of
    // the url, which gives an item without an enclosure.
    auto values = options(words, 2);
    if (!values || values->count("--version") == 0 || values->count("--link") == 0)
        return badUsage();
    AppcastItemWriter item;
    if (!describe(item, *values))
        return fail("cannot read " + (*values)["--notes-file"]);
    item.infoLink = (*values)["--link"];
    std::cout << item.xml();
    return 0;
}

int feed(const std::vector<std::string>& words) {
    if (words.size() < 3)
        return badUsage();
    std::string items;
    // Item files are joined verbatim in the order given; with none, the feed holds only its title.
    for (std::size_t i = 3; i < words.size(); ++i) {
        const auto text = readFile(words[i]);
        if (!text)
            return fail("cannot read " + words[i]);
        items += *text;
    }
    std::cout << AppcastItemWriter::feed(words[2], items);
    return 0;
}

int run(const std::vector<std::string>& words) {
    // With no command given, none of the branches below matches and the usage text is printed.
    const std::string command = words.size() > 1 ? words[1] : std::string();
    // A command with a fixed word count falls through to the usage text when the count differs.
    if (command == "generate-keys" && words.size() == 3) {
        const SigningKey key = SigningKey::generate();
        if (!key.save(words[2]))
            return fail("cannot write a new key to " + words[2] + " (does it exist already?)");
        std::cout << key.publicKeyBase64() << "\n";
        return 0;
    }
    if (command == "public-key" && words.size() == 3) {
        const auto key = loadKey(words[2]);
        if (!key)
            return failure;
        std::cout << key->publicKeyBase64() << "\n";
        return 0;
    }
    if (command == "sign" && words.size() == 4) {
        const auto signing = keyAndArchive(words);
        if (!signing)
            return failure;
        std::cout << signing->first.sign(signing->second) << "\n";
        return 0;
    }
    if (command == "item")
        return archiveItem(words);
    if (command == "info-item")
        return informationItem(words);
    if (command == "feed")
        return feed(words);
    return badUsage();
}

} // namespace

int main(int argc, char** argv) {
    // libsodium must be started before any key is made, loaded or used.
    if (sodium_init() < 0)
        return fail("libsodium could not start");
    return run(std::vector<std::string>(argv, argv + argc));
}
