#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <optional>

// Whether the desktop prefers dark or light: the XDG desktop portal's appearance setting when a
// portal answers, else the lightness of the window colour of the palette the application had
// when this object was made (before the app's own appearance replaced it).
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Preference { none, dark, light };

    explicit DesktopColorScheme(const std::optional<QDBusConnection>& bus,
                                QObject* parent = nullptr);

    Preference preference() const { return m_preference; }
    bool isDark() const;

signals:
    void changed();

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void readFromPortal(QDBusConnection bus);
    void setPreference(const QVariant& portalValue);

    Preference m_preference = Preference::none;
    bool m_paletteIsDark;
};
