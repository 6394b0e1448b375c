/*
 * Reads SQL statements from the built-in resources as lists of lines, putting the lines of another
 * statement in place of each include line.
 */
#include "ven111/statements.h"

#include <QFile>
#include <stdexcept>

// Q_INIT_RESOURCE may not be used inside a namespace, hence this function outside ven111.
static void initVen111Resources()
{
    Q_INIT_RESOURCE(ven111);
}

namespace ven111 {

namespace {

const QString includeMarker = QStringLiteral("--@");

QStringList readLines(const QString &name, int depth)
{
    // The requested statement has depth 0, so includes may nest four levels deep; a statement that
    // includes itself ends here instead of recursing without limit.
    if (depth > 4)
        throw std::runtime_error("SQL includes nested too deeply");
    QFile file(QStringLiteral(":/ven111/sql/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("SQL resource %1 not found").arg(name).toStdString());
    QStringList lines;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(u'\n')) {
        // The marker counts only at the very start of a line; an indented one stays in the SQL as
        // it is.
        if (line.startsWith(includeMarker))
            lines += readLines(line.mid(includeMarker.size()).trimmed(), depth + 1);
        else
            lines.append(line);
    }
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void ensureResources()
{
    static const bool ready = (initVen111Resources(), true);
    Q_UNUSED(ready);
}

QStringList statementLines(const QString &name)
{
    ensureResources();
    return readLines(name, 0);
}

} // namespace ven111
