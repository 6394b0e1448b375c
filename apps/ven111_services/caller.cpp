/*
 * Turns command-line words into one SOAP call or one WSDL text, and turns failures into a message
 * and an exit code. call() first checks the order of the words, then inside one try block resolves
 * the operation, reads the arguments against it, invokes it and prints the response, so an
 * exception in one step skips those after it. Results go to out, warnings and errors to err, which
 * keeps the XML free of other text.
 */
#include "caller.h"

#include "arguments.h"
#include "terminaltext.h"

#include <soap/client.h>
#include <soap/wsdlwriter.h>
#include <soap/xmlerror.h>

namespace caller {

int call(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() < 3) {
        err << "ven111-services: --call needs INTERFACE OPERATION --endpoint URL\n";
        return 2;
    }
    QString endpoint;
    QStringList assignments;
    QString timeoutText;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &option = args.at(i);
        // Options come in pairs, so one with nothing after it is refused like an unknown one: for
        // INTERFACE OPERATION --endpoint, i is 2 and i + 1 equals the size 3.
        if (i + 1 >= args.size() || !(option == u"--endpoint" || option == u"--timeout" || option == u"--arg")) {
            err << "ven111-services: unexpected argument " << option << '\n';
            return 2;
        }
        const QString value = args.at(++i);
        // A repeated --endpoint or --timeout keeps its last value, while --arg values gather in
        // the order given.
        if (option == u"--endpoint")
            endpoint = value;
        else if (option == u"--timeout")
            timeoutText = value;
        else
            assignments << value;
    }
    if (endpoint.isEmpty()) {
        err << "ven111-services: --call needs --endpoint URL (no address is built in)\n";
        return 2;
    }
    try {
        // A null text means that no --timeout was given. The client gets the full duration again
        // after the argument files are read.
        const std::chrono::milliseconds timeout =
            timeoutText.isNull() ? soap::Client::defaultTimeout : parseTimeout(timeoutText);
        const auto operation = soap::OperationBinding::resolve(args.at(0), args.at(1));
        // Argument files are read within the time-out too.
        const soap::Arguments arguments = parseArguments(operation, assignments, QDeadlineTimer(timeout));
        soap::Client client{QUrl(endpoint)};
        client.setTimeout(timeout);
        const soap::Response response = client.invoke(operation, arguments);
        for (const QString &warning : response.warnings)
            err << "ven111-services: warning: " << printable(warning) << '\n';
        out << QString::fromUtf8(soap::responseXml(operation, response));
        return 0;
    } catch (const soap::CallError &e) {
        // Handlers are tried from the top, so the special ones must stay before std::exception,
        // which takes whatever is left.
        err << "ven111-services: " << printable(QString::fromUtf8(e.what())) << '\n';
        return 2;
    } catch (const soap::XmlError &e) {
        err << "ven111-services: " << printable(e.message()) << '\n';
        return 1;
    } catch (const soap::SoapFault &e) {
        // The server's own words: escaped and cut, never taken for ours.
        err << "ven111-services: SOAP fault " << printable(e.code(), 200) << ": " << printable(e.text()) << '\n';
        if (!e.detail().isEmpty())
            err << "ven111-services: fault detail: " << printable(e.detail()) << '\n';
        return 1;
    } catch (const std::exception &e) {  // TransportError (may quote the HTTP reason)
        err << "ven111-services: " << printable(QString::fromUtf8(e.what())) << '\n';
        return 1;
    }
}

int wsdl(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString endpoint;
    if (args.size() == 3 && args.at(1) == u"--endpoint")
        endpoint = args.at(2);
    else if (args.size() != 1) {
        err << "ven111-services: --wsdl needs INTERFACE [--endpoint URL]\n";
        return 2;
    }
    try {
        out << QString::fromUtf8(soap::writeWsdl(args.at(0), endpoint));
        return 0;
    } catch (const std::exception &e) {
        err << "ven111-services: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}

} // namespace caller
