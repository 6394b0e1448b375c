#pragma once

namespace db {
class Connection;
}

namespace plugin {

// DBSync's steps: installs the exception hook, makes "Data_Base" adopt the
// host's handle, takes the connection parameters and the language from
// norda.norda_session, and selects the language. Nothing is caught: the
// first failure leaves as an exception (an adopted handle stays adopted).
void dbSync(db::Connection *hostHandle);

} // namespace plugin
