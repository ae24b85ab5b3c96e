#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// How the app reaches the desktop's handlers: opening a link or file with its application,
// showing a file in the file manager, opening a folder. Nothing waits for the desktop: each
// returns at once and tells `done`, on the GUI thread, whether it happened (sometimes before it
// returns), so the caller can tell the user how to go on by hand.
class Workspace {
public:
    using Done = std::function<void(bool happened)>;

    virtual ~Workspace() = default;
    // Happened when a handler took the link.
    virtual void open(const QUrl& url, Done done = {}) = 0;
    // Shows the file selected in the file manager, else opens the folder that holds it; did not
    // happen when neither did.
    virtual void reveal(const QString& path, Done done = {}) = 0;
    // Happened when a handler took the folder.
    virtual void openFolder(const QString& path, Done done = {}) = 0;
};
