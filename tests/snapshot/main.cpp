#include "SnapshotRegistry.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

// quorvel-snapshot <out dir> [name filter]: renders every registered state in every appearance
// to <out dir>/<name>-<appearance>.png.
namespace {

bool render(const Snapshot& snapshot, const SnapshotAppearance& appearance, const QDir& out) {
    const ShownSnapshot shown = showSnapshot(snapshot, appearance);
    const QString file = out.filePath(snapshot.name + '-' + appearance.name + ".png");
    if (!shown.window->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    useAppStyle();
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: quorvel-snapshot <out dir> [name filter]\n");
        return 2;
    }
    const QDir out(arguments.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "could not create %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QString filter = arguments.value(2);
    bool ok = true;
    for (const Snapshot& snapshot : registeredSnapshots()) {
        if (!snapshot.name.contains(filter))
            continue;
        for (const SnapshotAppearance& appearance : snapshotAppearances())
            ok = render(snapshot, appearance, out) && ok;
    }
    return ok ? 0 : 1;
}
