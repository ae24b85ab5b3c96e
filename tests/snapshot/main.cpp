#include "SnapshotRegistry.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>

// quorvel-snapshot <out dir> [name filter]: renders every registered state in every appearance
// to <out dir>/<name>-<appearance>.png. Fails when a state cannot be written or draws nothing,
// when no state matches the filter, and, without a filter, when the registry does not hold
// exactly the expected states.
namespace {

// A window that drew nothing shows its background colour alone, or has no pixels at all. (A
// single colour of its own, such as a plain sidebar in increased contrast, is a drawing.)
bool drewNothing(const QWidget& window, const QImage& grabbed) {
    if (grabbed.isNull())
        return true;
    const QImage image = grabbed.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = window.palette().color(window.backgroundRole()).rgba();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(),
                         [background](QRgb pixel) { return pixel == background; }))
            return false;
    }
    return true;
}

bool render(const Snapshot& snapshot, const SnapshotAppearance& appearance, const QDir& out) {
    const ShownSnapshot shown = showSnapshot(snapshot, appearance);
    const QString file = out.filePath(snapshot.name + '-' + appearance.name + ".png");
    const QImage image = shown.window->grab().toImage();
    if (!image.save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    if (drewNothing(*shown.window, image)) {
        std::fprintf(stderr, "%s drew nothing but its background: %s\n", qPrintable(snapshot.name),
                     qPrintable(file));
        return false;
    }
    return true;
}

bool registryHoldsTheExpectedStates() {
    const QStringList faults = snapshotRegistryFaults();
    for (const QString& fault : faults)
        std::fprintf(stderr, "%s\n", qPrintable(fault));
    return faults.isEmpty();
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
    bool ok = filter.isEmpty() ? registryHoldsTheExpectedStates() : true;
    int rendered = 0;
    for (const Snapshot& snapshot : registeredSnapshots()) {
        if (!snapshot.name.contains(filter))
            continue;
        ++rendered;
        for (const SnapshotAppearance& appearance : snapshotAppearances())
            ok = render(snapshot, appearance, out) && ok;
    }
    if (rendered == 0) {
        std::fprintf(stderr, "no state to render\n");
        return 1;
    }
    return ok ? 0 : 1;
}
