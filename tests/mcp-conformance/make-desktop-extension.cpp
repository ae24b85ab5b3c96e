// Builds the Claude Desktop extension package of a bundle, as the app's settings would, and
// prints its path: the official packer then checks the package the app really writes.
#include "support/handoff/AgentHandoff.h"

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: make-desktop-extension <bundle helper> <folder>\n";
        return 2;
    }
    try {
        QTextStream(stdout) << AgentHandoff::desktopExtension(QStringLiteral("Quorvel"),
                                                              arguments[1], arguments[2])
                            << '\n';
        return 0;
    } catch (const std::exception& error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
}
