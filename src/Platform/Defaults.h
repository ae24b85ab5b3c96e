#pragma once

#include "PlistValue.h"

#include <QString>
#include <optional>

// A user-defaults domain: named property-list values. The model depends on this interface only;
// DefaultsFile is the real domain file, tests may hand in their own.
class Defaults {
public:
    virtual ~Defaults() = default;
    // The value under the key as stored now (changes another process made are seen).
    virtual std::optional<PlistValue> object(const QString& key) = 0;
    // Stores the value; the in-memory domain keeps it even when writing the file fails.
    virtual void set(const QString& key, const PlistValue& value) = 0;
    virtual void remove(const QString& key) = 0;
};
