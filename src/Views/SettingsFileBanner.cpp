/*
 * Keeps a tinted strip in step with the defaults file's save failure and kept copy. Its text is
 * rebuilt on each change signal and on dismissal. A save failure takes precedence and cannot be
 * dismissed. Otherwise a kept copy is reported until the user dismisses it. Dismissing records
 * that copy's path, so a later, different kept copy shows the banner again.
 */
#include "SettingsFileBanner.h"

#include "Platform/DefaultsFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Paths have no spaces; a zero-width space after each slash lets a long one wrap.
QString breakable(const QString& text) {
    QString result = text;
    // For example, "a/b" becomes "a/", a zero-width space, then "b". The replace works on a local
    // copy, so the caller's string is left as it was.
    return result.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

} // namespace

SettingsFileBanner::SettingsFileBanner(DefaultsFile& defaults, QWidget* parent)
    : QFrame(parent), m_defaults(defaults), m_text(new QLabel(this)),
      m_dismiss(new QPushButton(QStringLiteral("Dismiss"), this)) {
    setObjectName(QStringLiteral("settings-file-banner"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, QColor(255, 214, 102));
    tinted.setColor(QPalette::WindowText, Qt::black);
    setPalette(tinted);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_text->setObjectName(QStringLiteral("settings-file-banner-text"));
    m_text->setWordWrap(true);
    // Plain text keeps characters in a path or a failure reason from being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text, 1);
    m_dismiss->setObjectName(QStringLiteral("settings-file-banner-dismiss"));
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);

    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        m_dismissedCopy = m_defaults.keptCopy();
        refresh();
    });
    connect(&defaults, &DefaultsFile::saveFailureChanged, this, &SettingsFileBanner::refresh);
    connect(&defaults, &DefaultsFile::keptCopyChanged, this, &SettingsFileBanner::refresh);
    refresh();
}

void SettingsFileBanner::refresh() {
    QString text;
    const bool failing = !m_defaults.saveFailure().isEmpty();
    if (failing)
        text = QStringLiteral("Quorvel can't save your changes: ") + m_defaults.saveFailure();
    else if (!m_defaults.keptCopy().isEmpty() && m_defaults.keptCopy() != m_dismissedCopy)
        text = QStringLiteral("Quorvel couldn't read its settings file and started a new one. "
                              "The old file is kept as ") +
               m_defaults.keptCopy();
    m_text->setText(breakable(text));
    // The accessible name gets the text without the inserted zero-width spaces.
    m_text->setAccessibleName(text);
    m_dismiss->setVisible(!failing);
    // An empty text (no failure and no undismissed copy) hides the whole strip.
    setVisible(!text.isEmpty());
}
