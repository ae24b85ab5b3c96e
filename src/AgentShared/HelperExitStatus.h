#pragma once

// Exit statuses of the `quorvel` helper. Only success is 0; callers treat every other status as
// failure with the message on standard error, the distinct values tell scripts the cause.
enum class HelperExitStatus : int {
    success = 0,
    commandFailed = 1, // the app answered ok false
    usage = 2,         // argument count or size out of range, nothing sent
    noChannel = 3,     // no runtime container or no channel directory
    appNotRunning = 4, // no connection record, or its process is gone (before or after sending)
    timedOut = 5,      // no answer within the time limit
    badResponse = 6,   // the answer file could not be read or decoded
    requestFailed = 7, // the request file could not be written
    outputFailed = 8,  // the answer could not be written to standard output or error
};
