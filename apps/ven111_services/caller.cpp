#include "caller.h"

#include "terminaltext.h"

#include <soap/client.h>
#include <soap/wsdlwriter.h>
#include <soap/xmlerror.h>
#include <soap/xmlreader.h>

#include <QFile>

namespace caller {

namespace {

QByteArray argumentBytes(const QString &value)
{
    if (!value.startsWith(u'@'))
        return value.toUtf8();
    QFile file(value.mid(1));
    if (!file.open(QIODevice::ReadOnly))
        throw soap::CallError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return file.readAll();
}

// One value of the type from its text on the command line.
soap::Value parseValue(const soap::TypeInfo &type, const QString &name, const QString &value)
{
    const QByteArray bytes = argumentBytes(value);
    if (type.kind == soap::Kind::Record)
        return soap::Value(soap::XmlReader::fromXml(bytes, type));
    if (type.kind == soap::Kind::Bytes || type.kind == soap::Kind::UInt8)
        return type.kind == soap::Kind::Bytes ? soap::Value(bytes) : soap::Value(qint64(quint8(bytes.isEmpty() ? 0 : bytes.at(0))));
    if (std::optional<soap::Value> scalar = soap::parseScalar(QString::fromUtf8(bytes), type))
        return std::move(*scalar);
    throw soap::CallError(QStringLiteral("%1: '%2' is not a valid %3").arg(name, value, QString::fromUtf8(type.name)));
}

soap::Arguments parseArguments(const soap::OperationBinding &operation, const QStringList &assignments)
{
    soap::Arguments arguments;
    for (const QString &assignment : assignments) {
        const qsizetype eq = assignment.indexOf(u'=');
        if (eq <= 0)
            throw soap::CallError(QStringLiteral("--arg needs NAME=VALUE"));
        const QString name = assignment.left(eq);
        const int index = operation.parameterIndex(name);
        if (index < 0)
            throw soap::CallError(QStringLiteral("the operation %1 has no parameter %2").arg(operation.name, name));
        const soap::TypeInfo &type = *operation.parameters[std::size_t(index)].type;
        const QString value = assignment.mid(eq + 1);
        if (type.kind != soap::Kind::Array) {
            arguments.push_back({name, parseValue(type, name, value)});
            continue;
        }
        // Arrays: every repetition adds an item; a byte stream is the file's bytes.
        if (type.item->kind == soap::Kind::UInt8) {
            arguments.push_back({name, soap::Value(argumentBytes(value))});
            continue;
        }
        auto existing = std::find_if(arguments.begin(), arguments.end(), [&](const soap::Argument &a) { return a.name == name; });
        if (existing == arguments.end()) {
            arguments.push_back({name, soap::Value(soap::Array())});
            existing = arguments.end() - 1;
        }
        existing->value.get<soap::Array>()->append(parseValue(*type.item, name, value));
    }
    return arguments;
}

} // namespace

int call(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() < 3) {
        err << "ven111-services: --call needs INTERFACE OPERATION --endpoint URL\n";
        return 2;
    }
    QString endpoint;
    int timeoutMs = -1;
    QStringList assignments;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (i + 1 >= args.size() || !(option == u"--endpoint" || option == u"--timeout" || option == u"--arg")) {
            err << "ven111-services: unexpected argument " << option << '\n';
            return 2;
        }
        const QString value = args.at(++i);
        if (option == u"--endpoint")
            endpoint = value;
        else if (option == u"--timeout")
            timeoutMs = value.toInt();
        else
            assignments << value;
    }
    if (endpoint.isEmpty()) {
        err << "ven111-services: --call needs --endpoint URL (no address is built in)\n";
        return 2;
    }
    try {
        const auto operation = soap::OperationBinding::resolve(args.at(0), args.at(1));
        const soap::Arguments arguments = parseArguments(operation, assignments);
        soap::Client client{QUrl(endpoint)};
        if (timeoutMs > 0)
            client.setTimeout(std::chrono::milliseconds(timeoutMs));
        const soap::Response response = client.invoke(operation, arguments);
        for (const QString &warning : response.warnings)
            err << "ven111-services: warning: " << printable(warning) << '\n';
        out << QString::fromUtf8(soap::responseXml(operation, response));
        return 0;
    } catch (const soap::CallError &e) {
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
