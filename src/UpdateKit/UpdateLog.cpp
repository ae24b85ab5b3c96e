/*
 * Defines the logging category that update warnings and notes are written to.
 */
#include "UpdateLog.h"

Q_LOGGING_CATEGORY(updatesLog, "quorvel.updates")
