#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

// Where the computer is: one coarse position fix on request. A request is first accepted (once
// the desktop has asked the user, where it asks) and then answered with fixed(), or it ends with
// failed() at any point.
class LocationSource : public QObject {
    Q_OBJECT
public:
    struct Fix {
        double latitude = 0;
        double longitude = 0;
        QDateTime timestamp;
        // Metres; absent when the source did not say.
        std::optional<double> horizontalAccuracy;
    };
    // refused: the user or the system denied access; unavailable: this computer has no location
    // service; lost: the source failed after it had started.
    enum class Failure { refused, unavailable, lost };
    Q_ENUM(Failure)

    // Makes the source of one lookup, owned by `parent`. An empty factory stands for a computer
    // without a location service.
    using Factory = std::function<LocationSource*(QObject* parent)>;

    using QObject::QObject;

    // Asks for one fix; the source may answer several times until stop().
    virtual void requestFix() = 0;
    virtual void stop() = 0;

signals:
    // The service took the request and is locating the computer.
    void accepted();
    void fixed(const LocationSource::Fix& fix);
    void failed(LocationSource::Failure failure);
};
