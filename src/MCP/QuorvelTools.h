#pragma once

#include "mcp-server/MCPToolDefinition.h"

#include <vector>

namespace QuorvelMCP {
// The twenty tools quorvel-mcp serves, in the order of "tools/list": the shared tools made with
// this product's setting keys, then the city and settings-tab tools. Built anew on each call.
std::vector<MCPToolDefinition> tools();
} // namespace QuorvelMCP
