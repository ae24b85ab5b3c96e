#pragma once

#include <QLoggingCategory>

// What updates tell the log rather than the user ("quorvel.updates"): the end of a session nobody
// asked for, feed items left out, an update staged for the quit and how its install went.
Q_DECLARE_LOGGING_CATEGORY(updatesLog)
