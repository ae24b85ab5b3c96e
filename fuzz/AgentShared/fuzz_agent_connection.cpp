// connection.json, as the helper reads it before it writes a request.
#include "AgentShared/AgentConnection.h"
#include "RecordRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzRecordRoundTrip<AgentConnection>(data, size);
}
