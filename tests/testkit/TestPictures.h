#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <string>
#include <vector>

// Pictures for release notes that cost their reader far more than their size: written byte by byte
// (JPEG) or compressed with libarchive (SVG), so the tests need no encoder of their own.
namespace TestPictures {

inline std::string bigEndian16(int value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xff)};
}

inline std::string segment(char marker, const std::string& body) {
    return std::string("\xff") + marker + bigEndian16(static_cast<int>(body.size()) + 2) + body;
}

// A grey progressive JPEG of side x side pixels: one DC scan, then `refinements` empty DC
// refinement scans, each of which its decoder still runs over every block of the picture.
inline std::string progressiveJpeg(int side, int refinements) {
    std::string jpeg = "\xff\xd8";
    jpeg += segment('\xdb', std::string(1, '\0') + std::string(64, '\1'));
    jpeg += segment('\xc2', std::string("\x08", 1) + bigEndian16(side) + bigEndian16(side) +
                                std::string("\x01\x01\x11\x00", 4));
    // One DC code, "0" (length 1), for a difference of 0.
    jpeg += segment('\xc4', std::string("\x00\x01", 2) + std::string(16, '\0'));
    jpeg += segment('\xda', std::string("\x01\x01\x00\x00\x00\x00", 6));
    const int blocks = ((side + 7) / 8) * ((side + 7) / 8);
    jpeg += std::string(static_cast<std::size_t>((blocks + 7) / 8), '\0');
    for (int scan = 0; scan < refinements; ++scan)
        jpeg += segment('\xda', std::string("\x01\x01\x00\x00\x00\x10", 6));
    return jpeg + "\xff\xd9";
}

// `text` compressed with gzip, as an .svgz is.
inline std::string gzipped(const std::string& text) {
    std::string compressed(text.size() / 2 + 4096, '\0');
    std::size_t used = 0;
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(),
                                                             archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_raw(writer.get());
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    archive_write_open_memory(writer.get(), compressed.data(), compressed.size(), &used);
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                         archive_entry_free);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_write_header(writer.get(), entry.get());
    archive_write_data(writer.get(), text.data(), text.size());
    archive_write_close(writer.get());
    compressed.resize(used);
    return compressed;
}

// An SVG that inflates to `mebibytes` MiB of empty groups.
inline std::string svgzBomb(int mebibytes) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)";
    const std::string group = "<g/>";
    svg.reserve(static_cast<std::size_t>(mebibytes) << 20);
    while (svg.size() < (static_cast<std::size_t>(mebibytes) << 20))
        svg += group;
    return gzipped(svg + "</svg>");
}

// An SVG whose pictures are the files of those paths.
inline std::string svgNaming(const std::vector<std::string>& paths) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                      R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)";
    for (const std::string& path : paths)
        svg += R"(<image width="8" height="8" xlink:href=")" + path + R"("/>)";
    return svg + "</svg>";
}

} // namespace TestPictures
