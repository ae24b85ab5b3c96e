#pragma once

#include "Defaults.h"

#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

// The app's defaults domain as one binary property-list file. Reads reload the file when another
// process replaced it; every write replaces the whole file atomically.
class DefaultsFile final : public Defaults {
public:
    explicit DefaultsFile(QString path);

    // $XDG_CONFIG_HOME/quorvel/dev.tessom.quorvel.plist (default ~/.config).
    static QString standardPath();

    std::optional<PlistValue> object(const QString& key) override;
    void set(const QString& key, const PlistValue& value) override;
    void remove(const QString& key) override;

    QString path() const { return m_path; }
    // True while the last write could not be completed (the next write tries again).
    bool lastWriteFailed() const { return m_lastWriteFailed; }

private:
    void reloadIfChanged();
    void write();
    // True when the file's identity differs from the one last read or written; records it.
    bool identityChanged(const struct stat& status);
    void forgetIdentity();

    QString m_path;
    PlistValue::Dictionary m_domain;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_modifiedNs = -1;
    qint64 m_size = -1;
    bool m_lastWriteFailed = false;
};
