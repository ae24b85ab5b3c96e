#include "ChannelDirectory.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr mode_t directoryMode = 0700;
constexpr mode_t fileMode = 0600;

ChannelDirectory::Failure createMissing(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), directoryMode) != 0 && errno != EEXIST)
            return ChannelDirectory::describeFailure("create", prefix, errno);
        if (slash == std::string::npos)
            return std::nullopt;
    }
}

bool writeAll(int descriptor, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t count =
            ::write(descriptor, content.data() + written, content.size() - written);
        if (count < 0 && errno != EINTR)
            return false;
        if (count > 0)
            written += std::size_t(count);
    }
    return true;
}

} // namespace

std::string ChannelDirectory::filePath(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

ChannelDirectory::Failure ChannelDirectory::prepare() const {
    if (auto failure = createMissing(m_path))
        return failure;
    if (::chmod(m_path.c_str(), directoryMode) != 0)
        return describeFailure("set the permissions of", m_path, errno);
    return std::nullopt;
}

std::optional<std::vector<std::string>> ChannelDirectory::list(Failure* failure) const {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(m_path.c_str()), ::closedir);
    if (!directory) {
        if (failure)
            *failure = describeFailure("list", m_path, errno);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

ChannelDirectory::Failure ChannelDirectory::writeFile(std::string_view name,
                                                      const std::string& content) const {
    // Written under a temporary sibling name (mode 0600 from the start) and renamed into place,
    // so a reader never sees a partial file or one that others could read.
    std::string temporary = filePath(name) + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return describeFailure("create a file in", m_path, errno);
    // No fsync: these files only matter while the app runs, and a rename is atomic without it.
    const bool written = writeAll(descriptor, content);
    const int writeError = errno;
    ::close(descriptor);
    const std::string target = filePath(name);
    const bool placed = written && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!placed) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return describeFailure("write", target, error);
    }
    if (::chmod(target.c_str(), fileMode) != 0)
        return describeFailure("set the permissions of", target, errno);
    return std::nullopt;
}

QString ChannelDirectory::describeFailure(const char* action, std::string_view path, int error) {
    return QStringLiteral("Cannot %1 %2: %3")
        .arg(QLatin1String(action), QString::fromUtf8(path.data(), qsizetype(path.size())),
             QString::fromStdString(std::generic_category().message(error)));
}

void ChannelDirectory::remove(std::string_view name) const {
    ::unlink(filePath(name).c_str());
}

std::string_view ChannelDirectory::extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

std::string_view ChannelDirectory::baseName(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}
