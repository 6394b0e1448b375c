// ven111-services: what the library registers for its outside services, as
// the registries answer after load-time registration.
#include "caller.h"
#include "inspector.h"
#include "registration.h"

#include <soap/namespaces.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The text ends in a line break of its own, so usageError() and --help print it without adding
// one.
const char usage[] =
    "Usage: ven111-services [--set KEY=VALUE ...] COMMAND\n"
    "Commands:\n"
    "  --counts                      registrations per module\n"
    "  --interface NAME              an interface with its operations, parameters and options\n"
    "  --type NAMESPACE XMLNAME      the class registered for a namespace and XML name\n"
    "  --enumerations                the shared enumerations with their members\n"
    "  --wsdl NAME [--endpoint URL]  the WSDL of an interface\n"
    "  --call NAME OPERATION --endpoint URL [--timeout MS] [--arg PARAM=VALUE ...]\n"
    "                                calls an operation and prints its result (and its\n"
    "                                returned in-out and out parameters) as XML\n"
    "                                (VALUE: text, or @FILE; records as XML; arrays by repeating)\n"
    "  --help, --version             this text; the program's version\n"
    "Settings (before registration): ravex/namespace, safetrace/namespace, cargas/restClienteNamespace;\n"
    "  MODULE/endpoint (e.g. WS_CEP/endpoint): the address --wsdl writes without --endpoint.\n";

// Returns the exit code as well as printing, so that main can end with a single return statement.
// Code 2 means bad usage; a lookup that finds nothing ends with 1.
int usageError(const QString &message)
{
    std::fprintf(stderr, "ven111-services: %s\n%s", message.toUtf8().constData(), usage);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // Only leading --set pairs are taken; one after the command counts as an argument of that
    // command. A lone --set with no value does not enter the loop and ends as "bad arguments".
    while (args.size() >= 2 && args.front() == u"--set") {
        const QString assignment = args.at(1);
        // The first equals sign splits the text, so A=B=C sets A to "B=C". A position of -1 (no
        // sign) or 0 (empty key) is refused, while an empty value is accepted.
        const qsizetype eq = assignment.indexOf(u'=');
        if (eq <= 0)
            return usageError(QStringLiteral("--set needs KEY=VALUE"));
        soap::setSetting(assignment.left(eq), assignment.mid(eq + 1));
        args.remove(0, 2);
    }
    // Must come after the loop above, because the settings have to be in place when the modules
    // register.
    services::registerModules();

    QTextStream out(stdout);
    // value() gives an empty string when no argument is left, which the last branch reports as "no
    // command"; at(0) would be out of range there.
    const QString command = args.value(0);
    if (command == u"--counts" && args.size() == 1) {
        inspector::printCounts(out);
    } else if (command == u"--interface" && args.size() == 2) {
        if (!inspector::printInterface(out, args.at(1))) {
            std::fprintf(stderr, "ven111-services: no interface %s is registered\n", args.at(1).toUtf8().constData());
            return 1;
        }
    } else if (command == u"--type" && args.size() == 3) {
        if (!inspector::printType(out, args.at(1), args.at(2))) {
            std::fprintf(stderr, "ven111-services: nothing is registered for {%s}%s\n",
                         args.at(1).toUtf8().constData(), args.at(2).toUtf8().constData());
            return 1;
        }
    } else if (command == u"--enumerations" && args.size() == 1) {
        inspector::printEnumerations(out);
    } else if (command == u"--call" || command == u"--wsdl") {
        // The streams buffer their text and write it out when they are destroyed, after the return
        // value has been computed.
        QTextStream err(stderr);
        return command == u"--call" ? caller::call(args.mid(1), out, err) : caller::wsdl(args.mid(1), out, err);
    } else if (command == u"--help" || command == u"-h") {
        std::fputs(usage, stdout);
    } else if (command == u"--version") {
        std::fputs("ven111-services " NORDA_VERSION "\n", stdout);
    } else {
        return usageError(command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("bad arguments"));
    }
    return 0;
}
