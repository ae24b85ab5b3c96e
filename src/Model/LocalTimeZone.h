#pragma once

#include "Platform/TimeZone.h"

namespace LocalTimeZone {
// Whether a city's zone is the computer's own: same identifier, or the same zone data.
bool matches(const TimeZone& zone, const TimeZone& local);
} // namespace LocalTimeZone
