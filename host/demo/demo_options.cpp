/*
 * Turns the command line into a DemoOptions, reading names and values in pairs from left to right.
 * The plug-in path is worked out from the running executable first, so --plugin can replace it.
 * Parsing ends early with false and a text in error at a bad pair, or with true at a help or
 * version request, so the caller must look at those two flags before using the rest.
 */
#include "demo_options.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace {

// The whole text must be one decimal number: "12" passes, while "12x", "+5", an empty text and a
// number too large for int fail.
bool toInt(std::string_view text, int &value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string defaultPlugin()
{
    std::error_code ec;
    // For /work/bin/host the two parent_path() calls below give /work, hence
    // /work/lib/libven111.so.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "libven111.so";
    // In the build tree bin/ and lib/ are siblings; installed, the plug-in has
    // a folder of its own under the library directory.
    const auto prefix = self.parent_path().parent_path();
    const auto built = prefix / "lib" / "libven111.so";
#ifdef NORDA_INSTALLED_PLUGIN_DIR
    if (!std::filesystem::exists(built, ec))
        return (self.parent_path() / NORDA_INSTALLED_PLUGIN_DIR / "libven111.so").lexically_normal().string();
#endif
    return built.string();
}

} // namespace

const char *demoUsage()
{
    return "usage: ven111-demo-host --db FILE|CONNECTION --user NAME [--language N] [--modal 0|1]"
           " [--company N] [--plugin PATH]\n"
           "       ven111-demo-host --help | --version\n";
}

const char *demoVersion()
{
    return "ven111-demo-host " NORDA_VERSION "\n";
}

bool parseDemoOptions(int argc, char **argv, DemoOptions &options, std::string &error)
{
    options.plugin = defaultPlugin();
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h" || name == "--version") {
            options.help = name != "--version";
            options.version = name == "--version";
            return true;
        }
        // The remaining options take a value, so a last word without one ends here even when its
        // name is unknown.
        if (i + 1 >= argc) {
            error = "missing value for " + std::string(name);
            return false;
        }
        const std::string_view value = argv[++i];
        int number = 0;
        if (name == "--db") {
            options.database = value;
        } else if (name == "--user") {
            options.user = value;
        } else if (name == "--plugin") {
            options.plugin = value;
        } else if (name == "--language" && toInt(value, number)) {
            options.language = number;
        } else if (name == "--company" && toInt(value, number)) {
            options.company = number;
        } else if (name == "--modal" && (value == "0" || value == "1")) {
            options.modal = value == "1";
        } else {
            // A known name with a refused value also lands here, such as --modal 2 or --language
            // x.
            error = "bad option " + std::string(name) + " " + std::string(value);
            return false;
        }
    }
    // An empty value, as in --db "", counts as missing.
    if (options.database.empty() || options.user.empty()) {
        error = "--db and --user are required";
        return false;
    }
    return true;
}
