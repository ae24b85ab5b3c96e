/*
 * Entry point that passes its arguments to QuorvelMCP::main and returns its exit status.
 */
#include "MCP/QuorvelMCP.h"

int main(int argc, char** argv) {
    return QuorvelMCP::main(argc, argv);
}
