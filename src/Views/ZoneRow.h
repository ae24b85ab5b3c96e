#pragma once

#include "FocusedTextInput.h"
#include "Model/MenuBarFormat.h"
#include "Model/SavedZone.h"
#include "Platform/TimeZone.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// One saved city: reorder handle, name (or the nickname field while renaming) above the offset
// subtitle, the city's time, and the pin and edit buttons (save and cancel while renaming). The
// row keeps no state of its own; every action is a signal to the city list.
class ZoneRow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        SavedZone zone;
        QDateTime now;
        MenuBarFormat format = MenuBarFormat::labelTime24;
        bool isLocal = false;
        TimeZone localTimeZone;
        bool isRenaming = false;
        QString draftName;
        bool isReorderHighlighted = false;
        bool canReorder = true;
    };

    explicit ZoneRow(const Content& content, QWidget* parent = nullptr);

    void setContent(const Content& content);
    const Content& content() const { return m_content; }
    // The nickname field while renaming, else null.
    FocusedTextInput* renameField() const { return m_renameField; }

    static QString timeText(const Content& content);
    static QString subtitle(const Content& content);

signals:
    void togglePinRequested();
    void beginRenameRequested();
    void saveRenameRequested();
    void cancelRenameRequested();
    void draftNameEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHandle();
    QWidget* makeNameLine();
    void applyRenaming();
    void applyTexts();
    void fitTimeRoom();
    void applyColors();
    void showRenameField();
    void showNameLine();
    void showRenameButtons(bool renaming);

    Content m_content;
    bool m_showsRenaming = false;
    QLabel* m_handle;
    QVBoxLayout* m_nameBlock;
    QWidget* m_nameLine;
    ElidedLabel* m_name;
    QWidget* m_localBadge;
    QLabel* m_localDot;
    QLabel* m_localText;
    QPointer<FocusedTextInput> m_renameField;
    ElidedLabel* m_subtitle;
    QLabel* m_time;
    QToolButton* m_pin;
    QToolButton* m_edit;
    QWidget* m_cancelRename = nullptr;
    QWidget* m_saveRename = nullptr;
    QHBoxLayout* m_buttons;
};
