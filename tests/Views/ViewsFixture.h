/*
 * Gives each test its own defaults file in a temporary folder, a ZoneStore over it and a clock
 * fixed at one instant in UTC. store() is empty until startStore or startDamagedStore has run, so
 * tests call one of them first. child records a test failure when no widget has the name and then
 * returns null.
 */
#pragma once

#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/PlistValue.h"
#include "TemporaryFolder.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A store over a domain file of its own, started with the given cities (or an unreadable saved
// list), and a clock stopped at 09:05 UTC.
class ViewsFixture : public ::testing::Test {
protected:
    // Any zones the new store starts with are removed first, so the list holds exactly the given
    // identifiers, unpinned and without nicknames.
    void startStore(const QStringList& identifiers) {
        m_store = std::make_unique<ZoneStore>(m_defaults);
        while (!m_store->storedZones().isEmpty())
            m_store->removeZone(m_store->storedZones().first().id);
        for (const QString& identifier : identifiers)
            m_store->addZone(identifier, std::nullopt, false);
    }
    void startDamagedStore() {
        // Marking the store as seeded and writing a string where the saved list belongs leaves the
        // list unreadable, and the assertion checks that the store noticed.
        m_defaults.set(QStringLiteral("quorvel.seeded"), PlistValue::boolean(true));
        m_defaults.set(QStringLiteral("quorvel.zones"), PlistValue::string(QStringLiteral("?")));
        m_store = std::make_unique<ZoneStore>(m_defaults);
        ASSERT_TRUE(m_store->needsStorageRecovery());
    }
    ZoneStore& store() { return *m_store; }
    Clock& clock() { return m_clock; }
    DefaultsFile& defaults() { return m_defaults; }

    template <typename T = QWidget> static T* child(const QWidget& root, const QString& name) {
        T* found = root.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no " << name.toStdString();
        return found;
    }

private:
    TemporaryFolder m_folder;
    // m_folder is declared before this member, so the folder exists before the file path inside it
    // is taken.
    DefaultsFile m_defaults{QString::fromStdString(m_folder.file("dev.tessom.quorvel.plist"))};
    std::unique_ptr<ZoneStore> m_store;
    Clock m_clock{
        [] { return QDateTime::fromString(QStringLiteral("2025-01-13T09:05:00Z"), Qt::ISODate); },
        [] { return *TimeZone::named(QStringLiteral("UTC")); }, nullptr};
};
