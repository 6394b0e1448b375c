#pragma once
#include "db/export.h"
#include <QString>

namespace db {

// A message about a connection made from connectString (a libpq string or
// URI, or a file name) with every password the string holds replaced by
// "****", as written, quoted or percent-decoded: libpq quotes the parts it
// cannot read, and a message may end up in a log or on a terminal.
NORDADB_API QString maskPasswords(const QString &message, const QString &connectString);

} // namespace db
