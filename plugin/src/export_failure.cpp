/*
 * Turns a captured exception into a line on stderr and an error box. Rethrowing it lets the catch
 * clauses sort it by type, with ui::Abort first.
 */
#include "export_failure.h"

#include <ui/application.h>
#include <ui/messagebox.h>

#include <QCoreApplication>
#include <cstdio>

namespace plugin {

void reportExportFailure(const char *exportName, std::exception_ptr failure) noexcept
{
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const ui::Abort &) {
        return;
    } catch (const std::exception &error) {
        message = ui::exceptionMessage(error);
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Written and flushed before the box opens, so the line is out even if the box fails or waits
    // for the user.
    std::fprintf(stderr, "ven111: %s: %s\n", exportName, message.toUtf8().constData());
    std::fflush(stderr);
    try {
        if (QCoreApplication::instance())
            ui::MessageBox::error(nullptr, message);
    } catch (...) {
    }
}

} // namespace plugin
