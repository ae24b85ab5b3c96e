#pragma once

#include "Platform/Workspace.h"

#include <QStringList>
#include <QUrl>
#include <vector>

// A workspace that records what it was asked to open or reveal; links and folders are taken
// when `opens` holds.
class RecordingWorkspace : public Workspace {
public:
    explicit RecordingWorkspace(bool opens = true) : opens(opens) {}

    bool open(const QUrl& url) override {
        opened.push_back(url);
        return opens;
    }
    void reveal(const QString& path) override { revealed.push_back(path); }
    bool openFolder(const QString& path) override {
        folders.push_back(path);
        return opens;
    }

    bool opens;
    std::vector<QUrl> opened;
    QStringList revealed;
    QStringList folders;
};
