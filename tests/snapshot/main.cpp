#include "App/AppPalettes.h"
#include "SnapshotRegistry.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <memory>

// quorvel-snapshot <out dir> [name filter]: renders every registered widget in light and in
// dark to <out dir>/<name>-light.png and <name>-dark.png.
namespace {

bool render(const Snapshot& snapshot, const char* appearance, const QPalette& palette,
            const QDir& out) {
    std::unique_ptr<QWidget> widget(snapshot.make());
    widget->setPalette(palette);
    if (!widget->testAttribute(Qt::WA_Resized)) {
        widget->resize(widget->sizeHint());
    }
    widget->show();
    widget->activateWindow();
    if (!QTest::qWaitForWindowActive(widget.get())) {
        std::fprintf(stderr, "%s never became active\n", qPrintable(snapshot.name));
    }
    QTest::qWait(100); // let animations draw a frame
    const QString file = out.filePath(snapshot.name + '-' + appearance + ".png");
    if (!widget->grab().save(file)) {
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
        if (!snapshot.name.contains(filter)) {
            continue;
        }
        ok = render(snapshot, "light", AppPalettes::light(), out) && ok;
        ok = render(snapshot, "dark", AppPalettes::dark(), out) && ok;
    }
    return ok ? 0 : 1;
}
