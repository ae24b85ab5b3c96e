#pragma once

#include "Platform/Workspace.h"

#include <QStringList>
#include <QUrl>
#include <vector>

// A workspace that records what it was asked to open or reveal and answers at once; links and
// folders are taken when `opens` holds, files are shown when `reveals` holds.
class RecordingWorkspace : public Workspace {
public:
    explicit RecordingWorkspace(bool opens = true, bool reveals = true)
        : opens(opens), reveals(reveals) {}

    void open(const QUrl& url, Done done) override {
        opened.push_back(url);
        answer(done, opens);
    }
    void reveal(const QString& path, Done done) override {
        revealed.push_back(path);
        answer(done, reveals);
    }
    void openFolder(const QString& path, Done done) override {
        folders.push_back(path);
        answer(done, opens);
    }

    bool opens;
    bool reveals;
    std::vector<QUrl> opened;
    QStringList revealed;
    QStringList folders;

private:
    static void answer(const Done& done, bool happened) {
        if (done)
            done(happened);
    }
};
