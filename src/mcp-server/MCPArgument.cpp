/*
 * Describes and validates one tool argument. schema() builds its JSON Schema entry, and check()
 * enforces the same constraints on a value the client sent. A bad value throws invalid params, and
 * a type word it does not know throws an internal error.
 */
#include "mcp-server/MCPArgument.h"

#include "mcp-server/MCPProtocolError.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

bool acceptsString(const MCPArgument& argument, const nlohmann::json& value) {
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    // size() counts bytes, so maxBytes 4096 admits 4096 ASCII letters but only 1365 three-byte
    // characters. An embedded NUL is refused whatever the length.
    if (text.size() > argument.maxBytes || text.find('\0') != std::string::npos) {
        return false;
    }
    return argument.choices.empty() || std::find(argument.choices.begin(), argument.choices.end(),
                                                 text) != argument.choices.end();
}

// Only a value decoded as a floating-point number counts: an integer is a different JSON case.
bool isFiniteNumber(const nlohmann::json& value) {
    // A whole number such as 2 is decoded as an integer and so is refused, while 2.0 passes.
    return value.is_number_float() && std::isfinite(value.get<double>());
}

} // namespace

nlohmann::json MCPArgument::schema() const {
    nlohmann::json entry = {{"type", type}, {"description", description}};
    if (type == "string") {
        entry["maxLength"] = maxBytes;
    }
    if (!choices.empty()) {
        entry["enum"] = choices;
    }
    return entry;
}

void MCPArgument::check(const nlohmann::json& value) const {
    if (type == "string") {
        if (!acceptsString(*this, value)) {
            throw MCPProtocolError::invalidParams("Invalid " + name);
        }
    } else if (type == "boolean") {
        if (!value.is_boolean()) {
            throw MCPProtocolError::invalidParams(name + " must be boolean");
        }
    } else if (type == "number") {
        if (!isFiniteNumber(value)) {
            throw MCPProtocolError::invalidParams(name + " must be finite");
        }
    } else {
        // Reached for any type word other than the three handled, so a mistake in a tool table
        // surfaces as an internal error rather than as invalid params.
        throw MCPProtocolError::internalError("Unsupported schema");
    }
}
