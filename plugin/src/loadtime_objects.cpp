#include "loadtime_objects.h"

#include <data/datamodule_library.h>

using namespace Qt::StringLiterals;

namespace plugin {

// Creation order: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
// F_PesquisaGlobal5Report, F_Erro, DataModule_Library. Each module declares
// its instance variable; a dialog joins the list here, in its place, once
// its library is linked into the plug-in.
const std::vector<LoadTimeObject> &loadTimeObjects()
{
    static const std::vector<LoadTimeObject> objects = {
        loadTimeObject(u"DataModule_Library"_s, DataModule_Library),
    };
    return objects;
}

} // namespace plugin
