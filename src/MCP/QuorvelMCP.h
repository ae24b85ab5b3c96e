#pragma once

// The entry point of quorvel-mcp: serves this product's tools for the Quorvel bundle it belongs
// to. Returns the exit status: 0 once the client closed the connection, 1 after a failed launch
// (its message on standard error).
namespace QuorvelMCP {
int main(int argc, char** argv);
} // namespace QuorvelMCP
