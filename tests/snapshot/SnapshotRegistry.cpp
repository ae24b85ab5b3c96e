#include "SnapshotRegistry.h"

namespace {
// Made on first use, so registrations from any file's static initialisers find it.
std::vector<Snapshot>& registry() {
    static std::vector<Snapshot> snapshots;
    return snapshots;
}
} // namespace

bool registerSnapshot(const QString& name, std::function<QWidget*()> make) {
    registry().push_back({name, std::move(make)});
    return true;
}

const std::vector<Snapshot>& registeredSnapshots() {
    return registry();
}
