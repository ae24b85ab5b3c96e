#pragma once

#include "SettingsForm.h"

class Clock;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class ZoneStore;

// The settings' Menu bar tab: the time format, the separator (with its own text for Custom), the
// local indicator, a live preview of the menu-bar text and the number of pinned cities.
class SettingsMenuBarTab : public SettingsForm {
    Q_OBJECT
public:
    SettingsMenuBarTab(ZoneStore& store, Clock& clock, QWidget* parent = nullptr);

    // Shown instead of the menu-bar text while it has no characters.
    static QString emptyPreview() { return QStringLiteral("◎"); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildGlanceSection();
    void buildPinnedSection();
    void showFormat();
    void showSeparator();
    void showCustomSeparator();
    void showIndicator();
    void refreshPreview();
    void refreshPinned();

    ZoneStore& m_store;
    Clock& m_clock;
    QComboBox* m_format = nullptr;
    QComboBox* m_separator = nullptr;
    QLineEdit* m_customSeparator = nullptr;
    QLabel* m_customSeparatorLabel = nullptr;
    QCheckBox* m_indicator = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_pinHint = nullptr;
    QLabel* m_pinnedCount = nullptr;
};
