#pragma once

#include <QLabel>

// A section caption: the title in upper case, small monospaced letters, widely spaced, muted.
class Eyebrow : public QLabel {
    Q_OBJECT
public:
    explicit Eyebrow(const QString& title = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    QString m_title;
};
