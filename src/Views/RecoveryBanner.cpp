/*
 * Lays out the recovery banner as one column: a warning-symbol title, an explanation, the start
 * button, a hidden confirmation block with Cancel and a confirming button, and a message label.
 * The buttons only emit signals. The owner answers with setConfirming, which swaps the start
 * button for the confirmation block, and with setMessage, which shows or hides the message. Body
 * texts are collected as they are made, so their muted colour can be applied again on each palette
 * change.
 */
#include "RecoveryBanner.h"

#include "support/theme/MakerPalette.h"
#include "support/theme/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Headlines get 13 px at demibold weight; body text gets 12 px at the default weight.
QFont textFont(bool headline) {
    QFont font;
    font.setPixelSize(headline ? 13 : 12);
    if (headline)
        font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

RecoveryBanner::RecoveryBanner(QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* title = new QWidget(this);
    auto* titleLine = new QHBoxLayout(title);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(6);
    auto* symbol = new QLabel(title);
    // Rendered as a pixmap at the widget's device pixel ratio, so it stays sharp on high-density
    // screens.
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle"), 14,
                                         palette().color(QPalette::WindowText),
                                         devicePixelRatioF()));
    titleLine->addWidget(symbol);
    auto* titleText = new QLabel(QStringLiteral("Saved cities could not be read"), title);
    titleText->setFont(textFont(true));
    titleLine->addWidget(titleText);
    titleLine->addStretch(1);
    stack->addWidget(title);

    stack->addWidget(makeText(
        QStringLiteral("Your original saved data has not been changed. You can close the app "
                       "and seek help, or start a new list while keeping a recovery copy on "
                       "this computer."),
        false, this));

    m_start = new QPushButton(QStringLiteral("Start a new city list…"), this);
    m_start->setObjectName(QStringLiteral("recover-city-storage"));
    connect(m_start, &QPushButton::clicked, this, &RecoveryBanner::startNewListRequested);
    stack->addWidget(m_start, 0, Qt::AlignLeft);

    m_confirmation = new QWidget(this);
    auto* confirmation = new QVBoxLayout(m_confirmation);
    confirmation->setContentsMargins(0, 0, 0, 0);
    confirmation->setSpacing(12);
    confirmation->addWidget(
        makeText(QStringLiteral("Start a new city list?"), true, m_confirmation));
    confirmation->addWidget(makeText(QStringLiteral("The unreadable data will be kept "
                                                    "separately on this computer. Your new list "
                                                    "will be empty."),
                                     false, m_confirmation));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_confirmation);
    cancel->setObjectName(QStringLiteral("cancel-city-recovery"));
    connect(cancel, &QPushButton::clicked, this, &RecoveryBanner::cancelRequested);
    confirmation->addWidget(cancel, 0, Qt::AlignLeft);
    auto* confirm =
        new QPushButton(QStringLiteral("Keep recovery copy and start new list"), m_confirmation);
    confirm->setObjectName(QStringLiteral("confirm-city-recovery"));
    // Only the button-text role is replaced, in a copy of the button's own palette, so the rest of
    // its look still follows the style.
    QPalette destructive = confirm->palette();
    destructive.setColor(QPalette::ButtonText, QColor(0xD7, 0x3A, 0x31));
    confirm->setPalette(destructive);
    connect(confirm, &QPushButton::clicked, this, &RecoveryBanner::confirmRequested);
    confirmation->addWidget(confirm, 0, Qt::AlignLeft);
    stack->addWidget(m_confirmation);

    // Made through makeText, so the message also wraps and joins the muted list. It starts empty
    // and is hidden by setMessage below.
    m_message = makeText(QString(), false, this);
    stack->addWidget(m_message);
    // Must run after every makeText call: a label made later would keep its default colour until
    // the next palette change.
    applyMutedColor();
    setConfirming(false);
    setMessage(std::nullopt);
}

QLabel* RecoveryBanner::makeText(const QString& text, bool headline, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textFont(headline));
    label->setWordWrap(true);
    // Only non-headline labels join the muted list; headlines keep the palette's normal text
    // colour.
    if (!headline)
        m_mutedTexts.append(label);
    return label;
}

void RecoveryBanner::setConfirming(bool confirming) {
    m_start->setVisible(!confirming);
    m_confirmation->setVisible(confirming);
}

void RecoveryBanner::setMessage(const std::optional<QString>& message) {
    // An empty optional hides the label. An empty string still shows it, as an empty label.
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

void RecoveryBanner::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        applyMutedColor();
    QWidget::changeEvent(event);
}

void RecoveryBanner::applyMutedColor() {
    for (QLabel* label : m_mutedTexts) {
        QPalette muted = label->palette();
        // The colour is resolved against the banner, not the label, so every muted label takes the
        // same colour from the banner's palette.
        muted.setColor(QPalette::WindowText, MakerPalette::muted.resolved(*this));
        label->setPalette(muted);
    }
}
