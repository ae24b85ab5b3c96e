/*
 * Builds one Qt palette per colour appearance from the theme's resolved colours and hands out one
 * shared instance of each. make fills the active roles first, then overrides the disabled and
 * inactive ones.
 */
#include "AppPalettes.h"

#include "support/theme/AppStyle.h"
#include "support/theme/MakerColor.h"
#include "support/theme/MakerPalette.h"

#include <utility>

namespace AppPalettes {

namespace {

// Every role comes from the theme's colours, so a widget that draws with its palette (labels,
// pickers and their pop-ups, menus, tooltips, scroll bars) matches the windows without being
// told.
QPalette make(ColorAppearance appearance) {
    const QColor canvas = MakerPalette::canvas.resolved(appearance);
    const QColor paper = MakerPalette::paper.resolved(appearance);
    const QColor ink = MakerPalette::ink.resolved(appearance);
    const QColor muted = MakerPalette::muted.resolved(appearance);
    const QColor rule = MakerPalette::rule.resolved(appearance);
    const QColor accent = AppStyle::accent.resolved(appearance);
    // Text on the accent uses the appearance's background shade: canvas when dark, paper when
    // light.
    const QColor onAccent = appearance == ColorAppearance::dark ? canvas : paper;

    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, canvas},
        {QPalette::WindowText, ink},
        {QPalette::Base, paper},
        {QPalette::AlternateBase, canvas},
        {QPalette::Text, ink},
        {QPalette::Button, paper},
        {QPalette::ButtonText, ink},
        {QPalette::BrightText, MakerPalette::actionInk.resolved(appearance)},
        {QPalette::Light, blend(paper, ink, 0.96)},
        {QPalette::Midlight, blend(paper, rule, 0.5)},
        {QPalette::Mid, rule},
        {QPalette::Dark, blend(rule, ink, 0.7)},
        {QPalette::Shadow, blend(rule, ink, 0.4)},
        {QPalette::Highlight, accent},
        {QPalette::HighlightedText, onAccent},
        {QPalette::Link, accent},
        {QPalette::LinkVisited, accent},
        {QPalette::PlaceholderText, muted},
        {QPalette::ToolTipBase, paper},
        {QPalette::ToolTipText, ink},
    };
    QPalette palette;
    // Roles set without a group apply to every colour group; the disabled and inactive lines that
    // follow then replace single groups.
    for (const auto& [role, color] : roles)
        palette.setColor(role, color);
    const QColor disabledText = AppStyle::disabledInk.resolved(appearance);
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // A disabled selection shows a mix of accent and paper instead of the full accent.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, blend(accent, paper, 0.45));
    // Inactive keeps the full accent, so a selection looks the same when the window loses focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, accent);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, onAccent);
    return palette;
}

} // namespace

const QPalette& light() {
    // Built on the first call only; later calls return the same object, which lives until the
    // program exits.
    static const QPalette palette = make(ColorAppearance::light);
    return palette;
}

const QPalette& dark() {
    static const QPalette palette = make(ColorAppearance::dark);
    return palette;
}

} // namespace AppPalettes
