// The SOAP client against a server the test starts on 127.0.0.1: arguments
// arrive as the contract says, results are read back typed, and faults,
// time-outs and broken answers become clear errors.

#include "soaptestserver.h"

#include "services_suite.h"
#include <soap/client.h>
#include <soap/envelope.h>
#include <soap/markupreader.h>
#include <soap/xmlerror.h>
#include <WSCTe/WSCTe.h>
#include <WSCargas/WSCargas.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Namespace of the operation wrappers and their parameters. The one below is the common start of
// the data contract namespaces, to which a contract's own name is added.
const QString tempuri = QStringLiteral("http://tempuri.org/");
const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");

class SoapClientTest : public ServicesSuite {};

// Every element of a document as "namespace|name", in document order.
QStringList elements(const QByteArray &xml)
{
    // readNextStartElement also returns false at an end tag, so the loop goes on until the
    // document ends and lets through just the start tags. A parse error makes atEnd true as well,
    // so broken input gives a shorter list instead of an endless loop.
    QStringList out;
    QXmlStreamReader in(xml);
    while (in.readNextStartElement() || !in.atEnd())
        if (in.isStartElement())
            out << in.namespaceUri().toString() + u'|' + in.name().toString();
    return out;
}

soap::Arguments oneArgument(const QString &name, soap::Value value)
{
    // The value is moved in because it may own a record.
    soap::Arguments args;
    args.push_back({name, std::move(value)});
    return args;
}

std::unique_ptr<WSCTe::Protocolos2> protocolo(int carga)
{
    // Builds a new record at each call with the same content for the same number, so a test can
    // send one and compare what arrived with another.
    auto p = std::make_unique<WSCTe::Protocolos2>();
    p->setprotocoloIntegracaoCarga(carga);
    auto remetente = std::make_unique<WSCTe::Pessoa2>();
    remetente->setCPFCNPJ(QStringLiteral("12345678000199"));
    p->setRemetente(std::move(remetente));
    return p;
}

TEST_F(SoapClientTest, CallSendsTheArgumentsAsTheContractSaysAndReadsTheTypedResult)
{
    SoapTestServer server;
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"));
    // The handler captures operation by reference, so operation has to live as long as the server
    // may still call it.
    server.setHandler([&](const SoapTestServer::Request &request) {
        // The server side reads the request through the same registries.
        const soap::Arguments args = soap::readRequest(operation, request.body);
        // Checks inside the handler use EXPECT, because the ASSERT macros return nothing and would
        // not compile in a function that has to return an answer.
        EXPECT_EQ(args.size(), 4u);
        auto result = std::make_unique<WSCTe::RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2>();
        result->setStatus(true);
        auto page = std::make_unique<WSCTe::PaginacaoOfCTepIzbOyUQ2>();
        page->setNumeroTotalDeRegistro(1);
        // The answer is built from the inside out: the document goes into the array, the array
        // into the page and the page into the result. Each step hands over ownership, so the moved
        // variable is not used again.
        soap::Array items;
        auto cte = std::make_unique<WSCTe::CTe4>();
        cte->setChave(QStringLiteral("35200112345678000199570010000000011000000010"));
        cte->setNumero(1);
        items.append(soap::Value(std::move(cte)));
        page->setItens(std::move(items));
        result->setObjeto(std::move(page));
        return SoapTestServer::httpAnswer(200, soap::writeResponse(operation, soap::Value(std::move(result))));
    });

    soap::Client client(server.url());
    soap::Arguments args;
    args.push_back({QStringLiteral("protocolo"), soap::Value(protocolo(123))});
    args.push_back({QStringLiteral("tipoDocumentoRetorno"), soap::Value(qint64(2))});  // XML
    args.push_back({QStringLiteral("inicio"), soap::Value(0)});
    args.push_back({QStringLiteral("limite"), soap::Value(50)});
    const soap::Value value = client.call(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes"), args);

    // ASSERT, because the next line reads the first request and would be out of range without one.
    ASSERT_EQ(server.requests().size(), 1u);
    const SoapTestServer::Request &request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    // SOAP 1.1 puts the action in double quotes, and they are part of the header's value. The test
    // looks headers up by lower-case names.
    EXPECT_EQ(request.headers.value("soapaction"), "\"http://tempuri.org/ICTe/BuscarCTes\"");
    EXPECT_TRUE(request.headers.value("content-type").startsWith("text/xml"));
    // Wrapper and parameters in the service's namespace, record fields in their data contract's.
    const QStringList sent = elements(request.body);
    const QString carga = dc + QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga");
    // Remetente comes before protocoloIntegracaoCarga although protocolo() sets them the other way
    // round: the contract decides the order, not the calls. The two fields that belong to
    // different contracts also carry different namespaces.
    const QStringList expected = {
        QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|Envelope"),
        QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|Body"),
        tempuri + QStringLiteral("|BuscarCTes"),
        tempuri + QStringLiteral("|protocolo"),
        carga + QStringLiteral("|Remetente"),
        dc + QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Pessoas|CPFCNPJ"),
        carga + QStringLiteral("|protocoloIntegracaoCarga"),
        tempuri + QStringLiteral("|tipoDocumentoRetorno"),
        tempuri + QStringLiteral("|inicio"),
        tempuri + QStringLiteral("|limite"),
    };
    EXPECT_EQ(sent, expected);
    // The argument was given as the number 2 but travels as the name XML. Reading the request
    // turns the name back into 2, as checked below.
    EXPECT_TRUE(request.body.contains(">XML</"));

    // What the server read is the record the client sent.
    const soap::Arguments received = soap::readRequest(
        soap::OperationBinding::resolve(QStringLiteral("ICTe"), QStringLiteral("BuscarCTes")), request.body);
    ASSERT_EQ(received.size(), 4u);
    // The right-hand side is a newly built record, so equality has to mean equal content and not
    // the same object.
    EXPECT_TRUE(received[0].value == soap::Value(protocolo(123)));
    EXPECT_EQ(*received[1].value.get<qint64>(), 2);

    // The cast gives null if the reader built another class, and the ASSERT below then stops the
    // test before the pointer is used.
    const auto *result = dynamic_cast<const WSCTe::RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2 *>(
        value.get<soap::RecordPtr>()->get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->Status());
    // The handler did not set Mensagem, and the client must see it as not given.
    EXPECT_FALSE(result->Mensagem_Specified());
    ASSERT_NE(result->Objeto(), nullptr);
    EXPECT_EQ(result->Objeto()->NumeroTotalDeRegistro(), 1);
    ASSERT_EQ(result->Objeto()->Itens().size(), 1);
    const auto *cte = result->Objeto()->Itens().recordAt<WSCTe::CTe4>(0);
    EXPECT_EQ(cte->Chave(), QStringLiteral("35200112345678000199570010000000011000000010"));
    EXPECT_EQ(cte->Numero(), 1);
}

// An answer written by the service's own toolkit, prefixes and nils included.
TEST_F(SoapClientTest, ReadsAnAnswerAsTheServiceWritesIt)
{
    SoapTestServer server;
    server.setHandler([](const SoapTestServer::Request &) {
        return SoapTestServer::httpAnswer(200, R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">
  <s:Header><ActivityId xmlns="http://schemas.microsoft.com/2004/09/ServiceModel/Diagnostics">x</ActivityId></s:Header>
  <s:Body>
    <ConfirmarFreteResponse xmlns="http://tempuri.org/">
      <ConfirmarFreteResult xmlns:a="http://schemas.datacontract.org/2004/07/SGT.WebService" xmlns:i="http://www.w3.org/2001/XMLSchema-instance">
        <a:CodigoMensagem>0</a:CodigoMensagem>
        <a:DataRetorno>15/12/2026 08:00:00</a:DataRetorno>
        <a:Mensagem i:nil="true"/>
        <a:Objeto>true</a:Objeto>
        <a:Status>true</a:Status>
      </ConfirmarFreteResult>
    </ConfirmarFreteResponse>
  </s:Body>
</s:Envelope>)");
    });
    soap::Client client(server.url());
    // The call goes out with no arguments although the operation has a parameter: leaving one out
    // is not an error to the client, unlike a wrong name.
    const soap::Value value = client.call(QStringLiteral("ICargas"), QStringLiteral("ConfirmarFrete"), {});
    const auto *result = dynamic_cast<const WSCargas::RetornoOfboolean2 *>(value.get<soap::RecordPtr>()->get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->Objeto());
    EXPECT_TRUE(result->Status());
    EXPECT_EQ(result->CodigoMensagem(), 0);
    EXPECT_TRUE(result->CodigoMensagem_Specified());
    // This date is not in XML Schema's form, and the field is a string, so it must arrive
    // unchanged.
    EXPECT_EQ(result->DataRetorno(), QStringLiteral("15/12/2026 08:00:00"));
    // An element marked nil reads as an empty string.
    EXPECT_TRUE(result->Mensagem().isEmpty());
}

TEST_F(SoapClientTest, AFaultBecomesAnExceptionWithItsCodeAndText)
{
    SoapTestServer server;
    server.setHandler([](const SoapTestServer::Request &) {
        // SOAP 1.1 sends faults with HTTP status 500. The client therefore has to look into the
        // body of such an answer and throw a SoapFault, not a plain HTTP error.
        return SoapTestServer::httpAnswer(500, soap::writeFault(QStringLiteral("s:Client"),
                                                                QStringLiteral("Protocolo da carga inválido")));
    });
    soap::Client client(server.url());
    try {
        client.call(QStringLiteral("ICargas"), QStringLiteral("FecharCarga"),
                    oneArgument(QStringLiteral("protocoloIntegracaoCarga"), soap::Value(7)));
        // FAIL records the failure and returns without throwing, so the catch block below does not
        // see it.
        FAIL() << "no fault";
    } catch (const soap::SoapFault &fault) {
        EXPECT_EQ(fault.code(), QStringLiteral("s:Client"));
        EXPECT_EQ(fault.text(), QStringLiteral("Protocolo da carga inválido"));
        EXPECT_NE(std::string(fault.what()).find("Protocolo da carga"), std::string::npos);
    }
}

TEST_F(SoapClientTest, ASilentServiceTimesOut)
{
    SoapTestServer server;
    // Returning no answer leaves the client waiting, so its own time limit has to end the call.
    server.setHandler([](const SoapTestServer::Request &) { return std::nullopt; });
    soap::Client client(server.url());
    client.setTimeout(std::chrono::milliseconds(300));
    try {
        client.call(QStringLiteral("ICargas"), QStringLiteral("BuscarCargasPorTransportador"), {});
        FAIL() << "no time-out";
    } catch (const soap::TransportError &e) {
        EXPECT_TRUE(e.timedOut());
        // The message must name the limit that was set, here 300 ms, so that a reader can tell
        // which setting applied.
        EXPECT_NE(std::string(e.what()).find("300 ms"), std::string::npos);
    }
}

TEST_F(SoapClientTest, BrokenAnswersAreClearErrors)
{
    struct Case {
        const char *what;
        QByteArray answer;
        // True if the error must be a TransportError, false if it must be an XmlError.
        bool transport;
    };
    // The first five arrive with status 200 and fail while the answer is read. In "wrong type" the
    // envelope is sound, but "talvez" is no boolean. The 404 fails on its status, before its text
    // matters.
    const Case cases[] = {
        {"truncated", SoapTestServer::httpAnswer(200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><FecharCargaResponse xmlns=\"http://tempuri.org/\"><FecharCargaResult>"), false},
        {"not SOAP", SoapTestServer::httpAnswer(200, "<html><body>Service Unavailable</body></html>", "text/html"), false},
        {"another operation", SoapTestServer::httpAnswer(200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><EncerrarCargaResponse xmlns=\"http://tempuri.org/\"/></s:Body></s:Envelope>"), false},
        {"entity", SoapTestServer::httpAnswer(200, "<!DOCTYPE s [<!ENTITY a \"aaaa\">]><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>&a;</s:Body></s:Envelope>"), false},
        {"wrong type", SoapTestServer::httpAnswer(200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><FecharCargaResponse xmlns=\"http://tempuri.org/\"><FecharCargaResult><Status xmlns=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">talvez</Status></FecharCargaResult></FecharCargaResponse></s:Body></s:Envelope>"), false},
        {"HTTP 404", SoapTestServer::httpAnswer(404, "not here", "text/plain"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and client for each case, so no connection or state is carried over from
        // the answer before.
        SoapTestServer server;
        server.setHandler([&](const SoapTestServer::Request &) { return c.answer; });
        soap::Client client(server.url());
        try {
            client.call(QStringLiteral("ICargas"), QStringLiteral("FecharCarga"), {});
            ADD_FAILURE() << "no error";
        } catch (const soap::XmlError &e) {
            // The exception type is checked against the case, so a reading error reported as a
            // transport error, or the reverse, fails the test.
            EXPECT_FALSE(c.transport) << e.what();
            EXPECT_NE(std::string(e.what()).find("not a valid response"), std::string::npos) << e.what();
        } catch (const soap::TransportError &e) {
            EXPECT_TRUE(c.transport) << e.what();
            EXPECT_NE(std::string(e.what()).find("HTTP 404"), std::string::npos) << e.what();
        }
    }
}

TEST_F(SoapClientTest, CallerMistakesAreRefusedBeforeAnythingIsSent)
{
    // The constructor itself refuses an address that is not HTTP or has no host, before there is a
    // call to make.
    EXPECT_THROW(soap::Client(QUrl(QStringLiteral("ftp://127.0.0.1/x"))), soap::CallError);
    EXPECT_THROW(soap::Client(QUrl(QStringLiteral("/relative"))), soap::CallError);
    SoapTestServer server;
    soap::Client client(server.url());
    // The three calls fail one level deeper each time: unknown interface, unknown operation, then
    // unknown parameter. FecharCarga's parameter is called protocoloIntegracaoCarga, not
    // protocolo.
    EXPECT_THROW(client.call(QStringLiteral("IUnknown"), QStringLiteral("X"), {}), soap::CallError);
    EXPECT_THROW(client.call(QStringLiteral("ICargas"), QStringLiteral("NoSuchOperation"), {}), soap::CallError);
    EXPECT_THROW(client.call(QStringLiteral("ICargas"), QStringLiteral("FecharCarga"),
                             oneArgument(QStringLiteral("protocolo"), soap::Value(1))),
                 soap::CallError);
    EXPECT_TRUE(server.requests().empty());
}

// The four operations without parameters send an empty request element.
TEST_F(SoapClientTest, OperationsWithoutParametersSendAnEmptyElement)
{
    for (const char *name : {"BuscarCargasPorTransportador", "BuscarCargasCanceladasPorTransportador",
                             "BuscarCargasAgrupadasAguardandoIntegracao", "BuscarCargaPedidoDestinado"}) {
        const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QString::fromLatin1(name));
        EXPECT_TRUE(operation.parameters.empty()) << name;
        const QStringList sent = elements(soap::writeRequest(operation, {}));
        // The three elements are Envelope, Body and the operation, so index 2 is the operation.
        // value() gives an empty string if the list is shorter, and the comparison then fails
        // instead of reading out of range.
        EXPECT_EQ(sent.size(), 3) << name;
        EXPECT_EQ(sent.value(2), tempuri + u'|' + QString::fromLatin1(name));
    }
}

// The command-line tool: arguments from the command line, the result printed as XML.
TEST_F(SoapClientTest, ServicesToolCallsAnOperationAndPrintsTheResult)
{
    SoapTestServer server;
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("AlterarNumeroCarga"));
    // Filled by the handler and checked after the tool has ended, so it must outlive the call.
    soap::Arguments received;
    server.setHandler([&](const SoapTestServer::Request &request) {
        received = soap::readRequest(operation, request.body);
        auto result = std::make_unique<WSCargas::RetornoOfboolean2>();
        result->setStatus(true);
        result->setObjeto(true);
        result->setMensagem(QStringLiteral("Número alterado"));
        return SoapTestServer::httpAnswer(200, soap::writeResponse(operation, soap::Value(std::move(result))));
    });
    QProcess tool;
    // The tool is looked up under NORDA_BUILD_DIR, so the variable must point to the build
    // directory when the tests run.
    tool.start(qEnvironmentVariable("NORDA_BUILD_DIR") + QStringLiteral("/bin/ven111-services"),
               {QStringLiteral("--call"), QStringLiteral("ICargas"), QStringLiteral("AlterarNumeroCarga"),
                QStringLiteral("--endpoint"), server.url().toString(), QStringLiteral("--timeout"), QStringLiteral("10000"),
                QStringLiteral("--arg"), QStringLiteral("protocoloCarga=41"), QStringLiteral("--arg"),
                QStringLiteral("numeroCarga=C-2026/17")});
    QEventLoop loop;  // the server answers from this thread's event loop
    // Connecting after start loses nothing: the end of the process is reported through this
    // thread's event loop, which is not running yet.
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 30 seconds, so a tool that hangs cannot hold up the test run. Its own
    // limit of 10 seconds comes first.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    // If the timer ended the loop, the tool is still running and its output and exit code mean
    // nothing, so the test stops here.
    ASSERT_EQ(tool.state(), QProcess::NotRunning);
    const QString printed = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The next lines read both arguments by index, so their number has to be right first.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(*received[0].value.get<qint64>(), 41);
    EXPECT_EQ(*received[1].value.get<QString>(), QStringLiteral("C-2026/17"));
    EXPECT_TRUE(printed.contains(QStringLiteral("AlterarNumeroCargaResult"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Número alterado"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral(">true</"))) << printed.toStdString();

    // A bad argument is refused with exit code 2 before anything is sent.
    const std::size_t before = server.requests().size();
    QProcess bad;
    bad.start(qEnvironmentVariable("NORDA_BUILD_DIR") + QStringLiteral("/bin/ven111-services"),
              {QStringLiteral("--call"), QStringLiteral("ICargas"), QStringLiteral("AlterarNumeroCarga"),
               QStringLiteral("--endpoint"), server.url().toString(), QStringLiteral("--arg"), QStringLiteral("protocoloCarga=quarenta")});
    // Blocking is enough here, because the tool must give up over "quarenta", which is not a
    // number, without needing an answer from this thread.
    ASSERT_TRUE(bad.waitForFinished(30000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("protocoloCarga"));
    EXPECT_EQ(server.requests().size(), before);
}

// HTTPS: a certificate the system does not trust is refused; the same
// service is reached once the caller trusts its authority.
TEST_F(SoapClientTest, HttpsPeersAreVerified)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem")), cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Covers a missing openssl as well as one that fails: either way there is no certificate to
    // test with, so the test is skipped and not failed.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a test certificate";
    QFile keyFile(key), certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));

    // The server presents this certificate and proves itself with the key.
    SoapTestServer server(tls);
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("LiberarEmissaoSemNFe"));
    server.setHandler([&](const SoapTestServer::Request &) {
        auto result = std::make_unique<WSCargas::RetornoOfboolean2>();
        result->setStatus(true);
        return SoapTestServer::httpAnswer(200, soap::writeResponse(operation, soap::Value(std::move(result))));
    });
    soap::Client client(server.url());
    client.setTimeout(std::chrono::milliseconds(20000));
    // The default configuration does not know the new certificate. The TLS handshake fails before
    // HTTP begins, so the server must not have seen a request.
    EXPECT_THROW(client.call(operation, {}), soap::TransportError);
    EXPECT_TRUE(server.requests().empty());

    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate);
    // The same client is used again. The new configuration has to take effect on the next call,
    // although an earlier one failed.
    client.setSslConfiguration(trusting);
    const soap::Value value = client.call(operation, {});
    EXPECT_TRUE(static_cast<const WSCargas::RetornoOfboolean2 &>(**value.get<soap::RecordPtr>()).Status());
}

} // namespace

namespace {

// This text is 72 bytes long, and an expected message further down names that number, so a change
// here needs a change there.
const QByteArray envelopeStart = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
const QByteArray envelopeEnd = "</s:Body></s:Envelope>";

// The call's error as text: a TransportError (timedOut noted) or an XmlError.
struct Failure {
    // One of "transport", "xml" or "none", the last meaning that the call succeeded.
    QString kind;
    QString message;
    bool timedOut = false;
};

// Makes the call without arguments and turns its outcome into a value, so tests can compare
// failures of both kinds in one way. An XmlError leaves timedOut false. Exceptions of neither type
// pass through to the test.
Failure failureOf(soap::Client &client, const QString &interfaceName, const QString &operation)
{
    try {
        client.call(interfaceName, operation, {});
    } catch (const soap::TransportError &e) {
        return {QStringLiteral("transport"), QString::fromUtf8(e.what()), e.timedOut()};
    } catch (const soap::XmlError &e) {
        return {QStringLiteral("xml"), e.message()};
    }
    return {QStringLiteral("none"), {}};
}

// zlib's stream, as HTTP's "deflate" carries it (qCompress puts the length before it).
QByteArray deflated(const QByteArray &data)
{
    // qCompress puts a four-byte length in front of the zlib data. HTTP does not know it, so it is
    // cut off.
    return qCompress(data, 9).mid(4);
}

QByteArray head(const QByteArray &fields)
{
    // Each field passed in must end with its own line break. The last one added here then makes
    // the empty line that ends the header.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n" + fields + "\r\n";
}

} // namespace

// The cap holds where the bytes arrive, however they are carried: an answer
// that never ends, chunked or not, and a compressed one whose inflated size
// passes it are stopped there, before the server gets far ahead.
TEST_F(SoapClientTest, AnswersAreStoppedAtTheCapWhateverCarriesThem)
{
    // 1 MiB, the 1048576 bytes that the expected message names.
    constexpr qint64 cap = 1024 * 1024;
    const QByteArray block(32 * 1024, 'x');
    // A chunk is its size in hexadecimal, a line break, the data and another line break. Here 32
    // KiB is 32768 bytes, written as 8000.
    const QByteArray chunk = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
    // 8 MiB of one repeated character shrinks to a small fraction of the cap. What arrives is
    // within the limit, and only the inflated size passes it.
    const QByteArray zeros = deflated(QByteArray(8 * cap, '0'));
    struct Case {
        const char *what;
        QByteArray answer;
        SoapTestServer::Stream stream;
    };
    // The stream functions return the same block whenever they are asked, so those answers have no
    // end. The declared length 4294967296 is 2 to the power of 32 and does not fit into 32 bits.
    // The compressed answer is complete in itself and needs no stream.
    const Case cases[] = {
        {"chunked, endless", head("Transfer-Encoding: chunked\r\n"), [&] { return chunk; }},
        {"no length, endless", head("Connection: close\r\n") + envelopeStart, [&] { return block; }},
        {"declared too long", head("Content-Length: 4294967296\r\n"), [&] { return block; }},
        {"deflated past the cap", head("Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(zeros.size()) + "\r\n") + zeros, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoapTestServer server;
        server.setHandler([&](const SoapTestServer::Request &) { return c.answer; });
        server.setStream(c.stream);
        soap::Client client(server.url());
        client.setMaxAnswerBytes(cap);
        // Long enough that the cap, not the clock, should end the call. A time-out would fail the
        // check of the message.
        client.setTimeout(std::chrono::milliseconds(30000));
        const Failure failure = failureOf(client, QStringLiteral("ICargas"), QStringLiteral("FecharCarga"));
        EXPECT_EQ(failure.kind, QStringLiteral("transport"));
        EXPECT_TRUE(failure.message.contains(QStringLiteral("larger than 1048576 bytes"))) << failure.message.toStdString();
        // No further than the socket buffers ahead (Qt's own HTTP reader took hundreds of megabytes here).
        EXPECT_LT(server.bytesSent(), cap + 32 * 1024 * 1024);
    }
}

// Each broken transfer says what happened, not "answered HTTP 200 OK".
TEST_F(SoapClientTest, BrokenTransfersSayWhatHappened)
{
    // 64 MiB of spaces compress to far less than a hundredth of their size.
    const QByteArray bomb = deflated(QByteArray(64 * 1024 * 1024, ' '));
    struct Case {
        const char *what;
        QByteArray answer;
        const char *says;
    };
    // The first answer promises 1000 bytes and closes after the 72 of envelopeStart. The second
    // sends the same text as one chunk, its size written as 48 in hexadecimal, but leaves out the
    // closing chunk of size zero.
    const Case cases[] = {
        {"cut off", head("Content-Length: 1000\r\nConnection: close\r\n") + envelopeStart, "cut off after 72 of its 1000 bytes"},
        // Chunks ended by the connection: cut off, or (when Qt takes them as
        // the whole answer) found cut by the reading.
        {"chunks cut off", head("Transfer-Encoding: chunked\r\n") + QByteArray::number(envelopeStart.size(), 16) + "\r\n" + envelopeStart + "\r\n",
         "cut off after 72 bytes|Premature end of document"},
        {"compression bomb", head("Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(bomb.size()) + "\r\n") + bomb,
         "compression bomb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoapTestServer server;
        server.setHandler([&](const SoapTestServer::Request &) { return c.answer; });
        soap::Client client(server.url());
        const Failure failure = failureOf(client, QStringLiteral("ICargas"), QStringLiteral("FecharCarga"));
        // Either kind of error will do, because a cut chunked answer can show up in the transfer
        // or later in the reading.
        EXPECT_NE(failure.kind, QStringLiteral("none"));
        // The expected text is a regular expression, so the bar in the second case separates two
        // messages that are both accepted.
        EXPECT_TRUE(failure.message.contains(QRegularExpression(QString::fromLatin1(c.says)))) << failure.message.toStdString();
        EXPECT_FALSE(failure.message.contains(QStringLiteral("HTTP 200 OK"))) << failure.message.toStdString();
    }
}

// A redirect would send the request, credentials and all, somewhere else:
// it is an error that names the target, and nothing reaches the target.
TEST_F(SoapClientTest, RedirectsAreReportedNotFollowed)
{
    // Started before the loop and shared by the cases, so one check at the end covers them
    // together.
    SoapTestServer elsewhere;
    elsewhere.setHandler([](const SoapTestServer::Request &) {
        return SoapTestServer::httpAnswer(200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>");
    });
    const QString target = elsewhere.url().toString() + QStringLiteral("/other");
    // Zero is not a status but marks the extra case in which the server redirects to itself. It is
    // sent as 307, which asks the client to repeat the same request.
    for (const int status : {301, 302, 303, 307, 308, 0}) {
        SCOPED_TRACE(status);
        SoapTestServer server;
        const bool loop = status == 0;  // to itself, again and again
        const QString location = loop ? server.url().toString() : target;
        server.setHandler([&](const SoapTestServer::Request &) {
            return "HTTP/1.1 " + QByteArray::number(loop ? 307 : status) + " Moved\r\nLocation: " + location.toUtf8() +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        });
        soap::Client client(server.url());
        const Failure failure = failureOf(client, QStringLiteral("ICargas"), QStringLiteral("FecharCarga"));
        EXPECT_EQ(failure.kind, QStringLiteral("transport"));
        EXPECT_TRUE(failure.message.contains(QStringLiteral("a redirect to ") + location)) << failure.message.toStdString();
        EXPECT_TRUE(failure.message.contains(QStringLiteral("not followed"))) << failure.message.toStdString();
        // Exactly one request: the call was made, and in the case that points back to itself the
        // client did not come round again.
        EXPECT_EQ(server.requests().size(), 1u);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

// libxml2 checks an element's attributes pair by pair, all at once: 200,000
// of them took seconds past any time-out. They are refused before it sees them.
TEST_F(SoapClientTest, AnElementWithTooManyAttributesIsRefused)
{
    // The names run from a0 to a199999 without repeats. A repeated name would be an error of its
    // own and hide the limit tested here.
    QByteArray attributes;
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    SoapTestServer server;
    server.setHandler([&](const SoapTestServer::Request &) {
        return SoapTestServer::httpAnswer(200, envelopeStart + "<FecharCargaResponse xmlns=\"http://tempuri.org/\"><x" +
                                                   attributes + "/></FecharCargaResponse>" + envelopeEnd);
    });
    soap::Client client(server.url());
    const Failure failure = failureOf(client, QStringLiteral("ICargas"), QStringLiteral("FecharCarga"));
    EXPECT_EQ(failure.kind, QStringLiteral("xml"));
    // The limit must be the reason given, because the answer also lacks the expected result
    // element and could fail for that.
    EXPECT_TRUE(failure.message.contains(QStringLiteral("more than 256 attributes"))) << failure.message.toStdString();

    // Attributes in quotes, comments, CDATA and instructions are not the element's.
    QByteArray quiet = "<?pi a=1 b=2?><r k='=" + QByteArray(1000, '=') + "'><!-- " + QByteArray(1000, '=') + " --><![CDATA[";
    // Equals signs by the thousand, in an attribute value, a comment, a CDATA section and plain
    // text. The element r itself has one attribute, so counting the signs would refuse a correct
    // document.
    quiet += QByteArray(1000, '=') + "]]>" + QByteArray(1000, '=') + "</r>";
    soap::MarkupReader in(quiet);
    // The loop ends at an error just as at the end of the document, so hasError has to tell the
    // two apart.
    while (!in.atEnd())
        in.readNext();
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
}

// The time-out covers reading the answer, not only receiving it.
TEST_F(SoapClientTest, ReadingAnAnswerStopsAtTheDeadline)
{
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("FecharCarga"));
    // White space of 200 KiB comes before the result. It is allowed there, so it makes the
    // document longer but not wrong.
    const QByteArray answer = envelopeStart + "<FecharCargaResponse xmlns=\"http://tempuri.org/\">" +
                              QByteArray(200 * 1024, ' ') + "<FecharCargaResult/></FecharCargaResponse>" + envelopeEnd;
    // The same bytes read without trouble when there is no deadline, so the failure below can come
    // from the deadline alone.
    EXPECT_NO_THROW(soap::readResponse(operation, answer));
    try {
        // A timer of 0 has run out before reading starts. The registry is named only because the
        // deadline comes after it in the argument list.
        soap::readResponse(operation, answer, soap::RemTypeRegistry(), QDeadlineTimer(0));
        FAIL() << "read past the deadline";
    } catch (const soap::XmlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("within the time allowed"))) << e.message().toStdString();
    }
}

// A short element can stand for a large record: an answer of records with one
// field each would take gigabytes. What the records take is counted as they
// are read and bounded by the answer's size.
TEST_F(SoapClientTest, RecordsReadFromAnAnswerStayWithinItsMemoryBudget)
{
    const auto operation = soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("BuscarCarga"));
    // Builds an answer with the given number of records through the normal writer, so the reader
    // meets valid XML and has nothing but the size to object to.
    const auto answerOf = [&](int records) {
        auto result = std::make_unique<WSCargas::RetornoOfArrayOfCargaIntegracaoVQbIXuKl2>();
        soap::Array cargas;
        for (int i = 0; i < records; ++i) {
            auto carga = std::make_unique<WSCargas::CargaIntegracao2>();
            // One short field per record makes the imbalance: by the figures below, about 100
            // bytes of XML stand for some 9,000 bytes in memory, roughly ninety times as much.
            carga->setAdicional1(QStringLiteral("x"));
            cargas.append(soap::Value(std::move(carga)));
        }
        result->setObjeto(std::move(cargas));
        return soap::writeResponse(operation, soap::Value(std::move(result)));
    };
    // 1,000 of them read; 20,000 (about 2 MB of XML) would take some 180 MB.
    const soap::Value few = soap::readResponse(operation, answerOf(1000));
    // The smaller answer must read in full, so the budget does not get in the way of ordinary
    // lists of sparse records.
    EXPECT_EQ(static_cast<const WSCargas::RetornoOfArrayOfCargaIntegracaoVQbIXuKl2 &>(**few.get<soap::RecordPtr>())
                  .Objeto()
                  .size(),
              1000);
    const QByteArray many = answerOf(20000);
    try {
        soap::readResponse(operation, many);
        FAIL() << "read " << many.size() << " bytes of sparse records";
    } catch (const soap::XmlError &e) {
        // The message must speak of memory, so that another reading error does not pass for the
        // limit.
        EXPECT_TRUE(e.message().contains(QStringLiteral("in memory"))) << e.message().toStdString();
    }
}

// The tool's own arguments: mistakes are exit code 2 with a message naming
// them, before anything is sent; nothing makes it wait for ever or read
// without end, and nothing given is silently changed or dropped.
TEST_F(SoapClientTest, ServicesToolRefusesBadArguments)
{
    // The server has no handler, since none of the calls below should get as far as asking it for
    // an answer.
    SoapTestServer server;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading waits until someone opens it for writing, and here nobody does.
    // The tool's time-out must therefore also cover reading its arguments.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(33 * 1024 * 1024));  // sparse
    }
    const QString latin1 = dir.filePath(QStringLiteral("latin1"));
    {
        QFile file(latin1);
        // The byte E3 is an accented letter in Latin-1. In UTF-8 it begins a sequence of three
        // bytes, which the letter o cannot continue. The nine bytes are the whole text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("S\xE3o Paulo") == 9);
    }
    struct Case {
        const char *what;
        QStringList arguments;
        const char *says;
        // Used by the cases that do not name an operation. The two with a record as argument need
        // ConfirmarFrete instead.
        const char *operation = "AlterarNumeroCarga";
    };
    // A value that starts with @ names a file to read the argument from, as the cases with the
    // FIFO and the two files do.
    const auto arg = [](const QString &assignment) { return QStringList{QStringLiteral("--arg"), assignment}; };
    const auto timeout = [](const char *ms) { return QStringList{QStringLiteral("--timeout"), QString::fromLatin1(ms)}; };
    // The text with the control character is made of two literals, because in one the 7 would be
    // taken into the hexadecimal escape. In the last case the field name ends in Cargo instead of
    // Carga, and the tool must name it and not drop it.
    const Case cases[] = {
        {"time-out not a number", timeout("abc"), "--timeout"},
        {"time-out zero", timeout("0"), "--timeout"},
        {"time-out negative", timeout("-5"), "--timeout"},
        {"time-out too long", timeout("99999999999"), "--timeout"},
        {"FIFO without a writer", timeout("300") + arg(QStringLiteral("numeroCarga=@") + fifo), "within the time-out"},
        {"file too large", arg(QStringLiteral("numeroCarga=@") + huge), "larger than"},
        {"control character", arg(QStringLiteral("numeroCarga=C\x01") + QStringLiteral("7")), "U+0001"},
        {"not UTF-8", arg(QStringLiteral("numeroCarga=@") + latin1), "not valid UTF-8"},
        {"malformed record", arg(QStringLiteral("protocolo=<Protocolos><protocoloIntegracaoCarga>41")), "protocolo:", "ConfirmarFrete"},
        {"unknown field", arg(QStringLiteral("protocolo=<Protocolos><protocoloIntegracaoCargo>41</protocoloIntegracaoCargo></Protocolos>")),
         "protocoloIntegracaoCargo: not an element of", "ConfirmarFrete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess tool;
        const QStringList call = {QStringLiteral("--call"), QStringLiteral("ICargas"), QString::fromLatin1(c.operation),
                                  QStringLiteral("--endpoint"), server.url().toString()};
        // The case's own arguments come after the common ones, which are complete and correct, so
        // the refusal can come only from what the case adds.
        tool.start(qEnvironmentVariable("NORDA_BUILD_DIR") + QStringLiteral("/bin/ven111-services"), call + c.arguments);
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        // Exit code 2 stands for bad arguments. The next check makes sure the message names the
        // mistake this case is about.
        EXPECT_EQ(tool.exitCode(), 2) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says))) << said.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
}
