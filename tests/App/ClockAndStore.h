#pragma once

#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "TemporaryFolder.h"

#include <QDateTime>

// A store over a domain file of its own and a clock whose time the test sets, in London.
struct ClockAndStore {
    TemporaryFolder folder;
    DefaultsFile defaults{QString::fromStdString(folder.file("dev.tessom.quorvel.plist"))};
    ZoneStore store{defaults};
    QDateTime time = QDateTime::fromString(QStringLiteral("2025-01-13T09:05:00Z"), Qt::ISODate);
    Clock clock{[this] { return time; },
                [] { return *TimeZone::named(QStringLiteral("Europe/London")); }, nullptr};

    void pin(const QString& identifier) { store.addZone(identifier, std::nullopt, true); }
};
