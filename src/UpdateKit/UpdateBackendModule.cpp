/*
 * Loads the backend module with dlopen and caches its backend by module path. load holds one mutex
 * across the lookup and the loading, so concurrent first calls load the module once. Only
 * successes are stored, so a failure is tried again next time.
 */
#include "UpdateBackendModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <dlfcn.h>
#include <mutex>

namespace UpdateKit::UpdateBackendModule {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateKit::UpdateBackendModule", text);
}

QString failure(const QString& detail) {
    return tr("A part of the app is missing or damaged (%1). Reinstall the app.").arg(detail);
}

Loaded open(const QString& file) {
    // Now, so that a library the module needs and cannot find fails here rather than in a later
    // call; local, so that its libraries serve the module alone.
    void* handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {nullptr, failure(QString::fromLocal8Bit(::dlerror()))};
    const auto factory =
        reinterpret_cast<UpdateBackendFactory>(::dlsym(handle, updateBackendFactoryName));
    const UpdateBackend* backend = factory ? factory(UpdateBackend::revision) : nullptr;
    if (!backend) {
        ::dlclose(handle);
        return {nullptr, failure(tr("%1 does not belong to this version of the app").arg(file))};
    }
    return {backend, {}};
}

} // namespace

QString path(const QString& bundlePath) {
    return bundlePath + QStringLiteral("/Contents/Frameworks/libUpdateKitBackend.so");
}

Loaded load(const QString& bundlePath) {
    static std::mutex mutex;
    static QHash<QString, const UpdateBackend*> loaded;
    const QString file = path(bundlePath);
    const std::lock_guard lock(mutex);
    // QHash::value gives null for a path not loaded yet, which falls through to opening the
    // module.
    if (const UpdateBackend* backend = loaded.value(file))
        return {backend, {}};
    Loaded result = open(file);
    if (result.backend)
        loaded.insert(file, result.backend);
    return result;
}

} // namespace UpdateKit::UpdateBackendModule
