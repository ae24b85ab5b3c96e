# The product's tool table, a small library of its own so the server and the tests link the same
# twenty tools.
add_library(quorvel_MCP_tools STATIC ${CMAKE_CURRENT_LIST_DIR}/QuorvelTools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuorvelTools.h)
quorvel_export_headers(quorvel_MCP_tools LISTED)
target_link_libraries(quorvel_MCP_tools PUBLIC quorvel_mcp_server)
