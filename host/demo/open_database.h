#pragma once
#include "nordadb.h"

#include <string>

// Opens the host's database for the demo host and checks that it is one of
// this system. On failure returns null and puts into `problem` what is wrong
// in words a user understands: a missing or empty file, a file locked by
// another program (after the layer's wait, announced before it starts), a file
// that is no database, a database without this system's tables.
nordadb_handle *openHostDatabase(const std::string &database, const std::string &user, std::string &problem);
