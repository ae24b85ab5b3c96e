#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File operations on the channel directory. Failures come back as a description for people.
class ChannelDirectory {
public:
    using Failure = std::optional<QString>;

    explicit ChannelDirectory(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }
    std::string filePath(std::string_view name) const;

    // Creates the directory and any missing parent with mode 0700, then sets it to 0700; another
    // user's folder or a file in its place is refused.
    Failure prepare() const;
    // The entry names, hidden ones included, in the order the file system lists them.
    std::optional<std::vector<std::string>> list(Failure* failure = nullptr) const;
    // Replaces the file whole: it becomes visible under its name only once complete, mode 0600.
    Failure writeFile(std::string_view name, const std::string& content) const;
    // Removes the entry, a folder only when it is empty (never a folder's contents); a failure
    // is left to the next clean-up.
    void remove(std::string_view name) const;
    // Renames the entry `from` to `to`, replacing what `to` named; false when that failed (there
    // is no `from` any more).
    bool rename(std::string_view from, std::string_view to) const;
    // Removes the file, true when this call removed it (false when someone else did first).
    bool release(std::string_view name) const;

    // The text after the last dot of a name ("" when there is none), and the text before it.
    static std::string_view extension(std::string_view name);
    static std::string_view baseName(std::string_view name);
    // "Cannot <action> <path>: <the system's text for the error number>".
    static QString describeFailure(const char* action, std::string_view path, int error);

private:
    std::string m_path;
};
