#include "Relauncher.h"

#include "Platform/posix/FileDescriptor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <csignal>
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
    Posix::FileDescriptor readEnd(ends[0]);
    Posix::FileDescriptor writeEnd(ends[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return failure();
    if (child == 0) {
        ::close(writeEnd.get());
        ::setsid();
        // While it waits, the end of this process is asked for in the usual way, whatever
        // handlers the process had set up for it.
        for (const int request : {SIGTERM, SIGINT, SIGHUP})
            ::signal(request, SIG_DFL);
        char byte;
        while (::read(readEnd.get(), &byte, 1) < 0 && errno == EINTR) {
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    // The write end stays open, unused, until this process ends; that end is the child's signal.
    static_cast<void>(writeEnd.release());
    return std::nullopt;
}

} // namespace UpdateKit::Relauncher
