#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace AgentHandoff {

// Any failure of a handoff operation; its description is what the settings section shows.
class Error : public std::exception {
public:
    virtual QString localizedDescription() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The handoff's own failures, with their fixed texts.
class ConnectionError : public Error {
public:
    explicit ConnectionError(std::optional<QString> description)
        : errorDescription(std::move(description)) {}

    static ConnectionError serverMissing();
    static ConnectionError copyFailed();
    // With the reason, when there is one to tell.
    static ConnectionError extensionFailed(const QString& reason = {});

    QString localizedDescription() const override;

    std::optional<QString> errorDescription;
};

// A file-system failure while building a package: what could not be done to which path, and why.
class FileError : public Error {
public:
    FileError(QString action, QString path, int errorNumber);

    QString localizedDescription() const override { return m_description; }

private:
    QString m_description;
};

} // namespace AgentHandoff
