/*
 * A caption label that shows its title upper-cased while title() returns it as given, and
 * re-resolves its muted text colour whenever its palette changes.
 */
#include "support/theme/Eyebrow.h"

#include "support/theme/MakerPalette.h"

#include <QEvent>
#include <QFontDatabase>

Eyebrow::Eyebrow(const QString& title, QWidget* parent) : QLabel(parent) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    setFont(font);
    setTextFormat(Qt::PlainText);
    setTitle(title);
    applyColor();
}

void Eyebrow::setTitle(const QString& title) {
    m_title = title;
    // QString's case mapping is Unicode's default one, independent of the locale.
    setText(title.toUpper());
}

void Eyebrow::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void Eyebrow::applyColor() {
    const QColor color = MakerPalette::muted.resolved(*this);
    // setPalette sends another PaletteChange to changeEvent; returning when the colour already
    // matches ends that loop.
    if (palette().color(QPalette::WindowText) == color) {
        return;
    }
    QPalette recoloured = palette();
    recoloured.setColor(QPalette::WindowText, color);
    setPalette(recoloured);
}
