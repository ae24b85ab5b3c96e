#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
namespace Posix {
class DirectoryWatch;
}

// Watches a directory for entries added, removed or renamed. The events are read on the GUI
// thread through a socket notifier, which nested event loops (modal dialogs) serve as well.
class ChannelWatch : public QObject {
    Q_OBJECT
public:
    explicit ChannelWatch(QObject* parent = nullptr);
    ~ChannelWatch() override;

    // Starts watching; a description of the failure when the directory cannot be watched.
    std::optional<QString> start(const std::string& directory);

signals:
    // One or more changes happened since the last signal.
    void changed();

private:
    // The notifier goes before the watch, whose descriptor it listens on.
    std::unique_ptr<Posix::DirectoryWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
