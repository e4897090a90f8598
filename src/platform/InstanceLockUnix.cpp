#include "platform/InstanceLock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isPlainFile(int fd)
{
    struct stat held {};
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode);
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void writeOwner(int fd)
{
    const QByteArray line = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    // Only for whoever looks: a file that keeps older bytes, or none, locks just as well.
    if (::ftruncate(fd, 0) == 0)
        static_cast<void>(::pwrite(fd, line.constData(), static_cast<size_t>(line.size()), 0));
}

} // namespace

InstanceLock::InstanceLock(QString fileName)
    : m_fileName(std::move(fileName))
{}

InstanceLock::~InstanceLock()
{
    if (m_handle < 0)
        return;
    // Removed while still locked: a copy that opened this file in the meantime finds, once it
    // has the lock, that the name is no longer this file, and starts again with the name.
    ::unlink(QFile::encodeName(m_fileName).constData());
    ::close(static_cast<int>(m_handle));
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_handle >= 0)
        return Result::Taken;
    const QByteArray path = QFile::encodeName(m_fileName);
    for (;;) {
        // The lock writes its line into the file it opens: a link or a pipe put in its place is
        // not followed or written to, so no other file is ever cut short.
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0)
            return Result::Failed;
        if (!isPlainFile(fd)) {
            ::close(fd);
            return Result::Failed;
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? Result::Held : Result::Failed;
        }
        if (sameFile(fd, path)) {
            m_handle = fd;
            writeOwner(fd);
            return Result::Taken;
        }
        // The holder removed the file on its way out, after this open: lock the file that the
        // name stands for now.
        ::close(fd);
    }
}

} // namespace platform
