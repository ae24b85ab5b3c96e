#pragma once

#include "Platform/Workspace.h"

#include <QStringList>
#include <QUrl>
#include <vector>

// A workspace that records what it was asked to open or reveal; links and folders are taken
// when `opens` holds, files are shown when `reveals` holds.
class RecordingWorkspace : public Workspace {
public:
    explicit RecordingWorkspace(bool opens = true, bool reveals = true)
        : opens(opens), reveals(reveals) {}

    bool open(const QUrl& url) override {
        opened.push_back(url);
        return opens;
    }
    bool reveal(const QString& path) override {
        revealed.push_back(path);
        return reveals;
    }
    bool openFolder(const QString& path) override {
        folders.push_back(path);
        return opens;
    }

    bool opens;
    bool reveals;
    std::vector<QUrl> opened;
    QStringList revealed;
    QStringList folders;
};
