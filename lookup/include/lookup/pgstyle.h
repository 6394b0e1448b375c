#pragma once

// Search style of a lookup: browse only, or with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
