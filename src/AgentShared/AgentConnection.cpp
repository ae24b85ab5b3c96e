/*
 * Turns the connection record to and from JSON and makes its launch token. decode reads strictly
 * through AgentRecordFields, so a record that lacks any of the four fields, or has one of the
 * wrong type, gives no value.
 */
#include "AgentConnection.h"

#include "AgentJSON.h"
#include "AgentRecordFields.h"
#include "Platform/posix/UUID.h"

#include <limits>
#include <nlohmann/json.hpp>

std::string AgentConnection::makeToken() {
    return Posix::UUID::random().text() + Posix::UUID::random().text();
}

std::string AgentConnection::encode() const {
    const nlohmann::json record = {
        {"version", version}, {"processID", processID}, {"appPath", appPath}, {"token", token}};
    // An empty text stands for failure, for example an appPath that is not valid UTF-8.
    return AgentJSON::serialize(record).value_or("");
}

std::optional<AgentConnection> AgentConnection::decode(const std::string& json) {
    using namespace AgentRecordFields;
    using Limits = std::numeric_limits<std::int64_t>;
    using ProcessLimits = std::numeric_limits<std::int32_t>;
    const auto object = parseObject(json);
    if (!object) {
        return std::nullopt;
    }
    const auto version = integer(*object, "version", Limits::min(), Limits::max());
    // Bounded to the 32-bit range here so that the cast below keeps the value unchanged.
    const auto processID =
        integer(*object, "processID", ProcessLimits::min(), ProcessLimits::max());
    auto appPath = string(*object, "appPath");
    auto token = string(*object, "token");
    if (!version || !processID || !appPath || !token) {
        return std::nullopt;
    }
    return AgentConnection{*version, static_cast<std::int32_t>(*processID), std::move(*appPath),
                           std::move(*token)};
}
