#pragma once
#include <QString>

namespace files {

// True when both names reach the same existing file, however they are spelt:
// relative or absolute, through symbolic links, or as two hard links (same
// device and inode). False when either does not exist.
bool sameFile(const QString &a, const QString &b);

} // namespace files
