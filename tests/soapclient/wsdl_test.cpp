// The WSDL of every registered interface, checked by tools we did not write:
// xmllint (well-formed document, schemas that compile, our own requests valid
// against them) and Debian's python3-zeep (loads it, lists the operations,
// and its request is read by our server side as the record it was given).

#include "services_suite.h"
#include <soap/envelope.h>
#include <soap/wsdlwriter.h>
#include <WSCargas/WSCargas.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

const QString xsNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");

struct ToolRun {
    int exitCode;
    QString output;
};

// Gives -1 when the program does not start or crashes, so neither can pass for an exit code a test
// expects. Standard error is merged into the output, which puts a tool's own messages into the
// test failure, but also into any output a test parses.
ToolRun run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return {-1, program + QStringLiteral(" did not start")};
    process.waitForFinished(300000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this function: the caller
// goes on. The file is closed on return, so a tool started next sees all of it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

struct Schema {
    QString targetNamespace;
    QString path;
};

// Writes each schema of the WSDL's types to a file of its own, with the
// namespace declarations in scope and its imports pointing at the others.
std::vector<Schema> splitSchemas(const QByteArray &wsdl, const QString &dir)
{
    // A first pass gives each schema its file name (schema0.xsd, schema1.xsd and so on) before any
    // is written, because an import may name a schema that comes later in the WSDL.
    std::vector<Schema> schemas;
    {
        QXmlStreamReader in(wsdl);
        while (!in.atEnd())
            if (in.readNext() == QXmlStreamReader::StartElement && in.name() == u"schema" && in.namespaceUri() == xsNs)
                schemas.push_back({in.attributes().value(QStringLiteral("targetNamespace")).toString(),
                                   dir + QStringLiteral("/schema%1.xsd").arg(schemas.size())});
    }
    QXmlStreamReader in(wsdl);
    // Prefixes declared on the definitions element would be lost when a schema is cut out. The
    // writer cannot notice this, since a prefix inside an attribute value, as in type="xs:string",
    // is plain text to it.
    QXmlStreamNamespaceDeclarations rootDeclarations;
    // The second pass meets the schemas in the same order as the first, so this index pairs each
    // with its entry.
    std::size_t index = 0;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (in.name() == u"definitions")
            rootDeclarations = in.namespaceDeclarations();
        if (in.name() != u"schema" || in.namespaceUri() != xsNs)
            continue;
        QByteArray xsd;
        QXmlStreamWriter out(&xsd);
        out.writeStartDocument();
        // The reader already stands on the schema's start tag here. Depth counts open elements: a
        // schema with a single empty child goes 1, 2, 1, 0, and 0 ends the copy.
        for (int depth = 0;;) {
            if (in.tokenType() == QXmlStreamReader::StartElement) {
                // Keyed by prefix so that a prefix declared on both the root and the schema is
                // written once, with the schema's own meaning.
                QHash<QString, QString> declarations;  // prefix -> namespace, the element's own last
                if (depth++ == 0)
                    for (const auto &d : rootDeclarations)
                        declarations.insert(d.prefix().toString(), d.namespaceUri().toString());
                for (const auto &d : in.namespaceDeclarations())
                    declarations.insert(d.prefix().toString(), d.namespaceUri().toString());
                for (auto it = declarations.cbegin(); it != declarations.cend(); ++it)
                    out.writeNamespace(it.value(), it.key());
                out.writeStartElement(in.namespaceUri().toString(), in.name().toString());
                out.writeAttributes(in.attributes());
                // The bare file name is enough because the files share one directory and a
                // relative location is resolved from the importing file. An import of a namespace
                // that has no schema in this WSDL gets no location.
                if (in.name() == u"import")
                    for (const Schema &s : schemas)
                        if (s.targetNamespace == in.attributes().value(QStringLiteral("namespace")))
                            out.writeAttribute(QStringLiteral("schemaLocation"), QFileInfo(s.path).fileName());
            } else if (in.tokenType() == QXmlStreamReader::EndElement) {
                out.writeEndElement();
                // Leaves the reader on the schema's end tag. The outer loop reads on from there,
                // so a schema that follows directly is not skipped.
                if (--depth == 0)
                    break;
            } else {
                out.writeCurrentToken(in);
            }
            in.readNext();
        }
        out.writeEndDocument();
        writeFile(schemas[index++].path, xsd);
    }
    return schemas;
}

// The body's first element of a SOAP envelope, as a document of its own.
QByteArray bodyContent(const QByteArray &envelope)
{
    QXmlStreamReader in(envelope);
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    int depth = 0;
    bool inside = false;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        // The first element with another name starts the copy, so an envelope with a Header would
        // yield that instead. Once inside, names no longer matter.
        if (token == QXmlStreamReader::StartElement && !inside && in.name() != u"Envelope" && in.name() != u"Body")
            inside = true;
        if (!inside)
            continue;
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        out.writeCurrentToken(in);
        // Checked after the token is written, so the closing tag of the copied element is still
        // part of the result.
        if (token == QXmlStreamReader::EndElement && --depth == 0)
            break;
    }
    return xml;
}

class WsdlTest : public ServicesSuite {};

// A load with fields of every kind: texts, numbers, a decimal, enumerations,
// records, arrays of texts and of enumeration values.
std::unique_ptr<WSCargas::CargaIntegracao2> sampleCarga()
{
    // The zeep test expects Python's request to read back equal to this record, so a value changed
    // here must change in zeep_contract.py too.
    auto carga = std::make_unique<WSCargas::CargaIntegracao2>();
    carga->setNumeroCarga(QStringLiteral("C-1"));
    carga->setCodigoBooking(7);
    carga->setPesoBruto(soap::Decimal::fromString(u"12.5"));
    carga->setContemCargaPerigosa(true);
    carga->setTipoPedido(WSCargas::TipoPedido::Coleta);
    auto remetente = std::make_unique<WSCargas::Pessoa2>();
    remetente->setCPFCNPJ(QStringLiteral("12345678000199"));
    remetente->setTipoPessoa(WSCargas::TipoPessoa::Juridica);
    carga->setRemetente(std::move(remetente));
    soap::Array lacres;
    lacres.append(soap::Value(QStringLiteral("L1")));
    lacres.append(soap::Value(QStringLiteral("L2")));
    carga->setLacres(std::move(lacres));
    soap::Array dias;
    // In an array the enumeration value travels as its number, unlike the setters above, which
    // take the enumeration itself.
    dias.append(soap::Value(qint64(WSCargas::DiaSemana::Sabado)));
    carga->setDiasRestricaoEntrega(std::move(dias));
    return carga;
}

TEST_F(WsdlTest, EveryInterfaceHasAWellFormedWsdlWithSchemasThatCompile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto interfaces = soap::InvRegistry().interfaces();
    // Without a fixed count, an interface missing from the registry would just shorten the loop
    // and go unnoticed. Registering another one means raising this number.
    ASSERT_EQ(interfaces.size(), 9u);
    for (const soap::InterfaceRecord &intf : interfaces) {
        SCOPED_TRACE(intf.name.toStdString());
        const QByteArray wsdl = soap::writeWsdl(intf.name, QStringLiteral("http://127.0.0.1:1/service"));
        // A folder for each interface, as splitSchemas() starts again at schema0.xsd and would
        // overwrite the files of the one before.
        const QString folder = dir.filePath(intf.name);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/service.wsdl");
        writeFile(path, wsdl);
        const ToolRun wellFormed = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.output.toStdString();

        int operations = 0;
        QXmlStreamReader in(wsdl);
        bool inPortType = false;
        while (!in.atEnd()) {
            const auto token = in.readNext();
            // Only operations inside portType count: a WSDL binding lists them again under the
            // same element name, which would double the total. The start tag sets the flag and the
            // end tag clears it.
            if (in.namespaceUri() == wsdlNs && in.name() == u"portType")
                inPortType = token == QXmlStreamReader::StartElement;
            else if (inPortType && token == QXmlStreamReader::StartElement && in.name() == u"operation")
                ++operations;
        }
        EXPECT_EQ(operations, intf.decl->operationCount);

        // Each schema compiles (an empty instance then fails only its validation: exit code 3).
        const QString dummy = folder + QStringLiteral("/dummy.xml");
        // An element the schemas do not declare. Exit code 3 therefore shows that xmllint got past
        // compiling to validating; other codes fail the test.
        writeFile(dummy, "<nothing/>");
        for (const Schema &schema : splitSchemas(wsdl, folder)) {
            const ToolRun compiled = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema.path, dummy});
            EXPECT_EQ(compiled.exitCode, 3) << schema.targetNamespace.toStdString() << ": " << compiled.output.toStdString();
        }
    }
}

TEST_F(WsdlTest, OurRequestsAreValidAgainstTheWsdl)
{
    QTemporaryDir dir;
    const QByteArray wsdl = soap::writeWsdl(QStringLiteral("ICargas"));
    std::vector<Schema> schemas = splitSchemas(wsdl, dir.path());
    const auto tempuri = std::find_if(schemas.begin(), schemas.end(), [](const Schema &s) { return s.targetNamespace == u"http://tempuri.org/"; });
    // Has to stop the test, since tempuri is dereferenced below.
    ASSERT_NE(tempuri, schemas.end());

    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("AtualizarCarga"));
    soap::Arguments args;
    args.push_back({QStringLiteral("cargaIntegracao"), soap::Value(sampleCarga())});
    auto protocolo = std::make_unique<WSCargas::Protocolos4>();
    protocolo->setprotocoloIntegracaoCarga(10);
    protocolo->setprotocoloIntegracaoPedido(11);
    args.push_back({QStringLiteral("protocolo"), soap::Value(std::move(protocolo))});
    const QString request = dir.filePath(QStringLiteral("request.xml"));
    // Only the body's content is validated, because the envelope around it belongs to SOAP's own
    // namespace and not to the WSDL's schemas. The types of other namespaces are found through the
    // locations splitSchemas() added to the imports.
    writeFile(request, bodyContent(soap::writeRequest(operation, args)));
    const ToolRun valid = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), tempuri->path, request});
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
}

bool zeepAvailable()
{
    // A missing interpreter (-1) and a failed import (nonzero) both count as not available. The
    // full path picks the system's Python, where the Debian package installs, whatever comes first
    // in PATH.
    return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import zeep")}).exitCode == 0;
}

TEST_F(WsdlTest, ZeepLoadsEveryWsdlAndItsRequestReadsBackAsTheSameRecord)
{
    if (!zeepAvailable())
        GTEST_SKIP() << "python3-zeep is not installed (Debian package python3-zeep); the check against it is skipped";
    QTemporaryDir dir;
    QStringList files;
    for (const soap::InterfaceRecord &intf : soap::InvRegistry().interfaces()) {
        files << dir.filePath(intf.name + QStringLiteral(".wsdl"));
        writeFile(files.back(), soap::writeWsdl(intf.name, QStringLiteral("http://127.0.0.1:1/service")));
    }
    // NORDA_SOURCE_DIR must be set; otherwise the path starts at /tests and the first run of the
    // script fails.
    const QString script = qEnvironmentVariable("NORDA_SOURCE_DIR") + QStringLiteral("/tests/soapclient/zeep_contract.py");
    const ToolRun listed = run(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("operations")} << files);
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    // The script prints one line for each file: the interface's name, then its operations,
    // separated by spaces. A stray warning would add a line and fail the size check.
    const QStringList lines = listed.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), files.size()) << listed.output.toStdString();
    for (const QString &line : lines) {
        QStringList words = line.split(u' ');
        const QString name = words.takeFirst();
        const auto intf = soap::InvRegistry().interfaceByName(name);
        ASSERT_TRUE(intf) << name.toStdString();
        QStringList ours;
        for (int i = 0; i < intf->decl->operationCount; ++i)
            ours << QString::fromUtf8(intf->decl->operations[i].name);
        // Sorted because order does not matter here. Duplicates stay in the lists, so an operation
        // listed twice still shows as a difference.
        words.sort();
        ours.sort();
        EXPECT_EQ(words, ours) << name.toStdString();
    }

    // zeep's request for AdicionarCarga, read by our server side.
    const ToolRun request = run(QStringLiteral("/usr/bin/python3"),
                            {script, QStringLiteral("request"), dir.filePath(QStringLiteral("ICargas.wsdl"))});
    ASSERT_EQ(request.exitCode, 0) << request.output.toStdString();
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("AdicionarCarga"));
    const soap::Arguments received = soap::readRequest(operation, request.output.toUtf8());
    // Stops the test before received[0] is read from an empty list.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].name, QStringLiteral("cargaIntegracao"));
    // The two sides hold separate objects, so this relies on soap::Value comparing records by
    // content.
    EXPECT_TRUE(received[0].value == soap::Value(sampleCarga())) << request.output.toStdString();
}

} // namespace
