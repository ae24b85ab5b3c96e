#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

// Shown instead of the list while the saved cities cannot be read: what happened, and the one way
// on, starting a new list while a recovery copy is kept, behind an inline confirmation. A failed
// attempt's message is shown under the controls.
class RecoveryBanner : public QWidget {
    Q_OBJECT
public:
    explicit RecoveryBanner(QWidget* parent = nullptr);

    void setConfirming(bool confirming);
    void setMessage(const std::optional<QString>& message);

signals:
    void startNewListRequested();
    void cancelRequested();
    void confirmRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* makeText(const QString& text, bool headline, QWidget* parent);
    void applyMutedColor();

    QPushButton* m_start;
    QWidget* m_confirmation;
    QLabel* m_message;
    QList<QLabel*> m_mutedTexts;
};
