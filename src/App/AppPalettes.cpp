#include "AppPalettes.h"

namespace AppPalettes {

namespace {
struct Colors {
    QColor window, text, base, alternateBase, button, highlight, disabledText, link;
};

QPalette make(const Colors& c) {
    QPalette palette(c.button, c.window);
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.text);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::ToolTipBase, c.base);
    palette.setColor(QPalette::ToolTipText, c.text);
    palette.setColor(QPalette::PlaceholderText, c.disabledText);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, c.link);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    }
    return palette;
}
} // namespace

const QPalette& light() {
    static const QPalette palette =
        make({QColor(0xec, 0xec, 0xec), QColor(0x1d, 0x1d, 0x1f), Qt::white,
              QColor(0xf5, 0xf5, 0xf5), QColor(0xf6, 0xf6, 0xf6), QColor(0x0a, 0x64, 0xd6),
              QColor(0x9a, 0x9a, 0x9a), QColor(0x0a, 0x64, 0xd6)});
    return palette;
}

const QPalette& dark() {
    static const QPalette palette =
        make({QColor(0x2b, 0x2b, 0x2d), QColor(0xf2, 0xf2, 0xf2), QColor(0x1e, 0x1e, 0x20),
              QColor(0x26, 0x26, 0x28), QColor(0x3a, 0x3a, 0x3c), QColor(0x2f, 0x7c, 0xf6),
              QColor(0x7a, 0x7a, 0x7e), QColor(0x5a, 0x9c, 0xff)});
    return palette;
}

} // namespace AppPalettes
