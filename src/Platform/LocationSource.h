#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>

// Where the computer is: one coarse position fix on request. Answers with fixed() or failed().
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
    // refused: the user or the system denied access, or no location service is running;
    // unavailable: this computer has no way to locate itself; lost: the source failed after it
    // had started.
    enum class Failure { refused, unavailable, lost };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Asks for one fix within `timeout`; the source may answer several times until stop().
    virtual void requestFix(std::chrono::milliseconds timeout) = 0;
    virtual void stop() = 0;

signals:
    void fixed(const LocationSource::Fix& fix);
    void failed(LocationSource::Failure failure);
};
