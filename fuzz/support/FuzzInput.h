#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the fuzzers share: the input as bytes, cut into the files one input stands for, and a
// private folder that holds those files for as long as the fuzzer runs.
namespace FuzzInput {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at each line "%%" into `count` parts; missing parts are empty. Seeds stay
// readable files, which a byte-level split by lengths would not give.
inline std::vector<QByteArray> parts(const std::uint8_t* data, std::size_t size, int count) {
    std::vector<QByteArray> result(static_cast<std::size_t>(count));
    const QByteArray input = bytes(data, size);
    qsizetype from = 0;
    for (int part = 0; part < count; ++part) {
        const qsizetype at = part + 1 < count ? input.indexOf("\n%%\n", from) : -1;
        result[static_cast<std::size_t>(part)] = input.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + 4;
    }
    return result;
}

// One private folder for the whole run, emptied before each input so no input sees another's
// files; QTemporaryDir removes it when the fuzzer exits.
inline QDir emptyFolder() {
    static QTemporaryDir folder;
    QDir dir(folder.path());
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir;
}

inline bool write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace FuzzInput
