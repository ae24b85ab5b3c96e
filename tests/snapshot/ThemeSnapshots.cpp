#include "SnapshotRegistry.h"
#include "support/theme/AddZoneButton.h"
#include "support/theme/Eyebrow.h"
#include "support/theme/MakerBackground.h"
#include "support/theme/WorldMark.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QWidget* themePieces() {
    auto* background = new MakerBackground(MakerBackground::Motif::horizon);
    background->setMotion(true);
    background->resize(400, 480);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(20, 16, 20, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(new WorldMark);
    header->addWidget(new Eyebrow(QStringLiteral("Your world")));
    header->addStretch();
    header->addWidget(new AddZoneButton);
    column->addLayout(header);
    column->addStretch();
    return background;
}

QWidget* leavesSidebar() {
    auto* background = new MakerBackground(MakerBackground::Motif::leaves);
    background->setSidebar(true);
    background->resize(220, 480);
    return background;
}

const bool registered = registerSnapshot(QStringLiteral("theme-background"), themePieces) &&
                        registerSnapshot(QStringLiteral("theme-leaves-sidebar"), leavesSidebar);

} // namespace
