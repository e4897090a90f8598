#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

// Sends the process's standard error into a file while it lives, so that a test can read
// exactly what the code printed there.
class StderrCapture {
public:
    StderrCapture()
    {
        m_file = std::fopen(QFile::encodeName(path()).constData(), "w+b");
        if (!m_file)
            return;
        std::fflush(stderr);
        m_saved = duplicate(2);
        duplicateOnto(fileNumber(m_file), 2);
    }
    ~StderrCapture()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    Q_DISABLE_COPY_MOVE(StderrCapture)

    // Everything written so far; standard error is the terminal again from here on.
    QByteArray take()
    {
        restore();
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not captured>");
    }

private:
    QString path() const { return QDir(m_directory.path()).filePath(QStringLiteral("stderr")); }

    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        duplicateOnto(m_saved, 2);
        closeNumber(m_saved);
        m_saved = -1;
    }

#if defined(Q_OS_WIN)
    static int duplicate(int fd)
    {
        return _dup(fd);
    }
    static void duplicateOnto(int from, int to)
    {
        _dup2(from, to);
    }
    static void closeNumber(int fd)
    {
        _close(fd);
    }
    static int fileNumber(FILE *file)
    {
        return _fileno(file);
    }
#else
    static int duplicate(int fd)
    {
        return dup(fd);
    }
    static void duplicateOnto(int from, int to)
    {
        dup2(from, to);
    }
    static void closeNumber(int fd)
    {
        close(fd);
    }
    static int fileNumber(FILE *file)
    {
        return fileno(file);
    }
#endif

    QTemporaryDir m_directory;
    FILE *m_file = nullptr;
    int m_saved = -1;
};
