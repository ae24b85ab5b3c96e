#pragma once

#include <QString>
#include <array>
#include <optional>

// The MCP clients the app can prepare. The raw value is also the name shown for the client.
class LocalAgent {
public:
    enum Case { codex, claude, cursor, capy, other };

    constexpr LocalAgent(Case value = codex) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static std::optional<LocalAgent> fromRawValue(const QString& raw);
    // Every client, in the order the picker lists them.
    static const std::array<LocalAgent, 5>& allCases();

    QString rawValue() const;

private:
    Case m_case;
};
