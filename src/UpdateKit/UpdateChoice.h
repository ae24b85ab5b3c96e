#pragma once

namespace UpdateKit {

// The user's answer to an update prompt or to the ready-to-install step.
enum class UpdateChoice { install, dismiss, skip };

} // namespace UpdateKit
