/*
 * Tells whether two names lead to one file. An existing file is recognised by device and inode on
 * Unix, by canonical path elsewhere; failing that, the resolved folder plus file name is compared.
 */
#include "files/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace files {

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
#if defined(Q_OS_UNIX)
    struct stat first {}, second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path, so two missing names never match here.
    return !canonical.isEmpty() && canonical.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

namespace {

// The folder (links resolved) and the name a write to `path` reaches; empty
// when the folder does not exist.
QString destination(const QString &path, int depth = 0)
{
    const QFileInfo info(path);
    // A link's target may not exist yet, so links are followed by hand; the limit ends a loop of
    // links.
    if (info.isSymLink() && depth < 40)
        return destination(info.symLinkTarget(), depth + 1);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
}

} // namespace

bool sameDestination(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Catches hard links, whose differing names the comparison below would miss.
    if (sameFile(a, b))
        return true;
    const QString first = destination(a);
#if defined(Q_OS_UNIX)
    return !first.isEmpty() && first == destination(b);
#else
    return !first.isEmpty() && first.compare(destination(b), Qt::CaseInsensitive) == 0;
#endif
}

} // namespace files
