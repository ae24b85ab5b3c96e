#pragma once

namespace UpdateKit {

// Where an update stands when the user driver is asked about it.
struct UserUpdateState {
    enum class Stage { notDownloaded, downloaded, installing };
    Stage stage = Stage::notDownloaded;
    bool userInitiated = false;
};

} // namespace UpdateKit
