#include "loadtime_objects.h"

#include <data/datamodule_library.h>

#ifdef NORDA_PLUGIN_WITH_LOOKUP
#include <lookup/tf_pesquisaglobal.h>
#include <lookup/tf_pesquisaglobal2.h>
#include <lookup/tf_pesquisaglobal5.h>
#include <lookup/tf_pesquisaglobal5report.h>
#endif
#ifdef NORDA_PLUGIN_WITH_ERRORS
#include <errors/tf_erro.h>
#endif

using namespace Qt::StringLiterals;

namespace plugin {

// Creation order: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
// F_PesquisaGlobal5Report, F_Erro, DataModule_Library. Each module declares
// its instance variable; the dialogs are listed when their libraries are
// part of the build (plugin/CMakeLists.txt).
const std::vector<LoadTimeObject> &loadTimeObjects()
{
    static const std::vector<LoadTimeObject> objects = {
#ifdef NORDA_PLUGIN_WITH_LOOKUP
        loadTimeObject(u"F_PesquisaGlobal"_s, F_PesquisaGlobal),
        loadTimeObject(u"F_PesquisaGlobal2"_s, F_PesquisaGlobal2),
        loadTimeObject(u"F_PesquisaGlobal5"_s, F_PesquisaGlobal5),
        loadTimeObject(u"F_PesquisaGlobal5Report"_s, F_PesquisaGlobal5Report),
#endif
#ifdef NORDA_PLUGIN_WITH_ERRORS
        loadTimeObject(u"F_Erro"_s, F_Erro),
#endif
        loadTimeObject(u"DataModule_Library"_s, DataModule_Library),
    };
    return objects;
}

} // namespace plugin
