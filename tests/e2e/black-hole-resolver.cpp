// black-hole-resolver PROGRAM [ARGUMENT...]
//
// Runs PROGRAM where every name lookup waits for good: in user, mount and network namespaces of
// its own (no root needed), with a resolver configuration naming 127.0.0.1, and a UDP socket on
// 127.0.0.1:53 that takes the queries and never answers them. The socket stays open in PROGRAM, so
// the queries it has received show in its /proc/<pid>/net/udp. Exits 77 with the reason when the
// system allows no such namespaces.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int cannotRunHere = 77;

[[noreturn]] void fail(const char* step, int status = EXIT_FAILURE) {
    std::fprintf(stderr, "black-hole-resolver: %s: %s\n", step, std::strerror(errno));
    std::exit(status);
}

void writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        fail(path.c_str(), cannotRunHere);
    ::close(fd);
}

// This user (or root) becomes root of the new user namespace, which it needs to mount and to
// bind port 53; outside, everything it does is still this user's.
void enterNamespaces() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
        fail("user, mount and network namespaces", cannotRunHere);
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("private mounts", cannotRunHere);
}

// A file of our own over a system file, seen only in this mount namespace. Without the system
// file the resolver's defaults hold, which already name only the DNS on 127.0.0.1.
void cover(const char* systemFile, const std::string& text) {
    if (::access(systemFile, F_OK) != 0 && errno == ENOENT)
        return;
    char folder[] = "/tmp/black-hole-resolver-XXXXXX";
    if (!::mkdtemp(folder))
        fail("temporary folder");
    const std::string file = std::string(folder) + "/file";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        fail(file.c_str());
    ::close(fd);
    // The bind keeps the file reachable; its name and folder are not needed any more.
    const bool bound = ::mount(file.c_str(), systemFile, nullptr, MS_BIND, nullptr) == 0;
    const int bindError = errno;
    ::unlink(file.c_str());
    ::rmdir(folder);
    errno = bindError;
    if (!bound)
        fail(systemFile, cannotRunHere);
}

void loopbackUp() {
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &request) != 0)
        fail("loopback");
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (::ioctl(control, SIOCSIFFLAGS, &request) != 0)
        fail("loopback up");
    ::close(control);
}

// Without close-on-exec: the program inherits it, and nobody ever reads it.
void silentServer() {
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("127.0.0.1:53");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: black-hole-resolver PROGRAM [ARGUMENT...]\n");
        return EXIT_FAILURE;
    }
    enterNamespaces();
    // Only the DNS, so that neither /etc/hosts nor a local resolver service can answer; each try
    // waits the longest the resolver allows.
    cover("/etc/nsswitch.conf", "hosts: dns\n");
    cover("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
    loopbackUp();
    silentServer();
    ::execv(argv[1], argv + 1);
    fail(argv[1]);
}
