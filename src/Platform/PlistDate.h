#pragma once

#include <QDateTime>

// Dates as the settings file holds them: seconds from the reference date, 2001-01-01 00:00:00
// UTC. The library that reads the file takes whole seconds and a fraction, both 32 bits wide:
// dates from 1933 to 2069 around the reference date. A date beyond is held at the range's end,
// both ways, so that it neither wraps around nor changes again at every write.
namespace PlistDate {

const QDateTime& referenceDate();

// `msecs` from the reference date, held within the range the file's reader takes.
qint64 msecsInRange(qint64 msecs);

// The seconds the file holds for `date`: whole milliseconds within the range.
double secondsOf(const QDateTime& date);

} // namespace PlistDate
