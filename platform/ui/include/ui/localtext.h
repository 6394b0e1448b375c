#pragma once
#include <QString>

namespace ui {

// A text that code shows (a message, a status line, a caption built at run
// time) in the dispatcher's active language, from a table of texts kept as
// data (see TextTable; "object" is the text's key, "property" is empty).
// A language number outside 1..3 reads the Portuguese column. Tables load
// once; a missing table or key throws std::runtime_error, as a text that
// cannot be found is a fault of the build, not of the user.
QString localText(const QString &tablePath, const QString &key);

} // namespace ui
