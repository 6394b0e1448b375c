#pragma once
#include "db/password_mask.h"
#include <QString>

namespace db {

// A text of libpq "keyword=value" pairs that libpq reads.
bool isLibpqKeywordString(const QString &text);

// A text meant as libpq "keyword=value" pairs (one key at least is a libpq
// keyword) that libpq cannot read: libpq's reason, passwords masked; empty
// when the text parses or is no such attempt ("base=2024.db" is a file name).
QString malformedKeywordString(const QString &text);

} // namespace db
