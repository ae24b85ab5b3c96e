/*
 * Maps each client case to its shown name and back, searching the fixed list of cases.
 */
#include "LocalAgent.h"

#include <algorithm>

// An exact, case-sensitive match against each case's name: "Cursor" gives cursor, while "cursor"
// gives nothing.
std::optional<LocalAgent> LocalAgent::fromRawValue(const QString& raw) {
    const auto& cases = allCases();
    const auto match = std::find_if(cases.begin(), cases.end(),
                                    [&raw](LocalAgent agent) { return agent.rawValue() == raw; });
    return match == cases.end() ? std::nullopt : std::optional<LocalAgent>(*match);
}

const std::array<LocalAgent, 5>& LocalAgent::allCases() {
    static const std::array<LocalAgent, 5> cases{codex, claude, cursor, capy, other};
    return cases;
}

QString LocalAgent::rawValue() const {
    // Indexed by the Case value, so this array's order must follow the enum's.
    static const char* const names[] = {"Codex / ChatGPT desktop", "Claude Desktop", "Cursor",
                                        "Capy", "Other MCP client"};
    return QString::fromLatin1(names[m_case]);
}
