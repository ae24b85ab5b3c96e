/*
 * Maps each error kind to its JSON-RPC code and standard words, from which the message and the
 * error object are built. The two factories cover the kinds that argument and tool validation
 * raise.
 */
#include "mcp-server/MCPProtocolError.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace {

struct KindText {
    int code;
    const char* words;
};

KindText kindText(MCPProtocolError::Kind kind) {
    switch (kind) {
    case MCPProtocolError::Kind::parseError:
        return {-32700, "Parse error"};
    case MCPProtocolError::Kind::invalidRequest:
        return {-32600, "Invalid Request"};
    case MCPProtocolError::Kind::methodNotFound:
        return {-32601, "Method not found"};
    case MCPProtocolError::Kind::invalidParams:
        return {-32602, "Invalid params"};
    case MCPProtocolError::Kind::serverBusy:
        return {-32010, "Server busy"};
    case MCPProtocolError::Kind::internalError:
        // internalError shares the fallback below, which also takes any value outside the enum, so
        // every kind yields a code.
        break;
    }
    return {-32603, "Internal error"};
}

} // namespace

MCPProtocolError MCPProtocolError::invalidParams(std::string detail) {
    return {Kind::invalidParams, std::move(detail)};
}

MCPProtocolError MCPProtocolError::internalError(std::string detail) {
    return {Kind::internalError, std::move(detail)};
}

int MCPProtocolError::code() const {
    return kindText(kind).code;
}

std::string MCPProtocolError::message() const {
    // For example, invalidParams with detail "Missing path" gives "Invalid params: Missing path".
    return std::string(kindText(kind).words) + ": " + detail;
}

nlohmann::json MCPProtocolError::errorObject() const {
    return {{"code", code()}, {"message", message()}, {"data", {{"detail", detail}}}};
}
