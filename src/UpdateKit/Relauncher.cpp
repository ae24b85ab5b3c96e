#include "Relauncher.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace UpdateKit::Relauncher {

namespace {
QString failure() {
    return QCoreApplication::translate("UpdateKit::Relauncher",
                                       "The new version could not be started: %1")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

std::optional<QString> afterExit(const QString& executable, const QStringList& arguments) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<QByteArray> words{QFile::encodeName(executable)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return failure();
    const pid_t child = ::fork();
    if (child < 0) {
        const QString reason = failure();
        ::close(ends[0]);
        ::close(ends[1]);
        return reason;
    }
    if (child == 0) {
        ::close(ends[1]);
        ::setsid();
        char byte;
        while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    // The write end stays open, unused, until this process ends; that end is the child's signal.
    ::close(ends[0]);
    return std::nullopt;
}

} // namespace UpdateKit::Relauncher
