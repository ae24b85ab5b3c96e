#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// Archives for the tests, written with libarchive: entries given one by one (hostile ones too), or
// a whole folder tree.
namespace TestArchive {

struct Entry {
    std::string path;
    mode_t type = AE_IFREG;
    std::string contents{};
    // The target of a symbolic link, or of a hard link when `hardlink` is set.
    std::string target{};
    bool hardlink = false;
    mode_t permissions = 0644;
};

// A tar archive with the entries: gzip-compressed unless the path ends in ".tar"; a zip when it
// ends in ".zip".
inline void write(const std::string& archivePath, const std::vector<Entry>& entries) {
    const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(),
                                                             archive_write_free);
    if (archivePath.ends_with(".zip")) {
        archive_write_set_format_zip(writer.get());
    } else {
        archive_write_set_format_pax_restricted(writer.get());
        if (!archivePath.ends_with(".tar"))
            archive_write_add_filter_gzip(writer.get());
    }
    archive_write_open_filename(writer.get(), archivePath.c_str());
    for (const Entry& item : entries) {
        const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                             archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        archive_entry_set_filetype(entry.get(), item.type);
        archive_entry_set_perm(entry.get(), item.permissions);
        if (item.hardlink)
            archive_entry_set_hardlink(entry.get(), item.target.c_str());
        else if (item.type == AE_IFLNK)
            archive_entry_set_symlink(entry.get(), item.target.c_str());
        if (item.type == AE_IFREG && !item.hardlink)
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.contents.size()));
        archive_write_header(writer.get(), entry.get());
        if (!item.contents.empty())
            archive_write_data(writer.get(), item.contents.data(), item.contents.size());
    }
    archive_write_close(writer.get());
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every folder, file and link under `folder`, named from `folder`'s own name down.
inline void writeTree(const std::string& archivePath, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<Entry> entries{{folder.filename().string(), AE_IFDIR, {}, {}, false, 0755}};
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Lexically: fs::relative would resolve a link in the tree to where it points.
        const std::string name =
            (folder.filename() / item.path().lexically_relative(folder)).string();
        const auto status = fs::symlink_status(item.path());
        const auto permissions = static_cast<mode_t>(status.permissions() & fs::perms::mask);
        if (fs::is_symlink(status))
            entries.push_back({name, AE_IFLNK, {}, fs::read_symlink(item.path()).string()});
        else if (fs::is_directory(status))
            entries.push_back({name, AE_IFDIR, {}, {}, false, permissions});
        else
            entries.push_back({name, AE_IFREG, readBytes(item.path()), {}, false, permissions});
    }
    write(archivePath, entries);
}

} // namespace TestArchive
