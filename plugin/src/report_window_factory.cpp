#include "report_window_factory.h"

#include <stdexcept>

namespace plugin {

QDialog *createReportWindow(QWidget *)
{
    // The VEN111 window library is not linked into this build yet.
    throw std::runtime_error("A janela do relatório VEN111 não está disponível.");
}

} // namespace plugin
