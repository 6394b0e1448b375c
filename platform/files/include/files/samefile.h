#pragma once
#include <QString>

namespace files {

// True when both names reach the same existing file, however they are spelt:
// relative or absolute, through symbolic links, or as two hard links (same
// device and inode). False when either does not exist.
bool sameFile(const QString &a, const QString &b);

// True when writing to both names would write one file: sameFile(), or the
// same name in the same folder however spelt (relative, "..", a linked
// folder, a symbolic link to it), whether or not the file exists yet.
bool sameDestination(const QString &a, const QString &b);

} // namespace files
