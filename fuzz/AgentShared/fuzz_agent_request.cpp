#include "AgentShared/AgentRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Whatever a request file holds, decoding must not crash, and a decoded request written again
// must decode to the same request.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto request =
        AgentRequest::decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!request) {
        return 0;
    }
    const std::string encoded = request->encode();
    if (encoded.empty() || AgentRequest::decode(encoded) != request) {
        std::abort();
    }
    return 0;
}
