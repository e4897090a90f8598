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

// Sends what the process writes to `stream` (stdout or stderr) into a file while it lives, so
// that a test can read exactly what the code printed there. Nothing may be asserted in between
// when the stream is stdout: QtTest writes its results there too.
class StreamCapture {
public:
    explicit StreamCapture(FILE *stream)
        : m_stream(stream)
        , m_fd(fileNumber(stream))
    {
        m_file = std::fopen(QFile::encodeName(path()).constData(), "w+b");
        if (!m_file)
            return;
        std::fflush(m_stream);
        m_saved = duplicate(m_fd);
        duplicateOnto(fileNumber(m_file), m_fd);
    }
    ~StreamCapture()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    Q_DISABLE_COPY_MOVE(StreamCapture)

    // Everything written so far; the stream goes where it went before from here on.
    QByteArray take()
    {
        restore();
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not captured>");
    }

private:
    QString path() const { return QDir(m_directory.path()).filePath(QStringLiteral("captured")); }

    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(m_stream);
        duplicateOnto(m_saved, m_fd);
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
    FILE *m_stream;
    int m_fd;
    FILE *m_file = nullptr;
    int m_saved = -1;
};
