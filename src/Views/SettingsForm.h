#pragma once

#include "FocusRevealingScrollArea.h"

#include <QString>

class QFormLayout;
class QLabel;
class QVBoxLayout;

// A settings tab's grouped form: sections stacked on the paper colour, each an optional header
// over a rounded box of rows and an optional footer, scrolling when they do not fit and to the
// control that takes the focus.
class SettingsForm : public FocusRevealingScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section; the returned layout takes its rows (labelled rows and whole-width widgets).
    QFormLayout* addSection(const QString& header = {}, const QString& footer = {});
    // A section that brings its own look.
    void addSectionWidget(QWidget* section);
    // A whole-width note in the callout size and the muted colour.
    QLabel* addNote(QFormLayout* section, const QString& text);

    // Gives a label the note style: wrapping, callout size, muted colour for `reference`'s
    // palette. A form restores the colour on palette changes itself; others call again.
    static void styleAsNote(QLabel* label, const QWidget& reference);

protected:
    void markMuted(QLabel* label);
    // Shows a failure message in the destructive colour.
    void markFailure(QLabel* label);
    void changeEvent(QEvent* event) override;

private:
    QLabel* makeMutedLabel(const QString& text);
    void applyColors();

    QWidget* m_page;
    QVBoxLayout* m_sections;
};
