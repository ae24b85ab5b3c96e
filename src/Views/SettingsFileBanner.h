#pragma once

#include <QFrame>

class DefaultsFile;
class QLabel;
class QPushButton;

// A strip at the top of a window while the settings file needs the user's attention: changes
// that could not be saved (with the reason, until a write succeeds), or an unreadable file that
// was moved aside (naming the kept copy, until dismissed). Hidden otherwise.
class SettingsFileBanner : public QFrame {
    Q_OBJECT
public:
    explicit SettingsFileBanner(DefaultsFile& defaults, QWidget* parent = nullptr);

private:
    void refresh();

    DefaultsFile& m_defaults;
    QLabel* m_text;
    QPushButton* m_dismiss;
    QString m_dismissedCopy;
};
