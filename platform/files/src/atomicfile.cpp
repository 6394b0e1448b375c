#include "files/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace files {

namespace {

QString randomTag()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return tag;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts what was written to a file (or to a folder's entries) on the disk.
bool syncToDisk(const QString &path, bool folder)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
#else
    if (folder)
        return true;   // Windows makes the rename durable through MOVEFILE_WRITE_THROUGH
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return _commit(file.handle()) == 0;
#endif
}

bool replace(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

enum class Kind { Missing, Regular, Folder, Stream, Other };

// What the name is now, the name itself (a link is not followed here).
Kind kindOf(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    if (S_ISREG(info.st_mode))
        return Kind::Regular;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return Kind::Stream;
    return Kind::Other;
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Kind::Missing;
    return info.isDir() ? Kind::Folder : info.isFile() ? Kind::Regular : Kind::Other;
#endif
}

QString canonicalFolderOf(const QString &path)
{
    return QDir(QFileInfo(path).absolutePath()).canonicalPath();
}

// The name a write to `path` replaces. A symbolic link is followed only while
// it stays in the folder the name was given in ("latest.pdf" -> "2024-12.pdf"):
// a link planted in a shared output folder must never make a job replace a
// file elsewhere.
QString followLinksInFolder(const QString &path)
{
    const QString folder = canonicalFolderOf(path);
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        const QString targetFolder = canonicalFolderOf(target);
        if (folder.isEmpty() || targetFolder != folder)
            throw WriteError(path, u"it is a symbolic link to \"%1\", outside its folder; "
                                   u"name the file itself or remove the link"_s.arg(target));
        current = QDir(folder).filePath(QFileInfo(target).fileName());
    }
    throw WriteError(path, u"too many levels of symbolic links"_s);
}

} // namespace

// QFile takes a short write (a full disk half-way through a block) as
// success and drops the rest; here every byte is written or the file fails.
class AtomicFile::CheckedFile : public QFile {
public:
    using QFile::QFile;

    bool failed() const { return m_failed; }
    // Why the last write failed: the system's word for it where there is one
    // (Qt's text for a failed flush can be "Unknown error").
    QString reason() const { return m_reason.isEmpty() ? (errno ? systemError() : errorString()) : m_reason; }
    // Bytes the file must hold when everything written reached it.
    qint64 expectedSize() const { return m_end; }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 start = pos();
        for (qint64 done = 0; done < length;) {
            errno = 0;
            const qint64 written = QFile::writeData(data + done, length - done);
            if (written <= 0) {
                m_failed = true;
                m_reason = errno ? systemError() : errorString();
                return -1;
            }
            done += written;
        }
        m_end = std::max(m_end, start + length);
        return length;
    }

private:
    bool m_failed = false;
    QString m_reason;
    qint64 m_end = 0;
};

AtomicFile::AtomicFile(const QString &path, Streams streams)
{
    if (path.isEmpty())
        throw WriteError(path, u"no file name was given"_s);
    m_path = followLinksInFolder(path);
    switch (kindOf(m_path)) {
    case Kind::Missing:
    case Kind::Regular:
        break;
    case Kind::Folder:
        throw WriteError(path, u"it is a folder"_s);
    case Kind::Stream:
        // Renaming a file over a device or a pipe would replace it (and leave
        // the pipe's reader with nothing): written as it is, or not at all.
        if (streams == Streams::Refuse)
            throw WriteError(path, u"it is a device or a pipe; this file must be a regular file"_s);
        m_direct = true;
        m_tempPath = m_path;
        return;
    case Kind::Other:
        throw WriteError(path, u"it is neither a regular file, a character device nor a pipe"_s);
    }

    const QFileInfo target(m_path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = target.dir().filePath(target.fileName() + u'.' + randomTag() + u".part"_s);
        QFile reserve(candidate);
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_tempPath = candidate;
            break;
        }
        if (!QFileInfo::exists(candidate))   // not a name clash: the folder refuses
            throw WriteError(path, reserve.errorString());
    }
    if (m_tempPath.isEmpty())
        throw WriteError(path, u"no free temporary name beside it"_s);
    if (target.exists())
        QFile::setPermissions(m_tempPath, QFile::permissions(m_path));
}

AtomicFile::~AtomicFile()
{
    if (!m_done)
        discard();
}

QIODevice &AtomicFile::device()
{
    if (!m_device) {
        m_device = std::make_unique<CheckedFile>(m_tempPath);
        if (!m_device->open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(m_device->errorString());
    }
    return *m_device;
}

void AtomicFile::commit()
{
    if (m_done)
        throw WriteError(m_path, u"it was already written or given up"_s);
    if (m_device) {
        errno = 0;
        const bool flushed = m_device->flush();
        if (!flushed || m_device->failed() || m_device->error() != QFileDevice::NoError)
            fail(m_device->reason());
        m_device->close();
        if (m_device->error() != QFileDevice::NoError)
            fail(m_device->reason());
        if (!m_direct && QFileInfo(m_tempPath).size() != m_device->expectedSize())
            fail(u"the file came out shorter than what was written"_s);
    }
    if (m_direct) {   // a device or pipe: nothing to sync or rename
        m_done = true;
        return;
    }
    if (!syncToDisk(m_tempPath, false))
        fail(systemError());
    if (!replace(m_tempPath, m_path))
        fail(systemError());
    m_done = true;
    // The rename is done; a folder that cannot be synced leaves it to the system.
    syncToDisk(QFileInfo(m_path).absolutePath(), true);
}

void AtomicFile::discard()
{
    if (m_device)
        m_device->close();
    if (!m_tempPath.isEmpty() && !m_direct)
        QFile::remove(m_tempPath);
    m_done = true;
}

void AtomicFile::fail(const QString &why)
{
    discard();
    throw WriteError(m_path, why);
}

} // namespace files
