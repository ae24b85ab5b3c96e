#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// A request that fails as a whole. It reaches the client as the JSON-RPC error object of that
// request, never as a tool result. Validation and command functions throw it by value; the
// dispatcher catches it and answers with `errorObject()`.
struct MCPProtocolError {
    enum class Kind {
        parseError,
        invalidRequest,
        methodNotFound,
        invalidParams,
        internalError,
        // The server takes no more requests for now (an implementation-defined server error).
        serverBusy,
    };

    Kind kind;
    std::string detail;

    static MCPProtocolError invalidParams(std::string detail);
    static MCPProtocolError internalError(std::string detail);

    // The JSON-RPC code: -32700, -32600, -32601, -32602, -32603, or -32010 for serverBusy.
    int code() const;
    // The standard words of the kind, ": " and the detail, e.g. "Invalid params: Unknown tool".
    std::string message() const;
    // {"code": code(), "message": message(), "data": {"detail": detail}}
    nlohmann::json errorObject() const;

    bool operator==(const MCPProtocolError&) const = default;
};
