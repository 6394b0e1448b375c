#pragma once
#include "files/writeerror.h"

#include <QFile>
#include <QString>

#include <memory>

namespace files {

// One file written so that its final name only ever holds a complete file:
// the content goes to a temporary file beside the final name
// ("<name>.<random>.part", same folder, so the move is a rename on one file
// system), and commit() puts it on the disk and renames it over the final
// name in one step. Until then the previous file under the final name stays
// as it was; an error, a full disk or a killed process leaves at most the
// temporary file behind, never a half-written final file. Two writers of the
// same name each write their own temporary file; the last commit wins whole.
//
// Writers that take a QIODevice write to device(); libraries that take a
// file name write to tempPath() (the file exists, empty, and may be
// replaced or truncated by the library):
//
//   files::AtomicFile out(path);                 // throws files::WriteError
//   lib_write(out.tempPath());                   // or: out.device().write(...)
//   out.commit();                                // throws files::WriteError
//
// A file not committed is removed when the object goes. The new file gets
// the permissions of the file it replaces (a new one the usual ones, after
// the umask).
//
// Names that are not regular files:
// - a symbolic link is followed only to a file in the same folder (its target
//   is replaced, the link stays); a link that leads out of the folder is
//   refused, so a link planted in a shared folder never makes a job replace
//   a file elsewhere;
// - a character device or a named pipe (FIFO) is never replaced by a plain
//   file: a writer that streams through device() may ask for it to be
//   written directly (Streams::WriteInPlace: no temporary, no rename,
//   tempPath() is the name itself); otherwise it is refused, as a library
//   writing by file name may seek in the file or read it back;
// - a folder, a block device or a socket is refused.
class AtomicFile {
public:
    enum class Streams { Refuse, WriteInPlace };
    explicit AtomicFile(const QString &path, Streams streams = Streams::Refuse);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &path() const { return m_path; }          // the final name, links resolved
    // True when the name is a device or a pipe, written in place.
    bool isDirect() const { return m_direct; }
    const QString &tempPath() const { return m_tempPath; }

    // The temporary file opened for writing (on first call). A write that
    // does not go through whole (a full disk) makes commit() fail.
    QIODevice &device();

    // Flushes, syncs the file to the disk, renames it over the final name and
    // syncs the folder. Throws WriteError (and keeps the previous file) when
    // any write of device() failed or any step fails.
    void commit();

    // Removes the temporary file; the final name is not touched.
    void discard();

private:
    [[noreturn]] void fail(const QString &why);
    class CheckedFile;

    QString m_path;
    QString m_tempPath;
    std::unique_ptr<CheckedFile> m_device;
    bool m_done = false;
    bool m_direct = false;
};

} // namespace files
