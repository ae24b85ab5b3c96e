#pragma once

#include <QString>

namespace UpdateKit::VersionComparator {

// Orders version texts as people read them: runs of digits (0 to 9; other scripts' digits are
// letters here) compare as numbers ("1.10" > "1.9"), runs of letters as text, and a version that
// goes on with letters where the other has ended is a pre-release of it ("2.0b1" < "2.0") while one
// that goes on with digits is later ("2.0.1" > "2.0"). Negative, zero or positive like strcmp.
int compare(const QString& left, const QString& right);

} // namespace UpdateKit::VersionComparator
