#include "platform/StoreFileOperations.h"

#include "platform/HeldFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <utility>

#if defined(Q_OS_WIN)
#include "platform/windows/StoreFileAccess.h"

#include <QSaveFile>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// QTemporaryFile, which QSaveFile uses, fills its six placeholders with ASCII letters only.
constexpr int kQSaveFileSuffixLength = 6;
constexpr int kTemporaryRandomLength = 8;
constexpr QStringView kTemporaryPrefix = u".~";
constexpr QStringView kTemporaryExtension = u".tmp";

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

#if !defined(Q_OS_WIN)
// Tries at a free temporary name before giving up: eight random characters collide only when
// something else fills the folder with names of this shape.
constexpr int kTemporaryNameTries = 100;

QString randomTemporaryName(QStringView fileName)
{
    static constexpr QStringView kCharacters =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random(kTemporaryRandomLength, Qt::Uninitialized);
    for (QChar &c : random)
        c = kCharacters[QRandomGenerator::global()->bounded(int(kCharacters.size()))];
    return temporaryName(fileName, random);
}

constexpr qsizetype kReadChunk = 1 << 16;

StoreFileRead readFailure(const QString &reason)
{
    return StoreFileRead{StoreFileRead::Status::Failed, {}, reason, {}};
}

QString systemReason()
{
    return qt_error_string(errno);
}
#endif

// A file where a folder should be is named as that, not as a name already taken.
QString lastStepReason()
{
#if defined(Q_OS_WIN)
    return qt_error_string();
#else
    const int error = errno;
    return qt_error_string(error == EEXIST ? ENOTDIR : error);
#endif
}

} // namespace

QString linkRefusedReason()
{
    return QStringLiteral("it is a link, which is never followed");
}

QString folderRefusedReason()
{
    return QStringLiteral("it is a folder");
}

// A device, a pipe or a socket: the user knows none of them by name, only that it is no file.
QString notAFileReason()
{
    return QStringLiteral("it is not a file");
}

QString notRegularReason(const QFileInfo &info)
{
    if (info.isSymLink())
        return linkRefusedReason();
    return info.isDir() ? folderRefusedReason() : notAFileReason();
}

#if !defined(Q_OS_WIN)
QString notRegularReason(mode_t mode)
{
    if (S_ISLNK(mode))
        return linkRefusedReason();
    return S_ISDIR(mode) ? folderRefusedReason() : notAFileReason();
}
#endif

QString tooLargeReason(qint64 size)
{
    constexpr qint64 kMegabyte = qint64(1024) * 1024;
    return u"it is " + QString::number((size + kMegabyte - 1) / kMegabyte) +
           u" MB, more than the " + QString::number(kLargestStoreFile / kMegabyte) +
           u" MB a store file may hold";
}

QString temporaryName(QStringView fileName, QStringView random)
{
    return kTemporaryPrefix + fileName + u'.' + random + kTemporaryExtension;
}

bool isTemporaryName(QStringView name, QStringView fileName)
{
    const qsizetype size = kTemporaryPrefix.size() + fileName.size() + 1 + kTemporaryRandomLength +
                           kTemporaryExtension.size();
    if (name.size() != size || !name.startsWith(kTemporaryPrefix) ||
        !name.endsWith(kTemporaryExtension))
        return false;
    const QStringView middle = name.sliced(kTemporaryPrefix.size());
    if (!middle.startsWith(fileName) || middle[fileName.size()] != u'.')
        return false;
    const QStringView random = middle.sliced(fileName.size() + 1, kTemporaryRandomLength);
    return std::all_of(random.begin(), random.end(), isAsciiLetterOrDigit);
}

#if defined(Q_OS_WIN)

// QSaveFile on Windows: its rename is the system's replace, which the checks for a file held by
// another program rely on. It would write through a link at the file's name, so one is refused
// before it opens and again before it renames.
struct StoreTemporary::Private {
    explicit Private(const QString &path)
        : path(path)
        , file(path)
    {}

    QString refusedLink() const
    {
        return windows::isReparsePoint(path) ? linkRefusedReason() : QString();
    }

    QString path;
    QSaveFile file;
};

StoreTemporary::StoreTemporary(const QString &path)
    : d(std::make_unique<Private>(path))
{}

StoreTemporary::~StoreTemporary() = default;

QString StoreTemporary::open(Naming naming)
{
    Q_UNUSED(naming) // every temporary QSaveFile makes here has a name
    if (QString link = d->refusedLink(); !link.isEmpty())
        return link;
    if (d->file.open(QIODevice::WriteOnly))
        return {};
    return d->file.errorString();
}

QString StoreTemporary::write(const QByteArray &bytes)
{
    errno = 0;
    if (d->file.write(bytes) == bytes.size())
        return {};
    const int error = errno;
    return error != 0 ? qt_error_string(error) : d->file.errorString();
}

QString StoreTemporary::flush()
{
    errno = 0;
    if (d->file.flush())
        return {};
    const int error = errno;
    return error != 0 ? qt_error_string(error) : d->file.errorString();
}

QString StoreTemporary::syncToDisk()
{
    // The temporary's Win32 handle is QSaveFile's own; its commit flushes it (FlushFileBuffers).
    return {};
}

QString StoreTemporary::commit()
{
    if (QString link = d->refusedLink(); !link.isEmpty()) {
        d->file.cancelWriting();
        return link;
    }
    if (d->file.commit())
        return {};
    return d->file.errorString();
}

QString StoreTemporary::temporaryPath() const
{
    return {};
}

#else

// Every call is made relative to the folder opened once, so the file and its temporary are in
// the same folder however the path above it changes meanwhile.
struct StoreTemporary::Private {
    explicit Private(const QString &path)
    {
        const QFileInfo info(path);
        folder = info.absolutePath();
        fileName = info.fileName();
        nativeName = QFile::encodeName(fileName);
    }

    // The file at the name now, not followed: Absent (ENOENT) is fine, anything but a regular
    // file is refused.
    QString refusedTarget(struct stat *found = nullptr) const
    {
        struct stat info {};
        if (::fstatat(dir, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? QString() : systemReason();
        if (found)
            *found = info;
        return S_ISREG(info.st_mode) ? QString() : notRegularReason(info.st_mode);
    }

    // A fresh temporary name made by `make` (which sets errno), tried until one is free.
    template<typename Make>
    QString makeNamed(Make make)
    {
        for (int i = 0; i < kTemporaryNameTries; ++i) {
            const QString name = randomTemporaryName(fileName);
            const QByteArray native = QFile::encodeName(name);
            if (make(native)) {
                temporary = native;
                return {};
            }
            if (errno != EEXIST)
                return systemReason();
        }
        return QStringLiteral("no free name for a temporary file");
    }

    QString folder;
    QString fileName;
    QByteArray nativeName;
    QByteArray temporary; // the temporary's name while it has one
    int dir = -1;
    int fd = -1;
};

StoreTemporary::StoreTemporary(const QString &path)
    : d(std::make_unique<Private>(path))
{}

StoreTemporary::~StoreTemporary()
{
    if (d->fd >= 0)
        ::close(d->fd);
    if (!d->temporary.isEmpty())
        ::unlinkat(d->dir, d->temporary.constData(), 0);
    if (d->dir >= 0)
        ::close(d->dir);
}

QString StoreTemporary::open(Naming naming)
{
    d->dir = ::open(QFile::encodeName(d->folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d->dir < 0)
        return systemReason();
    struct stat existing {};
    existing.st_mode = 0;
    if (QString refused = d->refusedTarget(&existing); !refused.isEmpty())
        return refused;
    // A new file gets the permissions the user's umask gives; until it is complete, a
    // replacement is kept to the user, then takes the old file's.
    const mode_t mode = S_ISREG(existing.st_mode) ? 0600 : 0666;
#if defined(O_TMPFILE)
    // The unnamed file is given its name through /proc, which a container may lack.
    if (naming == Naming::UnnamedFirst && ::access("/proc/self/fd", X_OK) == 0)
        d->fd = ::openat(d->dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    Q_UNUSED(naming)
#endif
    if (d->fd < 0) {
        QString error = d->makeNamed([this, mode](const QByteArray &name) {
            d->fd = ::openat(d->dir, name.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return d->fd >= 0;
        });
        if (!error.isEmpty())
            return error;
    }
    if (S_ISREG(existing.st_mode))
        ::fchmod(d->fd, existing.st_mode & 07777);
    return {};
}

QString StoreTemporary::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(d->fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return systemReason();
        }
        done += wrote;
    }
    return {};
}

QString StoreTemporary::flush()
{
    // Written straight to the system: nothing is held back here.
    return {};
}

QString StoreTemporary::syncToDisk()
{
    for (;;) {
#if defined(Q_OS_LINUX)
        const int result = ::fdatasync(d->fd);
#else
        const int result = ::fsync(d->fd);
#endif
        if (result == 0)
            return {};
        if (errno != EINTR)
            return systemReason();
    }
}

QString StoreTemporary::commit()
{
    // What took the file's place while it was being written is left alone.
    if (QString refused = d->refusedTarget(); !refused.isEmpty())
        return refused;
    if (d->temporary.isEmpty()) {
        // The unnamed temporary gets a name of its own first, then takes the file's by a rename,
        // which replaces the old file in one step.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(d->fd);
        QString error = d->makeNamed([this, &self](const QByteArray &name) {
            return ::linkat(AT_FDCWD, self.constData(), d->dir, name.constData(),
                            AT_SYMLINK_FOLLOW) == 0;
        });
        if (!error.isEmpty())
            return error;
    }
    // A share may report a failed write only as the file is closed.
    const int closed = ::close(std::exchange(d->fd, -1));
    if (closed != 0 && errno != EINTR)
        return systemReason();
    if (::renameat(d->dir, d->temporary.constData(), d->dir, d->nativeName.constData()) != 0)
        return systemReason();
    d->temporary.clear();
    return {};
}

QString StoreTemporary::temporaryPath() const
{
    if (d->temporary.isEmpty())
        return {};
    return QDir(d->folder).filePath(QFile::decodeName(d->temporary));
}

#endif

QString StoreFileOperations::makeDirectories(const QString &path)
{
    if (QDir().mkpath(path))
        return {};
    // QDir does not say why: the system's answer to its last step is read before anything else
    // asks the system again.
    const QString reason = lastStepReason();
    // The level named is the topmost one that is not a folder: where the making stopped.
    QString level = QDir::cleanPath(QDir(path).absolutePath());
    for (QString above = QFileInfo(level).absolutePath();
         above != level && !QFileInfo(above).isDir(); above = QFileInfo(level).absolutePath())
        level = above;
    return QDir::toNativeSeparators(level) + u": " + reason;
}

QString StoreFileOperations::openTemporary(StoreTemporary &file)
{
    return file.open();
}

QString StoreFileOperations::write(StoreTemporary &file, const QByteArray &bytes)
{
    return file.write(bytes);
}

QString StoreFileOperations::flush(StoreTemporary &file)
{
    return file.flush();
}

QString StoreFileOperations::syncToDisk(StoreTemporary &file)
{
    return file.syncToDisk();
}

QString StoreFileOperations::commit(StoreTemporary &file)
{
    return file.commit();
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

// A temporary that is not committed is removed with the StoreTemporary.
QString replaceFile(StoreFileOperations &operations, const QString &path, const QByteArray &bytes)
{
    StoreTemporary file(path);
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
    // Non-blocking, so that a FIFO in the file's place cannot hang the opening; a link at the
    // name is not followed (ELOOP), so what is read is the file in the folder itself.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return StoreFileRead{StoreFileRead::Status::Absent, {}, {}, {}};
        struct stat info {};
        if (error == ELOOP && ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return readFailure(linkRefusedReason());
        return readFailure(qt_error_string(error));
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    // What was opened is judged, not what the name showed a moment before.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return readFailure(systemReason());
    if (!S_ISREG(info.st_mode))
        return readFailure(notRegularReason(info.st_mode));
    if (info.st_size > kLargestStoreFile)
        return readFailure(tooLargeReason(info.st_size));
    read.identity = FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
    read.bytes.reserve(qsizetype(info.st_size) + 1);
    for (;;) {
        const qsizetype used = read.bytes.size();
        // A file that grows while it is read is held to the same limit.
        if (used > kLargestStoreFile)
            return readFailure(tooLargeReason(used));
        read.bytes.resize(used + kReadChunk);
        const ssize_t got = ::read(fd, read.bytes.data() + used, size_t(kReadChunk));
        if (got < 0) {
            read.bytes.resize(used);
            if (errno == EINTR)
                continue;
            return readFailure(systemReason());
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
bool isQSaveFileTemporaryOf(QStringView name, QStringView fileName)
{
    if (name.size() != fileName.size() + 1 + kQSaveFileSuffixLength || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    return std::all_of(name.begin() + fileName.size() + 1, name.end(), isAsciiLetter);
}

// The regular files in `directory`, never a link.
QFileInfoList regularFilesIn(const QString &directory)
{
    QFileInfoList files =
        QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    files.removeIf([](const QFileInfo &info) { return !info.isFile() || info.isSymLink(); });
    return files;
}

} // namespace

void removeLeftoverTemporaries(const QString &directory, QStringView fileName)
{
    for (const QFileInfo &info : regularFilesIn(directory)) {
        const QString name = info.fileName();
        if (isTemporaryName(name, fileName) || isQSaveFileTemporaryOf(name, fileName))
            QFile::remove(info.filePath());
    }
}

void removeStaleTemporaries(const QString &directory, QStringView fileName,
                            std::chrono::seconds age)
{
    // A time ahead of this machine's clock (another machine's, on a share) is never stale.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age.count());
    for (const QFileInfo &info : regularFilesIn(directory)) {
        if (isTemporaryName(info.fileName(), fileName) && info.lastModified().toUTC() <= before)
            QFile::remove(info.filePath());
    }
}

} // namespace platform
