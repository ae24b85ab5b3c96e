// A response file, as the helper reads it back from the channel folder.
#include "AgentShared/AgentResponse.h"
#include "RecordRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzRecordRoundTrip<AgentResponse>(data, size);
}
