#pragma once

#include "UpdateBackend.h"

#include <QString>

namespace UpdateKit::UpdateBackendModule {

// Where a bundle keeps its backend module: <bundle>/Contents/Frameworks/libUpdateKitBackend.so.
QString path(const QString& bundlePath);

struct Loaded {
    // Null when the module cannot be used; `error` then says why, for people.
    const UpdateBackend* backend = nullptr;
    QString error;
};

// The backend of the bundle at `bundlePath`, loaded on the first call for that bundle and kept
// for the life of the process. A module that is missing, damaged or made by another build is an
// error, tried again on the next call. Any thread; the first call blocks while the libraries load.
Loaded load(const QString& bundlePath);

} // namespace UpdateKit::UpdateBackendModule
