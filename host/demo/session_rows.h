#pragma once
#include "demo_options.h"
#include "nordadb.h"

#include <string>

// Text as an SQL string literal: quoted, inner quotes doubled.
std::string sqlLiteral(const std::string &text);

// In the handle's session: makes the company current and leaves the "*BDE*"
// rows for the plug-in (language, default company, driver parameters).
// False on the first failure (nordadb_last_error(handle) tells why).
bool writeSessionRows(nordadb_handle *handle, const DemoOptions &options);
