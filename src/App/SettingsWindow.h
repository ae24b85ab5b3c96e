#pragma once

#include <QWidget>

// The settings window. It takes the size of its content and cannot be resized beyond it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    // Shows the window, or brings it forward when it is already open.
    void present();

private:
    QWidget* m_content = nullptr;
};
