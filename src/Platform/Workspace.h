#pragma once

#include <QString>
#include <QUrl>

// How the app reaches the desktop's handlers: opening a link or file with its application,
// showing a file in the file manager, opening a folder. Each says whether it happened, so the
// caller can tell the user how to go on by hand.
class Workspace {
public:
    virtual ~Workspace() = default;
    // True when a handler took the link.
    virtual bool open(const QUrl& url) = 0;
    // Shows the file selected in the file manager, else opens the folder that holds it; false
    // when neither happened.
    virtual bool reveal(const QString& path) = 0;
    // True when a handler took the folder.
    virtual bool openFolder(const QString& path) = 0;
};
