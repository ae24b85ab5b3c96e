#pragma once

#include "TemporaryFolder.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Standard error of this process collected in a file while the object lives.
class CapturedErrors {
public:
    CapturedErrors() : m_saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int file = ::open(m_file.file("stderr").c_str(), O_WRONLY | O_CREAT, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~CapturedErrors() { restore(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    // What was written, line by line; standard error goes back to where it went before.
    QStringList lines() {
        restore();
        QFile file(QString::fromStdString(m_file.file("stderr")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    TemporaryFolder m_file;
    int m_saved;
};
