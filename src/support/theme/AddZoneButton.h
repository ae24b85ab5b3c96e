#pragma once

#include <QPushButton>
#include <functional>

// The prominent "Add city" button with a plus, tinted in the palette's action colour.
class AddZoneButton : public QPushButton {
    Q_OBJECT
public:
    explicit AddZoneButton(std::function<void()> action = {}, QWidget* parent = nullptr);

    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_action;
};
