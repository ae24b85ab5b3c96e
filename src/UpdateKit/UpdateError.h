#pragma once

#include <QString>

namespace UpdateKit {

// Why the updater could not start, found no update or failed; the description is for people.
struct UpdateError {
    QString description;
};

} // namespace UpdateKit
