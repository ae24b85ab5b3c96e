#pragma once

#include <QToolButton>

// A borderless image-only button beside the rename field (save, cancel). It never takes the
// keyboard focus, and its object name marks it as an edit action, so a click on it is not taken
// for a click outside the field.
class InlineEditButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr auto identifier = "inline-rename-action";

    // `title` is both the tooltip and the accessibility label; an unknown symbol shows no image.
    InlineEditButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyImage();

    QString m_symbol;
};
