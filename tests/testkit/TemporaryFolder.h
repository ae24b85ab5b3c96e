#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh private folder under $TMPDIR (or /tmp), removed with everything in it at destruction.
class TemporaryFolder {
public:
    TemporaryFolder() : TemporaryFolder(standardBase()) {}
    // Under `base` instead, for a test that needs a folder of particular qualities.
    explicit TemporaryFolder(const std::string& base) {
        std::string pattern = base + "/quorvel-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    static std::string standardBase() {
        const char* base = std::getenv("TMPDIR");
        return base && *base ? base : "/tmp";
    }

private:
    std::string m_path;
};
