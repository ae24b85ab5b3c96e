/*
 * Wraps the POSIX calls on one channel folder, each naming its entries under the stored path.
 * Failures a caller must report become a readable sentence through describeFailure. Removal gives
 * back nothing, and rename and release give back only whether they succeeded.
 */
#include "ChannelDirectory.h"

#include "AgentShared/AgentChannelFiles.h"
#include "Platform/posix/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

// Turns an error code from a helper into a failure description, or into no failure when the code
// is clear.
ChannelDirectory::Failure describe(const char* action, std::string_view path,
                                   std::error_code error) {
    if (!error)
        return std::nullopt;
    return ChannelDirectory::describeFailure(action, path, error.value());
}

} // namespace

std::string ChannelDirectory::filePath(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

ChannelDirectory::Failure ChannelDirectory::prepare() const {
    return describe("create the folder", m_path,
                    Posix::makePrivateFolder(m_path, Posix::ExistingFolder::makePrivate));
}

std::optional<std::vector<std::string>> ChannelDirectory::list(Failure* failure) const {
    // The deleter closes the stream on every return path, including the early one below.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(m_path.c_str()), ::closedir);
    if (!directory) {
        // errno is read straight after opendir, before any other call can overwrite it.
        if (failure)
            *failure = describeFailure("list", m_path, errno);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        // Only the entries for the folder itself and its parent are dropped.
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

ChannelDirectory::Failure ChannelDirectory::writeFile(std::string_view name,
                                                      const std::string& content) const {
    // The failure names the file's own path, while publishing is handed the folder and the name
    // separately.
    return describe("write", filePath(name), AgentChannelFiles::publish(m_path, name, content));
}

QString ChannelDirectory::describeFailure(const char* action, std::string_view path, int error) {
    return QStringLiteral("Cannot %1 %2: %3")
        .arg(QLatin1String(action), QString::fromUtf8(path.data(), qsizetype(path.size())),
             QString::fromStdString(std::generic_category().message(error)));
}

void ChannelDirectory::remove(std::string_view name) const {
    const std::string path = filePath(name);
    // A folder under a channel name goes as well, but only when empty: what it holds is not the
    // channel's to delete, and it is never served either way.
    if (::unlink(path.c_str()) != 0 && errno == EISDIR)
        ::rmdir(path.c_str());
}

bool ChannelDirectory::rename(std::string_view from, std::string_view to) const {
    return ::rename(filePath(from).c_str(), filePath(to).c_str()) == 0;
}

bool ChannelDirectory::release(std::string_view name) const {
    // Only one caller can succeed: a second unlink of the same name finds nothing and returns
    // false.
    return ::unlink(filePath(name).c_str()) == 0;
}

std::string_view ChannelDirectory::extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // A dot at the start does not count: ".hidden" has no extension, "a.b.json" gives "json", and
    // "name." gives an empty one.
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

std::string_view ChannelDirectory::baseName(std::string_view name) {
    const auto dot = name.rfind('.');
    // Mirrors extension: ".hidden" stays whole, "a.b.json" gives "a.b" and "name." gives "name".
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}
