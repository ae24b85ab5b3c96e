#pragma once

#include <QString>

namespace UpdateKit::MainBundle {

// The bundle the running program belongs to: the folder two levels above the executable's folder
// (…/Quorvel.app/Contents/MacOS/Quorvel → …/Quorvel.app). Needs a QCoreApplication.
QString path();

} // namespace UpdateKit::MainBundle
