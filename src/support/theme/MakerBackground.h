#pragma once

#include "support/theme/MakerMotif.h"

#include <QWidget>
#include <memory>

class AccessibilitySettings;
class PetalDrift;

// A window's background: the canvas colour (or the sidebar colour), a faint motif and, with
// motion, a slowly falling blossom petal. With reduce transparency or increased contrast it is
// the plain base colour. It can be the parent of the window's content or lie behind it;
// decoration only, so assistive technologies skip it.
class MakerBackground : public QWidget {
    Q_OBJECT
public:
    using Motif = MakerMotif::Kind;

    explicit MakerBackground(Motif motif = Motif::horizon, QWidget* parent = nullptr,
                             const AccessibilitySettings* accessibility = nullptr);
    ~MakerBackground() override;

    Motif motif() const { return m_motif; }
    bool sidebar() const { return m_sidebar; }
    bool motion() const { return m_motion; }
    void setMotif(Motif motif);
    void setSidebar(bool sidebar);
    void setMotion(bool motion);

    bool showsMotif() const;
    // The petal layer, present while motion is set, the sidebar is not and the motif shows.
    const PetalDrift* drift() const { return m_drift.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildDrift();

    const AccessibilitySettings& m_accessibility;
    Motif m_motif;
    bool m_sidebar = false;
    bool m_motion = false;
    std::unique_ptr<PetalDrift> m_drift;
};
