/*
 * Paints a window background and owns the optional petal animation. paintEvent fills the dirty
 * rect with the sidebar or canvas colour, then, unless reduce transparency or increased contrast
 * is on, the motif and the petal's current placement. rebuildDrift creates the PetalDrift while
 * motion is on, the sidebar is off and the motif shows, and destroys it otherwise; setSidebar,
 * setMotion and every accessibility change call it before repainting.
 */
#include "support/theme/MakerBackground.h"

#include "support/theme/AccessibilityHidden.h"
#include "support/theme/AccessibilitySettings.h"
#include "support/theme/MakerPalette.h"
#include "support/theme/PetalDrift.h"

#include <QPaintEvent>
#include <QPainter>

MakerBackground::MakerBackground(Motif motif, QWidget* parent,
                                 const AccessibilitySettings* accessibility)
    : QWidget(parent),
      m_accessibility(accessibility ? *accessibility : AccessibilitySettings::fallback()),
      m_motif(motif) {
    AccessibilityHidden::hide(*this);
    // Valid because paintEvent first fills every dirty pixel with an opaque base colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_accessibility, &AccessibilitySettings::changed, this, [this] {
        rebuildDrift();
        update();
    });
}

MakerBackground::~MakerBackground() = default;

void MakerBackground::setMotif(Motif motif) {
    m_motif = motif;
    update();
}

void MakerBackground::setSidebar(bool sidebar) {
    m_sidebar = sidebar;
    rebuildDrift();
    update();
}

void MakerBackground::setMotion(bool motion) {
    m_motion = motion;
    rebuildDrift();
    update();
}

bool MakerBackground::showsMotif() const {
    return !m_accessibility.reduceTransparency() && !m_accessibility.increasedContrast();
}

void MakerBackground::rebuildDrift() {
    const bool wanted = m_motion && !m_sidebar && showsMotif();
    // An existing drift is kept, not recreated, so its clock and banked time survive repeated
    // calls.
    if (wanted && !m_drift) {
        m_drift = std::make_unique<PetalDrift>(*this, m_accessibility);
    } else if (!wanted) {
        m_drift.reset();
    }
}

void MakerBackground::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const ColorAppearance appearance = colorAppearanceOf(*this);
    const MakerColor& base = m_sidebar ? MakerPalette::sidebar : MakerPalette::canvas;
    painter.fillRect(event->rect(), base.resolved(appearance));
    if (!showsMotif()) {
        return;
    }
    // The disc and arcs reach past the top-right corner; clipping keeps them within the widget.
    painter.setClipRect(rect());
    MakerMotif::paint(painter, m_motif, size(), appearance);
    // The placement is empty while the petal is not moving, so a paused petal is not drawn.
    if (m_drift && m_drift->placement()) {
        PetalFall::paint(painter, *m_drift->placement(),
                         MakerPalette::blossom.resolved(appearance));
    }
}
