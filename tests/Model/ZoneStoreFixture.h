#pragma once

#include "DomainReader.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A store over a real defaults domain file in a private temporary folder.
class ZoneStoreFixture : public ::testing::Test {
protected:
    QString domainPath() const { return m_folder.filePath("dev.tessom.quorvel.plist"); }
    DefaultsFile& defaults() { return *m_defaults; }

    // Starts the store as a new process would: over a freshly opened domain.
    ZoneStore& start() {
        m_store.reset();
        m_defaults = std::make_unique<DefaultsFile>(domainPath());
        m_store = std::make_unique<ZoneStore>(*m_defaults);
        return *m_store;
    }

    // Whether `operation` wrote `key`: the key is removed first, then looked for again.
    bool writes(const QString& key, const std::function<void()>& operation) {
        m_defaults->remove(key);
        operation();
        return m_defaults->object(key).has_value();
    }

    QJsonObject domain() const { return readDomainWithPython(domainPath()); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<DefaultsFile> m_defaults = std::make_unique<DefaultsFile>(domainPath());
    std::unique_ptr<ZoneStore> m_store;
};
