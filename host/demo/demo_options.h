#pragma once
#include <string>

struct DemoOptions {
    // --help or --version: print that and run nothing.
    bool help = false;
    bool version = false;
    std::string database;
    std::string user;
    int language = 1;
    bool modal = true;
    int company = 1;
    std::string plugin;   // default: ../lib/libven111.so next to the executable, else the installed one
};

// --db FILE --user NAME [--language N] [--modal 0|1] [--company N] [--plugin PATH]
bool parseDemoOptions(int argc, char **argv, DemoOptions &options, std::string &error);
const char *demoUsage();
const char *demoVersion();   // "ven111-demo-host <version>"
