/*
 * Creates the report window in builds that include it; in others the same call throws, so callers
 * need no build switch of their own.
 */
#include "report_window_factory.h"

#ifdef NORDA_PLUGIN_WITH_REPORT_WINDOW
#include <ven111/tf_rcomissoesfaturamentoliquidacao.h>
#else
#include <stdexcept>
#endif

namespace plugin {

QDialog *createReportWindow(QWidget *owner)
{
#ifdef NORDA_PLUGIN_WITH_REPORT_WINDOW
    return new TF_RComissoesFaturamentoLiquidacao(owner);
#else
    (void)owner;
    throw std::runtime_error("A janela do relatório VEN111 não faz parte desta compilação.");
#endif
}

} // namespace plugin
