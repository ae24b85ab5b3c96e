#pragma once

#include <QScrollArea>

// A scroll area that scrolls the control taking the keyboard focus into view, however the focus
// came to it: Tab from outside the area (the settings' tab bar), a control handing it on, a
// shortcut. A focus that leaves the area scrolls nothing, nor does a press of the pointer (the
// release must find the control where it was pressed); a control already in full view stays
// where it is, and one taller or wider than the view (the city list's card stack) shows its own
// current part.
class FocusRevealingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FocusRevealingScrollArea(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void reveal(QWidget* focused);
};
