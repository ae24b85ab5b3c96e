/*
 * Shows one saved zone as a row whose whole display derives from a Content value. The constructor
 * and setContent both run applyRenaming, then fitTimeRoom, applyTexts and applyColors. setContent
 * compares old and new content, so the time width is refitted only on a format change. Colours are
 * redone only when highlight, reorder ability, pin or local state changes, while the texts are
 * reapplied every time. Renaming swaps the name line for a FocusedTextInput and swaps pin and edit
 * for cancel and save buttons; these are created on entering a rename and deleted on leaving it.
 * The event filter turns a double-click on the name line into a rename request and a font change
 * on the time label into a new time width.
 */
#include "ZoneRow.h"

#include "FocusedTextInput.h"
#include "InlineEditButton.h"
#include "Model/MenuBarFormatter.h"
#include "Model/ZoneLabel.h"
#include "Model/ZoneOffset.h"
#include "support/theme/AccessibilityHidden.h"
#include "support/theme/AppStyle.h"
#include "support/theme/ElidedLabel.h"
#include "support/theme/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {
// A fixed green for the local dot, not taken from the palette, so it is the same in every theme.
const QColor localGreen(52, 199, 89);

// Starts from a default QFont and sizes it in pixels, not points.
QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QToolButton* makeImageButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(28, 32);
    button->setIconSize(QSize(15, 15));
    // The list is one tab stop; its keys and context menu reach what these buttons do.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The text colour at reduced alpha, overwriting any alpha it had: opacity 1.0 gives alpha 0.55,
// and 0.3 gives 0.165.
QColor secondary(const QWidget& widget, qreal opacity) {
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(opacity * 0.55);
    return color;
}
} // namespace

ZoneRow::ZoneRow(const Content& content, QWidget* parent) : QWidget(parent), m_content(content) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addWidget(makeHandle());

    auto* nameBlock = new QWidget(this);
    nameBlock->setToolTip(QStringLiteral("Double-click to rename. Drag to reorder."));
    m_nameBlock = new QVBoxLayout(nameBlock);
    m_nameBlock->setContentsMargins(0, 0, 0, 0);
    m_nameBlock->setSpacing(5);
    m_nameBlock->addWidget(makeNameLine());
    // A second line rather than a cut word: "+10h, tomorrow" must not end as "tomor…".
    m_subtitle = new ElidedLabel(QString(), nameBlock, 2);
    m_subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_subtitle->setFont(systemFont(11, QFont::Normal));
    m_nameBlock->addWidget(m_subtitle);
    layout->addWidget(nameBlock, 1);
    layout->addSpacing(4);

    m_time = new QLabel(this);
    QFont timeFont = systemFont(22, QFont::Normal);
    timeFont.setFamily(QStringLiteral("monospace"));
    timeFont.setStyleHint(QFont::Monospace);
    m_time->setFont(timeFont);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The filter catches font changes on the time label so its fixed width can be refitted.
    m_time->installEventFilter(this);
    layout->addWidget(m_time);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(4);
    m_pin = makeImageButton(this);
    connect(m_pin, &QToolButton::clicked, this, &ZoneRow::togglePinRequested);
    m_edit = makeImageButton(this);
    m_edit->setToolTip(QStringLiteral("Edit nickname"));
    connect(m_edit, &QToolButton::clicked, this, &ZoneRow::beginRenameRequested);
    m_buttons->addWidget(m_pin);
    m_buttons->addWidget(m_edit);
    layout->addLayout(m_buttons);

    // applyRenaming runs first so that, for content that starts mid-rename, the field exists
    // before applyTexts fills it. m_showsRenaming starts false, so a renaming content creates the
    // field here.
    applyRenaming();
    fitTimeRoom();
    applyTexts();
    applyColors();
}

QWidget* ZoneRow::makeHandle() {
    m_handle = new QLabel(this);
    m_handle->setFixedWidth(10);
    m_handle->setToolTip(QStringLiteral("Drag to reorder"));
    AccessibilityHidden::hide(*m_handle);
    return m_handle;
}

QWidget* ZoneRow::makeNameLine() {
    m_nameLine = new QWidget(this);
    m_nameLine->setToolTip(QStringLiteral("Double-click to rename"));
    // The filter turns a double-click on the name line into a rename request.
    m_nameLine->installEventFilter(this);
    auto* line = new QHBoxLayout(m_nameLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_name = new ElidedLabel(QString(), m_nameLine);
    m_name->setFont(systemFont(14, QFont::DemiBold));
    line->addWidget(m_name);

    m_localBadge = new QWidget(m_nameLine);
    m_localBadge->setToolTip(QStringLiteral("This computer’s current time zone"));
    auto* badge = new QHBoxLayout(m_localBadge);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    m_localDot = new QLabel(m_localBadge);
    m_localDot->setFixedSize(6, 6);
    m_localText = new QLabel(QStringLiteral("Local"), m_localBadge);
    m_localText->setFont(systemFont(11, QFont::Medium));
    // Only the dot and its word are hidden from accessibility; the badge itself carries the
    // accessible name set in applyTexts.
    AccessibilityHidden::hide(*m_localDot);
    AccessibilityHidden::hide(*m_localText);
    badge->addWidget(m_localDot);
    badge->addWidget(m_localText);
    line->addWidget(m_localBadge);
    line->addStretch(1);
    return m_nameLine;
}

void ZoneRow::setContent(const Content& content) {
    // Only these fields decide whether applyColors runs; any other change leaves the icons and
    // palettes as they were.
    const bool colorsChange = content.isReorderHighlighted != m_content.isReorderHighlighted ||
                              content.canReorder != m_content.canReorder ||
                              content.zone.isPinned != m_content.zone.isPinned ||
                              content.isLocal != m_content.isLocal;
    // A new format has a different widest time, so the time label's fixed size must be refitted.
    const bool formatChanges = content.format != m_content.format;
    m_content = content;
    // applyRenaming compares against the shown state, so calling it on every update changes
    // nothing unless renaming starts or stops.
    applyRenaming();
    if (formatChanges)
        fitTimeRoom();
    applyTexts();
    if (colorsChange)
        applyColors();
}

QString ZoneRow::timeText(const Content& content) {
    const auto zone = TimeZone::named(content.zone.identifier);
    // An identifier that names no time zone shows the placeholder instead of a time.
    if (!zone)
        return QStringLiteral("--:--");
    return MenuBarFormatter::timeString(content.format, content.now, *zone);
}

QString ZoneRow::subtitle(const Content& content) {
    const QString& identifier = content.zone.identifier;
    const auto zone = TimeZone::named(identifier);
    // For an unknown zone, the raw identifier stands in for the offset text.
    if (!zone)
        return identifier;
    const QString offset = ZoneOffset::info(*zone, content.now, content.localTimeZone).subtitle();
    if (!content.zone.customLabel)
        return offset;
    // When a nickname replaces the name, the subtitle brings back the city name: the city name,
    // then " · ", then the offset text.
    return ZoneLabel::cityName(identifier) + QStringLiteral(" · ") + offset;
}

void ZoneRow::applyTexts() {
    const QString name = m_content.zone.displayName();
    const QString time = timeText(m_content);
    m_name->setText(name);
    m_subtitle->setText(subtitle(m_content));
    m_time->setText(time);
    // For example, the name "Home" with the time "09:30" gives "Time in Home: 09:30".
    m_time->setAccessibleName(QStringLiteral("Time in %1: %2").arg(name, time));
    m_localBadge->setVisible(m_content.isLocal);
    // The identifier goes into the object name, so each row's badge has its own name.
    m_localBadge->setObjectName(QStringLiteral("local-time-zone-") + m_content.zone.identifier);
    m_localBadge->setAccessibleName(QStringLiteral("Your time zone: ") + name);
    const bool pinned = m_content.zone.isPinned;
    m_pin->setToolTip(pinned ? QStringLiteral("Unpin from menu bar")
                             : QStringLiteral("Pin to menu bar"));
    m_pin->setAccessibleName((pinned ? QStringLiteral("Unpin ") : QStringLiteral("Pin ")) + name);
    m_edit->setAccessibleName(QStringLiteral("Rename ") + name);
    // Only while renaming; this keeps the field's text in step with the draft held in the content.
    if (m_renameField)
        m_renameField->setBoundText(m_content.draftName);
}

// Every row of a format gives its time the room of the format's widest time (in the monospaced
// face no time of the format is wider), so the times line up and the name beside them keeps its
// width as the digits change. The room is fixed in both directions: a new time then only
// repaints its label, where a label free to grow would ask the whole list to lay out again at
// every tick.
void ZoneRow::fitTimeRoom() {
    // The widest time of the format is measured in the label's own font. The label gets exactly
    // that width and the font's line height.
    const QFontMetrics metrics(m_time->font());
    const QString widest = MenuBarFormatter::widestTimeString(m_content.format);
    m_time->setFixedSize(metrics.boundingRect(QRect(), Qt::TextSingleLine, widest).width(),
                         metrics.height());
}

void ZoneRow::applyColors() {
    // While the row is highlighted for reordering, the handle uses the accent at 0.9; otherwise it
    // uses the text colour at alpha 0.165.
    const QColor handle = m_content.isReorderHighlighted
                              ? AppStyle::accent.withOpacity(0.9).resolved(*this)
                              : secondary(*this, 0.3);
    // Rows that cannot reorder show no handle, but the label keeps its fixed 10-pixel width, so
    // the rest of the row does not shift.
    m_handle->setPixmap(m_content.canReorder
                            ? SymbolIcon::pixmap(QStringLiteral("line.3.horizontal"), 10, handle,
                                                 devicePixelRatioF(), SymbolIcon::Weight::medium)
                            : QPixmap());
    const QColor muted = MakerPalette::muted.resolved(*this);
    QPalette mutedPalette = m_subtitle->palette();
    mutedPalette.setColor(QPalette::WindowText, muted);
    m_subtitle->setPalette(mutedPalette);
    m_localText->setPalette(mutedPalette);
    // The dot is repainted at the current device pixel ratio; at ratio 2 it is a 12 by 12 pixmap
    // shown as 6 by 6.
    QPixmap dot(QSize(6, 6) * devicePixelRatioF());
    dot.setDevicePixelRatio(devicePixelRatioF());
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(localGreen);
        painter.drawEllipse(QRectF(0, 0, 6, 6));
    }
    m_localDot->setPixmap(dot);
    const bool pinned = m_content.zone.isPinned;
    m_pin->setIcon(
        SymbolIcon::icon(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                         pinned ? AppStyle::accent.resolved(*this) : secondary(*this, 1.0)));
    m_edit->setIcon(SymbolIcon::icon(QStringLiteral("pencil"), secondary(*this, 1.0)));
}

void ZoneRow::changeEvent(QEvent* event) {
    // The colours are recomputed before the base class handles the change.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

bool ZoneRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_nameLine && event->type() == QEvent::MouseButtonDblClick) {
        emit beginRenameRequested();
        // Returning true consumes the double-click, so the name line gets nothing further from it.
        return true;
    }
    // Not consumed: the font change still reaches the label after the width is refitted.
    if (watched == m_time && event->type() == QEvent::FontChange)
        fitTimeRoom();
    return QWidget::eventFilter(watched, event);
}

void ZoneRow::applyRenaming() {
    // Only a change in renaming state acts, so updates during a rename do not recreate the field
    // or lose its cursor.
    if (m_content.isRenaming == m_showsRenaming)
        return;
    m_showsRenaming = m_content.isRenaming;
    if (m_showsRenaming)
        showRenameField();
    else
        showNameLine();
    showRenameButtons(m_showsRenaming);
}

void ZoneRow::showRenameField() {
    const QString city = ZoneLabel::cityName(m_content.zone.identifier);
    // The field's label names the city derived from the identifier, not the current nickname.
    m_renameField = new FocusedTextInput(
        FocusedTextInput::Kind::nameField, QStringLiteral("Nickname for ") + city,
        QStringLiteral("City name"), QStringLiteral("city-nickname"), this);
    m_renameField->setFixedHeight(26);
    m_renameField->setBoundText(m_content.draftName);
    connect(m_renameField, &FocusedTextInput::boundTextEdited, this, &ZoneRow::draftNameEdited);
    connect(m_renameField, &FocusedTextInput::saveRequested, this, &ZoneRow::saveRenameRequested);
    // Losing focus saves, just as the save request does.
    connect(m_renameField, &FocusedTextInput::focusLostCommitted, this,
            &ZoneRow::saveRenameRequested);
    connect(m_renameField, &FocusedTextInput::cancelRequested, this,
            &ZoneRow::cancelRenameRequested);
    m_nameLine->hide();
    // Index 0 puts the field above the subtitle, where the hidden name line sat.
    m_nameBlock->insertWidget(0, m_renameField);
    m_renameField->show();
}

void ZoneRow::showNameLine() {
    if (m_renameField) {
        // The field may be the sender of the signal that ended the rename.
        m_renameField->disconnect(this);
        m_renameField->hide();
        m_renameField->deleteLater();
        // Null from here on, so applyTexts no longer writes to the field.
        m_renameField = nullptr;
    }
    m_nameLine->show();
}

void ZoneRow::showRenameButtons(bool renaming) {
    // Pin and edit are hidden, not deleted, and come back when the rename ends.
    m_pin->setVisible(!renaming);
    m_edit->setVisible(!renaming);
    if (renaming) {
        auto* cancel = new InlineEditButton(QStringLiteral("xmark"),
                                            QStringLiteral("Cancel rename (Escape)"), this);
        auto* save = new InlineEditButton(QStringLiteral("checkmark"),
                                          QStringLiteral("Save name (Return)"), this);
        connect(cancel, &QToolButton::clicked, this, &ZoneRow::cancelRenameRequested);
        connect(save, &QToolButton::clicked, this, &ZoneRow::saveRenameRequested);
        m_buttons->addWidget(cancel);
        m_buttons->addWidget(save);
        // Kept so that ending the rename can find and remove exactly these two buttons.
        m_cancelRename = cancel;
        m_saveRename = save;
    } else {
        // Each pointer is checked because both are null when no rename buttons were ever made.
        for (QWidget* button : {m_cancelRename, m_saveRename}) {
            if (!button)
                continue;
            // Disconnected first, so the button sends no more signals to the row before it is
            // deleted later.
            button->disconnect(this);
            button->hide();
            button->deleteLater();
        }
        m_cancelRename = m_saveRename = nullptr;
    }
}
