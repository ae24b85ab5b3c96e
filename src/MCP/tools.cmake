# The product's tool table, a small library of its own so the server and the tests link the same
# twenty tools.
add_library(quorvel_MCP_tools STATIC ${CMAKE_CURRENT_LIST_DIR}/QuorvelTools.cpp)
target_include_directories(quorvel_MCP_tools PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quorvel_MCP_tools PUBLIC quorvel_mcp_server)
