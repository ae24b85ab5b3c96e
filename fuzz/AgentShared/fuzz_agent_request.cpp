// A request file, as the app reads it from the channel folder.
#include "AgentShared/AgentRequest.h"
#include "RecordRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzRecordRoundTrip<AgentRequest>(data, size);
}
