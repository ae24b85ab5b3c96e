#pragma once

#include "TemporaryFolder.h"
#include "TestBundle.h"
#include "UpdateKit/UpdateBackendModule.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// An installed app bundle in a temporary folder, holding what the handoff reads: the helper, its
// MCP server, the backend module that writes packages (a link to the build's), and on request the
// Info.plist and the licence notices.
class HandoffBundle {
public:
    static constexpr const char* serverBytes = "#!/bin/sh\nexit 0\n";

    explicit HandoffBundle(bool withServer = true) {
        std::filesystem::create_directories(helpers());
        TestBundle::withBackend(QString::fromStdString(bundle()));
        write(helpers() + "/quorvel", "helper", std::filesystem::perms::owner_all);
        if (withServer)
            write(helpers() + "/quorvel-mcp", serverBytes,
                  std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    }

    // An XML Info.plist whose CFBundleShortVersionString holds `value` (already a plist element).
    void writeShortVersion(const std::string& element) const {
        write(bundle() + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleShortVersionString</key>" +
                  element + "</dict></plist>\n");
    }
    void writeLicences(const std::string& text) const {
        std::filesystem::create_directories(bundle() + "/Contents/Resources");
        write(bundle() + "/Contents/Resources/MCP-Third-Party-Licenses.txt", text);
    }

    std::string bundle() const { return m_folder.file("Apps/Quorvel.app"); }
    std::string helpers() const { return bundle() + "/Contents/Helpers"; }
    std::string executable() const { return helpers() + "/quorvel"; }
    std::string server() const { return helpers() + "/quorvel-mcp"; }
    std::string backendModule() const {
        return UpdateKit::UpdateBackendModule::path(QString::fromStdString(bundle())).toStdString();
    }
    std::string handoffDirectory() const { return m_folder.file("data/Quorvel/Conversations"); }
    const TemporaryFolder& folder() const { return m_folder; }

private:
    static void write(const std::string& path, const std::string& content,
                      std::optional<std::filesystem::perms> perms = std::nullopt) {
        std::ofstream(path, std::ios::binary) << content;
        if (perms)
            std::filesystem::permissions(path, *perms);
    }

    TemporaryFolder m_folder;
};
