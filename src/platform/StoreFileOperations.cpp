#include "platform/StoreFileOperations.h"

#include "platform/HeldFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#if defined(Q_OS_WIN)
#include "platform/windows/StoreFileAccess.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// QTemporaryFile, which QSaveFile uses, fills its six placeholders with ASCII letters only.
constexpr int kTemporarySuffixLength = 6;

// Qt's write and flush set errno from the call that failed but may lose it in their own error
// text ("Unknown error" for a full disk); errno itself is the system's answer.
QString lastErrorOr(const QFileDevice &file)
{
    const int error = errno;
    return error != 0 ? qt_error_string(error) : file.errorString();
}

#if !defined(Q_OS_WIN)
constexpr qsizetype kReadChunk = 1 << 16;

StoreFileRead readFailure(const QString &reason)
{
    return StoreFileRead{StoreFileRead::Status::Failed, {}, reason};
}
#endif

} // namespace

QString StoreFileOperations::makeDirectories(const QString &path)
{
#if defined(Q_OS_WIN)
    return windows::makeDirectories(path);
#else
    // Level by level from the top, so that the reason is the one of the level that failed.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    for (qsizetype end = 1; end <= native.size(); ++end) {
        if (end < native.size() && native.at(end) != '/')
            continue;
        const QByteArray level = native.left(end);
        if (::mkdir(level.constData(), 0777) == 0)
            continue;
        int error = errno;
        struct stat info {};
        if (error == EEXIST) {
            if (::stat(level.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            error = ENOTDIR;
        }
        return QFile::decodeName(level) + u": " + qt_error_string(error);
    }
    return {};
#endif
}

QString StoreFileOperations::openTemporary(QSaveFile &file)
{
    if (file.open(QIODevice::WriteOnly))
        return {};
    return file.errorString();
}

QString StoreFileOperations::write(QSaveFile &file, const QByteArray &bytes)
{
    errno = 0;
    if (file.write(bytes) == bytes.size())
        return {};
    return lastErrorOr(file);
}

QString StoreFileOperations::flush(QSaveFile &file)
{
    errno = 0;
    if (file.flush())
        return {};
    return lastErrorOr(file);
}

QString StoreFileOperations::syncToDisk(QSaveFile &file)
{
#if defined(Q_OS_WIN)
    // The temporary's Win32 handle is QSaveFile's own; its commit flushes it (FlushFileBuffers).
    Q_UNUSED(file)
    return {};
#else
    const int fd = file.handle();
    for (;;) {
#if defined(Q_OS_LINUX)
        const int result = ::fdatasync(fd);
#else
        const int result = ::fsync(fd);
#endif
        if (result == 0)
            return {};
        if (errno != EINTR)
            return qt_error_string(errno);
    }
#endif
}

QString StoreFileOperations::commit(QSaveFile &file)
{
    if (file.commit())
        return {};
    return file.errorString();
}

QString StoreFileOperations::replaceableReason(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("its folder does not exist");
    if (!folder.isWritable())
        return QStringLiteral("its folder is read-only");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    return {};
}

bool StoreFileOperations::isHeld(const QString &path)
{
    return isHeldByAnotherProgram(path);
}

// A temporary that is not committed is removed with the QSaveFile.
QString replaceFile(StoreFileOperations &operations, const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QString error;
    if (error = operations.openTemporary(file); !error.isEmpty())
        return u"cannot open a temporary file: " + error;
    if (error = operations.write(file, bytes); !error.isEmpty())
        return u"cannot write: " + error;
    if (error = operations.flush(file); !error.isEmpty())
        return u"cannot flush: " + error;
    // Renaming a file whose data may not be on the disk could replace good notes with
    // garbage after a power cut; the old file stays instead.
    if (error = operations.syncToDisk(file); !error.isEmpty())
        return u"cannot sync to disk: " + error;
    if (error = operations.commit(file); !error.isEmpty())
        return u"cannot rename over the old file: " + error;
    return {};
}

StoreFileRead readStoreFile(const QString &path, QByteArray buffer)
{
#if defined(Q_OS_WIN)
    return windows::readStoreFile(path, std::move(buffer));
#else
    // The caller's buffer, kept between reads of a large file: its room is reused, not its bytes.
    StoreFileRead read;
    read.bytes = std::move(buffer);
    read.bytes.resize(0);
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a FIFO in the file's place cannot hang the opening.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return StoreFileRead{StoreFileRead::Status::Absent, {}, {}};
        return readFailure(qt_error_string(error));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return readFailure(qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return readFailure(QStringLiteral("not a regular file"));
    read.bytes.reserve(qsizetype(info.st_size) + 1);
    for (;;) {
        const qsizetype used = read.bytes.size();
        read.bytes.resize(used + kReadChunk);
        const ssize_t got = ::read(fd, read.bytes.data() + used, size_t(kReadChunk));
        if (got < 0) {
            read.bytes.resize(used);
            if (errno == EINTR)
                continue;
            return readFailure(qt_error_string(errno));
        }
        read.bytes.resize(used + got);
        if (got == 0)
            break;
    }
    read.status = StoreFileRead::Status::Read;
    return read;
#endif
}

namespace {

// `fileName`, a dot and the random ASCII letters that QSaveFile adds.
bool isTemporaryOf(QStringView name, QStringView fileName)
{
    if (name.size() != fileName.size() + 1 + kTemporarySuffixLength || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    return std::all_of(name.begin() + fileName.size() + 1, name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

} // namespace

void removeLeftoverTemporaries(const QString &directory, QStringView fileName)
{
    const QFileInfoList candidates =
        QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : candidates) {
        if (info.isFile() && !info.isSymLink() && isTemporaryOf(info.fileName(), fileName))
            QFile::remove(info.filePath());
    }
}

} // namespace platform
