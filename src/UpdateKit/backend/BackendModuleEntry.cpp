// The one symbol the module exports (UpdateBackendFactory); everything else in it stays hidden.
#include "LibraryBackend.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) const UpdateKit::UpdateBackend*
quorvelUpdateBackend(int revision) {
    static const UpdateKit::LibraryBackend backend;
    return revision == UpdateKit::UpdateBackend::revision ? &backend : nullptr;
}

static_assert(std::is_same_v<decltype(&quorvelUpdateBackend), UpdateKit::UpdateBackendFactory>);
