/*
 * Installs a Qt message handler. Messages in categories under the app's prefix are written to
 * standard error as bare text, flushed at once. Every other message goes to the handler that was
 * installed before.
 */
#include "StandardError.h"

#include <cstdio>
#include <cstring>

namespace StandardError {

namespace {

// sizeof minus one leaves out the terminating NUL, so strncmp compares only the prefix.
constexpr char appCategories[] = "quorvel.";
QtMessageHandler qtHandler = nullptr;

void write(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category == nullptr ||
        std::strncmp(context.category, appCategories, sizeof appCategories - 1) != 0)
        return qtHandler(type, context, message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void tell(Category category, const QString& line) {
    qCWarning(category, "Quorvel: %s", qUtf8Printable(line));
}

void writeLinesPlain() {
    const QtMessageHandler previous = qInstallMessageHandler(write);
    // On a second call the previous handler is `write` itself, and storing it would make `write`
    // forward to itself forever.
    if (previous != write)
        qtHandler = previous;
}

} // namespace StandardError
