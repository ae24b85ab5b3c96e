#pragma once

#include "Defaults.h"

#include <QObject>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

// The app's defaults domain as one binary property-list file. Reads reload the file when another
// process replaced it; every write replaces the whole file atomically.
//
// A file that cannot be read is never written over: a damaged, unopenable or oversized file is
// moved aside (named by keptCopy), and when that is impossible, or the path holds no regular
// file, the domain lives in memory and writes are refused until the path is usable again. A
// failed or refused write keeps the change in memory, is tried again with the next change and by
// retryPendingWrite(), and is told through saveFailure and one line on standard error per
// episode. GUI thread only.
class DefaultsFile final : public QObject, public Defaults {
    Q_OBJECT
    Q_PROPERTY(QString saveFailure READ saveFailure NOTIFY saveFailureChanged)
    Q_PROPERTY(QString keptCopy READ keptCopy NOTIFY keptCopyChanged)
public:
    // A larger file is treated as damaged, never read.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;

    explicit DefaultsFile(QString path, QObject* parent = nullptr);

    // While one is alive, changes stay in memory (where reads see them, and no other writer's
    // file replaces them); they are written once, when the last one ends. A first start sets
    // several settings at once.
    class WriteBatch {
    public:
        explicit WriteBatch(DefaultsFile& file);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        DefaultsFile& m_file;
    };

    // $XDG_CONFIG_HOME/quorvel/dev.tessom.quorvel.plist (default ~/.config).
    static QString standardPath();

    std::optional<PlistValue> object(const QString& key) override;
    void set(const QString& key, const PlistValue& value) override;
    void remove(const QString& key) override;

    QString path() const { return m_path; }
    // True while the newest changes are only in memory.
    bool lastWriteFailed() const { return !m_saveFailure.isEmpty(); }
    // Why the newest changes are only in memory; empty once a write succeeded.
    QString saveFailure() const { return m_saveFailure; }
    // Where the last unreadable file found at the path was moved to; empty when none was.
    QString keptCopy() const { return m_keptCopy; }

    // Writes the domain again when the last write failed or was refused (the app calls it when
    // it quits).
    void retryPendingWrite();
    // Removes the temporary files that writers which died in the middle of a write left beside
    // the file. Call it at start, before anything writes.
    void removeLeftoverTemporaries() const;

signals:
    void saveFailureChanged();
    void keptCopyChanged();

private:
    void reloadIfChanged();
    void load(const struct stat& status);
    // Writes the domain now, or when the open batches end.
    void save();
    void write();
    // The file cannot be used as the domain: keep it for the user and start empty, or, when it
    // cannot be moved, refuse to write over it.
    void setAside(const QString& why);
    void refuseWrites(const QString& why);
    void recordFailure(const QString& why);
    void recordSuccess();
    // True when the file's identity differs from the one last read or written; records it.
    bool identityChanged(const struct stat& status);
    void forgetIdentity();

    QString m_path;
    PlistValue::Dictionary m_domain;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_modifiedNs = -1;
    qint64 m_size = -1;
    // A write failed: memory holds the newest domain until a write succeeds.
    bool m_pendingWrite = false;
    int m_openBatches = 0;
    // Changes made while batches are open, not yet written.
    bool m_batchedChanges = false;
    // Why the path cannot be written over; empty while it can.
    QString m_unusable;
    QString m_saveFailure;
    QString m_keptCopy;
};
