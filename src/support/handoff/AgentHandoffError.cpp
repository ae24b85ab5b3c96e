/*
 * Builds the handoff's error texts. ConnectionError's factories supply fixed sentences, FileError
 * formats an action, a path and the system's text for an errno, and what() exposes either
 * description as UTF-8.
 */
#include "AgentHandoffError.h"

#include <cstring>

namespace AgentHandoff {

// The UTF-8 copy is kept in the mutable member so the returned pointer stays valid until the next
// what() call or the error's destruction.
const char* Error::what() const noexcept {
    m_what = localizedDescription().toUtf8();
    return m_what.constData();
}

ConnectionError ConnectionError::serverMissing() {
    return ConnectionError(QStringLiteral(
        "The bundled MCP server is missing. Install a release that includes MCP support."));
}

ConnectionError ConnectionError::copyFailed() {
    return ConnectionError(QStringLiteral("Could not copy the MCP configuration. Try again."));
}

ConnectionError ConnectionError::extensionFailed(const QString& reason) {
    const QString failed = QStringLiteral("The Claude extension could not be created.");
    // An empty reason gives the bare sentence; the reason "disk full" gives "The Claude extension
    // could not be created. disk full".
    return ConnectionError(reason.isEmpty() ? failed : failed + QLatin1Char(' ') + reason);
}

QString ConnectionError::localizedDescription() const {
    return errorDescription.value_or(QStringLiteral("The operation could not be completed."));
}

// For example, FileError("read", "/x", ENOENT) reads "Could not read “/x”: " followed by the
// system's text for ENOENT.
FileError::FileError(QString action, QString path, int errorNumber)
    : m_description(QStringLiteral("Could not %1 “%2”: %3.")
                        .arg(action, path, QString::fromLocal8Bit(std::strerror(errorNumber)))) {}

} // namespace AgentHandoff
