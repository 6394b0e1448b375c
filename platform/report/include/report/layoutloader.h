#pragma once
#include "report/layout.h"
#include <QByteArray>
#include <QString>

namespace report {

// Reads a layout file (JSON, see LAYOUT.md) from a path or a Qt resource
// (":/..."). Throws report::Error naming the file and the faulty entry.
Layout loadLayout(const QString &path);
Layout parseLayout(const QByteArray &json, const QString &origin = {});

} // namespace report
