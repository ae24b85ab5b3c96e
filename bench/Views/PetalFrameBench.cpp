#include "support/theme/AccessibilitySettings.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/PetalFall.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// One petal frame as the background draws it: the petal's place at this motion time, then
// base, motif and petal clipped to the area the petal moved over.
static void BM_PetalFrame(benchmark::State& state) {
    const QSize area(400, 480);
    QImage target(area, QImage::Format_ARGB32_Premultiplied);
    const QColor canvas = MakerPalette::canvas.resolved(ColorAppearance::light);
    const QColor blossom = MakerPalette::blossom.resolved(ColorAppearance::light);
    double seconds = 3.0;
    QRect previous;
    for (auto _ : state) {
        seconds += 1.0 / 15;
        const auto placement = PetalFall::placement(seconds, area);
        const QRect bounds = placement ? PetalFall::bounds(*placement) : QRect();
        QPainter painter(&target);
        painter.setClipRect(previous.united(bounds));
        painter.fillRect(target.rect(), canvas);
        MakerMotif::paint(painter, MakerMotif::Kind::horizon, area, ColorAppearance::light);
        if (placement) {
            PetalFall::paint(painter, *placement, blossom);
        }
        previous = bounds;
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PetalFrame)->Unit(benchmark::kMicrosecond);

// The whole background, as on a resize or a change of appearance.
static void BM_FullBackground(benchmark::State& state) {
    AccessibilitySettings accessibility;
    MakerBackground background(MakerBackground::Motif::horizon, nullptr, &accessibility);
    background.resize(400, 480);
    QImage target(background.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        background.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FullBackground)->Unit(benchmark::kMicrosecond);
