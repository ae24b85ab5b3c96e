#pragma once

#include <QString>

// The desktop entry the app is installed under (dev.tessom.quorvel.desktop). The desktop knows
// the app by its name: its windows' app id, its status item and what it asks GeoClue for.
namespace DesktopEntry {
inline const QString name = QStringLiteral("dev.tessom.quorvel");
} // namespace DesktopEntry
