/*
 * Paints and drives one city card: a ZoneRow, optionally the zone identifier in small monospace
 * text below it, and an inline remove confirmation inserted between them while a removal is
 * pending. The card keeps only view state (highlight, focus ring, press position) and reports user
 * intent through signals such as pressed, dragRequested, renameRequested, moveRequested and the
 * removal signals, leaving the decision to its owner. Highlighting animates m_highlightLevel
 * between 0 and 1, which paintEvent uses to fade a shadow and an accent tint in or out.
 */
#include "ZoneCard.h"

#include "ZoneCardAccessible.h"
#include "support/theme/AppStyle.h"
#include "support/theme/ElidedLabel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr qreal cornerRadius = 12;
const QColor localBorder(52, 199, 89, int(0.35 * 255));

QFont calloutFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}
} // namespace

ZoneCard::ZoneCard(const ZoneRow::Content& content, bool showsIdentifier, QWidget* parent)
    : QWidget(parent), m_row(new ZoneRow(content, this)),
      m_highlightAnimation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_row);
    if (showsIdentifier) {
        m_identifier = new ElidedLabel(content.zone.identifier, this);
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(10);
        m_identifier->setFont(font);
        m_identifier->setContentsMargins(14, 0, 14, 12);
        stack->addWidget(m_identifier);
    }
    // Each highlight change runs for 140 ms; every animation step stores the level and repaints.
    m_highlightAnimation->setDuration(140);
    m_highlightAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_highlightLevel = value.toReal();
                update();
            });
    connect(m_row, &ZoneRow::beginRenameRequested, this, &ZoneCard::renameRequested);
    addNamedActions();
    applyColors();
}

// The identifier's muted colour and the red of "Remove" follow the light or dark appearance.
void ZoneCard::applyColors() {
    // Skips a null widget, which covers a card without an identifier, and leaves a palette alone
    // when it already holds the colour.
    const auto recolor = [](QWidget* widget, QPalette::ColorRole role, const QColor& color) {
        if (!widget || widget->palette().color(role) == color)
            return;
        QPalette recoloured = widget->palette();
        recoloured.setColor(role, color);
        widget->setPalette(recoloured);
    };
    recolor(m_identifier, QPalette::WindowText, MakerPalette::muted.resolved(*this));
    // The Remove button exists only while a confirmation is shown, so setRemovalPending calls
    // applyColors again after creating it.
    if (m_removal)
        recolor(m_removal->findChild<QWidget*>(QStringLiteral("confirm-remove-city")),
                QPalette::ButtonText, AppStyle::destructive.resolved(*this));
}

void ZoneCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void ZoneCard::addNamedActions() {
    auto* rename = new QAction(QStringLiteral("Rename"), this);
    connect(rename, &QAction::triggered, this, &ZoneCard::renameRequested);
    auto* up = new QAction(QStringLiteral("Move up"), this);
    // Moves are reported as a step of -1 or +1 for the owner to apply.
    connect(up, &QAction::triggered, this, [this] { emit moveRequested(-1); });
    auto* down = new QAction(QStringLiteral("Move down"), this);
    connect(down, &QAction::triggered, this, [this] { emit moveRequested(+1); });
    addActions({rename, up, down});
    ZoneCardAccessible::install();
}

void ZoneCard::setContent(const ZoneRow::Content& content) {
    // Compared before setContent replaces the row's content; the border colour depends on isLocal,
    // so only that change needs a repaint here.
    const bool borderChanges = content.isLocal != m_row->content().isLocal;
    m_row->setContent(content);
    if (m_identifier)
        m_identifier->setText(content.zone.identifier);
    if (borderChanges)
        update();
}

QWidget* ZoneCard::makeRemovalConfirmation() {
    auto* confirmation = new QWidget(this);
    auto* line = new QHBoxLayout(confirmation);
    line->setContentsMargins(14, 0, 14, 12);
    line->setSpacing(12);
    auto* question = new QLabel(QStringLiteral("Remove this city?"), confirmation);
    question->setFont(calloutFont());
    // In the narrow list window the question may need two lines beside the buttons.
    question->setWordWrap(true);
    line->addWidget(question, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), confirmation);
    cancel->setObjectName(QStringLiteral("cancel-remove-city"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), confirmation);
    remove->setObjectName(QStringLiteral("confirm-remove-city"));
    // Return presses the one with the focus.
    for (QPushButton* button : {cancel, remove})
        button->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &ZoneCard::removalCancelled);
    connect(remove, &QPushButton::clicked, this, &ZoneCard::removalConfirmed);
    line->addWidget(cancel);
    line->addWidget(remove);
    return confirmation;
}

void ZoneCard::setRemovalPending(bool pending) {
    // A repeated call with the same value does nothing, so no second confirmation is built and an
    // end with no confirmation never reaches the null pointer.
    if (pending == isRemovalPending())
        return;
    if (pending) {
        m_removal = makeRemovalConfirmation();
        // Index 1 puts the confirmation right below the row and above the identifier, if there is
        // one.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_removal);
        applyColors();
        m_removal->show();
    } else {
        // The confirmation's own button may have sent the signal that ends it.
        m_removal->hide();
        // deleteLater waits for the event loop, so the button whose click led here is not
        // destroyed while its signal is still being delivered; hiding first takes it out of view
        // at once.
        m_removal->deleteLater();
        m_removal = nullptr;
    }
}

void ZoneCard::setFocusRing(bool shown) {
    if (shown == m_focusRing)
        return;
    m_focusRing = shown;
    update();
}

void ZoneCard::focusRemoval(QWidget& before) {
    if (!m_removal)
        return;
    // before is the widget that should precede Cancel in the tab order; focus lands on Remove, so
    // Return confirms.
    auto* cancel = m_removal->findChild<QWidget*>(QStringLiteral("cancel-remove-city"));
    auto* remove = m_removal->findChild<QWidget*>(QStringLiteral("confirm-remove-city"));
    // Made after the rest of the window, they would otherwise come last in the tab order.
    QWidget::setTabOrder(&before, cancel);
    QWidget::setTabOrder(cancel, remove);
    remove->setFocus(Qt::OtherFocusReason);
}

void ZoneCard::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    const qreal target = highlighted ? 1.0 : 0.0;
    // Stopping and restarting from the current level lets a reversal mid-animation carry on from
    // where it is: un-highlighting at level 0.4 animates from 0.4 to 0.
    m_highlightAnimation->stop();
    if (animated) {
        m_highlightAnimation->setStartValue(m_highlightLevel);
        m_highlightAnimation->setEndValue(target);
        m_highlightAnimation->start();
    } else {
        m_highlightLevel = target;
        update();
    }
}

QColor ZoneCard::borderColor() const {
    if (m_highlighted)
        return AppStyle::accent.withOpacity(0.5).resolved(*this);
    if (m_row->content().isLocal)
        return localBorder;
    return AppStyle::line.resolved(*this);
}

void ZoneCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel insets put the 1 px border on pixel centres; the extra 2 px at the bottom leave
    // room for the shadow.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
    if (m_highlightLevel > 0) {
        // A soft shadow below the card, a few widening translucent outlines.
        for (int spread = 1; spread <= 4; ++spread) {
            painter.setPen(Qt::NoPen);
            // Alpha falls as the outline widens: at full highlight, spread 1 gets int(25.5) = 25
            // and spread 4 gets int(6.375) = 6; each outline is shifted 2 px down and grows by
            // spread/2 px at the sides and bottom.
            painter.setBrush(QColor(0, 0, 0, int(0.1 * 255 * m_highlightLevel / spread)));
            painter.drawRoundedRect(
                card.translated(0, 2).adjusted(-spread / 2.0, 0, spread / 2.0, spread / 2.0),
                cornerRadius, cornerRadius);
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(MakerPalette::paper.resolved(*this));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    if (m_highlightLevel > 0) {
        painter.setBrush(AppStyle::accent.withOpacity(0.06 * m_highlightLevel).resolved(*this));
        painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(borderColor(), 1));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    if (m_focusRing) {
        // The ring uses the Active group's Highlight colour whatever the window state, drawn half
        // a pixel inside the border.
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    }
}

void ZoneCard::enterEvent(QEnterEvent* event) {
    emit hoverChanged(true);
    QWidget::enterEvent(event);
}

void ZoneCard::leaveEvent(QEvent* event) {
    emit hoverChanged(false);
    QWidget::leaveEvent(event);
}

void ZoneCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button arms a drag, and its position is kept for the distance check in
        // mouseMoveEvent; every press is accepted so it does not reach the parent.
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
        emit pressed();
    }
    event->accept();
}

void ZoneCard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Moves shorter than the start-drag distance, measured as Manhattan length, are ignored: from
    // (10,10) to (13,14) the length is 3 + 4 = 7.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Clearing m_pressed makes dragRequested fire at most once per press.
    m_pressed = false;
    emit dragRequested();
}

void ZoneCard::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}

void ZoneCard::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed only while a confirmation is shown; otherwise it goes on to QWidget's
    // handling.
    if (event->key() == Qt::Key_Escape && m_removal) {
        emit removalCancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZoneCard::contextMenuEvent(QContextMenuEvent* event) {
    // The owner gets the global position to place its menu; accepting the event keeps a parent
    // from handling it too.
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
