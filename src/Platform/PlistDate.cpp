#include "PlistDate.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PlistDate {

const QDateTime& referenceDate() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

qint64 msecsInRange(qint64 msecs) {
    return std::clamp(msecs, qint64(std::numeric_limits<std::int32_t>::min()) * 1000 - 999,
                      qint64(std::numeric_limits<std::int32_t>::max()) * 1000 + 999);
}

double secondsOf(const QDateTime& date) {
    // Whole seconds truncated toward zero and the fraction in microseconds, summed as the
    // reader has always been handed them.
    const qint64 msecs = msecsInRange(referenceDate().msecsTo(date));
    return double(std::int32_t(msecs / 1000)) + double(std::int32_t(msecs % 1000 * 1000)) / 1e6;
}

} // namespace PlistDate
