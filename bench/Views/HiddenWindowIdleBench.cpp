#include "App/MenuBarWindow.h"
#include "Model/Clock.h"
#include "Model/ZoneStore.h"
#include "Platform/DefaultsFile.h"
#include "Platform/TimeZone.h"
#include "Views/ZoneListView.h"

#include <QApplication>
#include <QEventLoop>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// Counts the timer and paint events that reach any object of the app but the measuring timer.
class EventCounter : public QObject {
public:
    explicit EventCounter(const QObject* own) : m_own(own) {}
    int timers = 0;
    int paints = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer && receiver != m_own)
            ++timers;
        else if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    const QObject* m_own;
};

} // namespace

// The city list window with its drifting petal, opened once and then hidden: for the next ten
// seconds nothing should wake it — no timer event and no repaint.
static void BM_HiddenListWindowIdle(benchmark::State& state) {
    QTemporaryDir folder;
    DefaultsFile defaults(folder.filePath(QStringLiteral("domain.plist")));
    ZoneStore store(defaults);
    Clock clock([] { return QDateTime::currentDateTimeUtc(); },
                [] { return *TimeZone::named(QStringLiteral("Europe/Oslo")); }, nullptr);
    MenuBarWindow window;
    window.setContent(new ZoneListView(store, clock, nullptr));
    window.show();
    QApplication::processEvents();
    window.hide();
    QApplication::processEvents();

    QEventLoop loop;
    QTimer tenSeconds;
    tenSeconds.setSingleShot(true);
    QObject::connect(&tenSeconds, &QTimer::timeout, &loop, &QEventLoop::quit);
    EventCounter counter(&tenSeconds);
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        tenSeconds.start(10'000);
        loop.exec();
    }
    qApp->removeEventFilter(&counter);
    state.counters["timer_events"] = counter.timers;
    state.counters["paint_events"] = counter.paints;
}
BENCHMARK(BM_HiddenListWindowIdle)->Iterations(1)->Unit(benchmark::kSecond);
