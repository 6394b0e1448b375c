#pragma once
#include "session_state.h"

#include <memory>

struct sqlite3;

namespace hostdb {

// Registers the host's packages and functions on a connection, under the
// names the Oracle translation gives them, all sharing the connection's state:
//   norda__pkg_norda__set_empresa(code)   current company of the session
//   norda__pkg_norda__get_empresa()       ... read back (NULL until set)
//   norda__set_nls_parameters()           session formats (see session_formats.h)
//   norda__permissao_empresa(code)        1 when the session's user may see the company
//   norda__pkg_erro__mensagem_erro(text)  readable text for a raw error message
//   norda_fis__pkg_inconsistencia_contabil__grava_inconsistencia()
//       fills the session's work table from the pending inconsistencies of the
//       current company (of every company when none is current)
//   norda_fis__pkg_inconsistencia_contabil__zera_inconsistencia()
//       removes the recorded ones from the pending list and empties the work table
// Procedures return NULL.
void registerHostRoutines(sqlite3 *db, const std::shared_ptr<SessionState> &state);

} // namespace hostdb
