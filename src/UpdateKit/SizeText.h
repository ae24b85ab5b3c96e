#pragma once

#include <QString>
#include <cstdint>
#include <utility>

namespace UpdateKit::SizeText {

// Two byte counts as people read them, in the unit of the larger ("600 MiB", "512 MiB"), with as
// much precision as it takes for different counts to read differently: whole units, else one
// decimal ("512.2 MiB"), else the bytes themselves ("536870913 bytes"). So a size just over a
// bound never reads as equal to it. Numbers in the default locale.
std::pair<QString, QString> distinct(std::int64_t first, std::int64_t second);

} // namespace UpdateKit::SizeText
