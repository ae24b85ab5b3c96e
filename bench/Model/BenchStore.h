#pragma once

#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"

#include <QTemporaryDir>
#include <memory>

// A store over a real domain file in a temporary folder, holding `count` cities of distinct
// zones, all pinned or none.
class BenchStore {
public:
    BenchStore(int count, bool pinned);
    ZoneStore& store() { return *m_store; }

private:
    QTemporaryDir m_folder;
    DefaultsFile m_defaults{m_folder.filePath("domain.plist")};
    std::unique_ptr<ZoneStore> m_store;
};
