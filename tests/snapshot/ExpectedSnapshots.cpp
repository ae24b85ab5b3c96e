#include "SnapshotRegistry.h"

// Every window state the snapshot sources register, by source. A state added there is added here
// too; one that stops registering (its source left out of the build, its line removed) is then
// reported rather than quietly not rendered.
const QStringList& expectedSnapshotNames() {
    static const QStringList names{
        // ThemeSnapshots.cpp
        QStringLiteral("theme-background"),
        QStringLiteral("theme-leaves-sidebar"),
        QStringLiteral("theme-controls"),
        // CollectionSnapshots.cpp
        QStringLiteral("collection-three-cities"),
        QStringLiteral("collection-renaming"),
        QStringLiteral("collection-removal-pending"),
        QStringLiteral("collection-long-texts"),
        QStringLiteral("collection-empty"),
        QStringLiteral("collection-recovery"),
        // AddCitySnapshots.cpp
        QStringLiteral("city-list-three-cities"),
        QStringLiteral("city-list-empty"),
        QStringLiteral("city-list-recovery"),
        QStringLiteral("city-list-keyboard-focus"),
        QStringLiteral("city-list-removal-pending"),
        QStringLiteral("city-list-seconds-a-day-ahead"),
        QStringLiteral("city-list-add-city"),
        QStringLiteral("add-city-suggestions"),
        QStringLiteral("add-city-search"),
        QStringLiteral("add-city-no-results"),
        QStringLiteral("add-city-located"),
        QStringLiteral("add-city-location-message"),
        // SettingsSnapshots.cpp
        QStringLiteral("settings-cities"),
        QStringLiteral("settings-add-city-sheet"),
        QStringLiteral("settings-menu-bar"),
        QStringLiteral("settings-menu-bar-long-preview"),
        QStringLiteral("settings-menu-bar-empty-preview"),
        QStringLiteral("settings-general"),
        QStringLiteral("settings-general-manual-setup"),
        // UpdateSnapshots.cpp
        QStringLiteral("update-checking"),
        QStringLiteral("update-found"),
        QStringLiteral("update-information-only"),
        QStringLiteral("update-found-notes-link"),
        QStringLiteral("update-downloading"),
        QStringLiteral("update-ready"),
    };
    return names;
}
