#pragma once

#include <QString>
#include <QWidget>

class QFrame;
class QLayout;
class QVBoxLayout;

// One group of a settings form: an optional header over the rounded box that holds the group's
// rows, and whatever notes follow below the box. The box paints itself in the window's colours,
// so its rows keep the window's palette.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header = {}, QWidget* parent = nullptr);

    // Puts `rows` into the box, with the box's insets; the box takes ownership. Once per section.
    void setRows(QLayout* rows);
    // A widget below the box, such as a footer or a status line.
    void addBelow(QWidget* widget);

    QFrame* box() const { return m_box; }

private:
    QVBoxLayout* m_layout;
    QFrame* m_box;
};
