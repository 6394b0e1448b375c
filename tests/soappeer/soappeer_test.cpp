// soap::Client and our records against a SOAP peer nobody here wrote: the
// gSOAP service and proxy generated from our own WSDL of ICargas and ICTe
// (gsoap_peer, built beside this test). Both sides run on 127.0.0.1.

#include "answering_server.h"
#include "filled_record.h"

#include "services_suite.h"
#include <soap/client.h>
#include <soap/envelope.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>
#include <WSCargas/WSCargas.h>
#include <WSCTe/WSCTe.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// Resolved beside the running test binary, so a QCoreApplication must exist before this is called.
QString peerProgram() { return QCoreApplication::applicationDirPath() + u"/gsoap_peer"_s; }
// With NORDA_BUILD_DIR unset the variable reads as empty and the path becomes
// /bin/ven111-services.
QString toolProgram() { return qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-services"_s; }

// A load with every field assigned, nested records included, and decimals at
// the ends of the .NET decimal range.
std::unique_ptr<WSCargas::CargaIntegracao2> fullLoad()
{
    // release() hands the record to the new pointer, which then owns it alone. The cast is
    // unchecked: it holds because the descriptor passed to filledRecord is the one of the type
    // cast to.
    std::unique_ptr<WSCargas::CargaIntegracao2> carga(static_cast<WSCargas::CargaIntegracao2 *>(
        testing_soap::filledRecord(WSCargas::types::CargaIntegracao2).release()));
    // 2^96 - 1, the largest .NET decimal, and below it 10^-28, the smallest step, made negative.
    // The 29 digits of the first do not fit a double, so a detour through floating point on either
    // side would show.
    carga->setPesoBruto(soap::Decimal::fromString(u"79228162514264337593543950335"));
    carga->setPesoLiquido(soap::Decimal::fromString(u"-0.0000000000000000000000000001"));
    return carga;
}

// The gSOAP service, started on a free port of 127.0.0.1 and stopped with the test.
class PeerServer {
public:
    // Starts the peer and blocks until it has printed its port as the first line of its standard
    // output. dumpPath is where the tests later look for what the peer received.
    explicit PeerServer(const QString &dumpPath)
    {
        m_process.setProgram(peerProgram());
        m_process.setArguments({u"serve"_s, dumpPath});
        // Keeps standard output for the port line alone, while the peer's error messages appear
        // among the test's own.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // Each wait lasts at most 10 s. When one fails, or the line is not a number, m_port ends
        // up 0 and isRunning() is false.
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~PeerServer()
    {
        // The process must have ended before the QProcess member goes, as Qt warns about
        // destroying a running one.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Says that a port was read at start, not that the process is still alive.
    bool isRunning() const { return m_port > 0; }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port)); }

private:
    QProcess m_process;
    int m_port = 0;
};

class SoapPeerTest : public ServicesSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_server = std::make_unique<PeerServer>(dumpPath());
        // A fatal failure here keeps GoogleTest from running the test body, so the tests may use
        // m_server unchecked.
        ASSERT_TRUE(m_server->isRunning()) << "gsoap_peer did not start";
    }

    QString dumpPath() const { return m_dir.filePath(u"received.xml"_s); }

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the peer is stopped before the folder
    // holding its dump is removed.
    std::unique_ptr<PeerServer> m_server;
};

TEST_F(SoapPeerTest, AFullLoadReachesThePeerIntactAndItsAnswerIsRead)
{
    const auto carga = fullLoad();
    soap::Client client(m_server->url());
    soap::Arguments args;
    // The argument takes over its record, so a second load is built for it and carga stays for the
    // comparison. This needs fullLoad() to give equal records on each call.
    args.push_back({u"cargaIntegracao"_s, soap::Value(fullLoad())});
    const soap::Value result = client.call(u"ICargas"_s, u"AdicionarCarga"_s, args);

    // A plain pointer into the record that result owns, null when the answer is of another type.
    const auto *retorno = dynamic_cast<const WSCargas::RetornoOfProtocolosVQbIXuKl2 *>(result.get<soap::RecordPtr>()->get());
    ASSERT_TRUE(retorno);
    EXPECT_TRUE(retorno->Status());
    ASSERT_TRUE(retorno->Objeto());
    EXPECT_EQ(retorno->Objeto()->protocoloIntegracaoCarga(), 41);
    EXPECT_EQ(retorno->Objeto()->protocoloIntegracaoPedido(), 42);

    // What gSOAP read, as gSOAP writes it, reads back as the load we sent.
    QFile dump(dumpPath());
    // Read only after the call has returned, which relies on the peer having written the dump by
    // the time it answers.
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray received = dump.readAll();
    // The angle brackets pin the element's whole text, so a rounded figure, an exponent or an
    // added digit fails.
    EXPECT_TRUE(received.contains(">79228162514264337593543950335<"));
    EXPECT_TRUE(received.contains(">-0.0000000000000000000000000001<"));
    const auto readBack = soap::XmlReader::fromXml(received, WSCargas::types::CargaIntegracao2);
    EXPECT_TRUE(readBack->equals(*carga)) << received.left(4000).toStdString();
}

TEST_F(SoapPeerTest, ArraysByteStreamsAndFaultsTravelBothWays)
{
    soap::Client client(m_server->url());

    soap::Array protocolos;
    // The last number is the largest 32-bit integer. 3 + 5 + 2147483647 = 2147483655 no longer
    // fits 32 bits, so the sum in the answer also shows that the peer adds in a wider type.
    for (qint64 p : {3LL, 5LL, 2147483647LL})
        protocolos.append(soap::Value(p));
    soap::Arguments grouped;
    grouped.push_back({u"ProtocoloCargas"_s, soap::Value(std::move(protocolos))});
    const soap::Value sum = client.call(u"ICargas"_s, u"AgruparCargas"_s, grouped);
    const auto *retornoInt = dynamic_cast<const WSCargas::RetornoOfint2 *>(sum.get<soap::RecordPtr>()->get());
    ASSERT_TRUE(retornoInt);
    EXPECT_EQ(retornoInt->Mensagem(), u"3 protocols, sum 2147483655"_s);

    // NUL bytes, and bytes that are not text at all, in a WCF stream body.
    const QByteArray bytes("\x00\x01<\x00>\xff\x00", 7);
    soap::Arguments file;
    file.push_back({u"arquivo"_s, soap::Value(bytes)});
    const soap::Value echoed = client.call(u"ICTe"_s, u"EnviarArquivoXMLCTe"_s, file);
    const auto *retornoText = dynamic_cast<const WSCTe::RetornoOfstring2 *>(echoed.get<soap::RecordPtr>()->get());
    ASSERT_TRUE(retornoText);
    EXPECT_EQ(retornoText->Mensagem(), u"7 bytes"_s);
    // The seven bytes in hexadecimal, two digits each: 00, 01, 3c for <, 00, 3e for >, ff, 00.
    EXPECT_EQ(retornoText->Objeto(), u"00013c003eff00"_s);

    soap::Arguments close;
    close.push_back({u"protocoloIntegracaoCarga"_s, soap::Value(qint64(41))});
    try {
        client.call(u"ICargas"_s, u"FecharCarga"_s, close);
        FAIL() << "the peer's fault was not reported";
    } catch (const soap::SoapFault &fault) {
        // Only the end of the code is compared: the prefix before the colon is whatever the sender
        // bound to the envelope's namespace.
        EXPECT_TRUE(fault.code().endsWith(u":Client"_s)) << fault.code().toStdString();
        EXPECT_EQ(fault.text(), u"A carga não pode ser fechada"_s);
        EXPECT_TRUE(fault.detail().contains(u"<Codigo>409</Codigo>"_s)) << fault.detail().toStdString();
        EXPECT_TRUE(fault.detail().contains(u"Carga já fechada"_s)) << fault.detail().toStdString();
    }

    // The tool shows the fault with its detail and fails.
    const testing_soap::ProgramRun tool = testing_soap::runWhileServing(toolProgram(), {u"--call"_s, u"ICargas"_s, u"FecharCarga"_s, u"--endpoint"_s,
                                               m_server->url().toString(), u"--arg"_s, u"protocoloIntegracaoCarga=41"_s});
    EXPECT_EQ(tool.exitCode, 1);
    // The letter ã is spelt as its two UTF-8 bytes, c3 and a3.
    EXPECT_TRUE(tool.errors.contains("A carga n\xc3\xa3o pode ser fechada")) << tool.errors.toStdString();
    EXPECT_TRUE(tool.errors.contains("fault detail: <ErroCarga")) << tool.errors.toStdString();
}

// The other direction: our writer produces the response, the peer's proxy fetches and prints it,
// and our reader compares the print with the load.
TEST_F(SoapPeerTest, ThePeersClientReadsOurRecords)
{
    const auto operation = soap::OperationBinding::resolve(u"ICargas"_s, u"BuscarCarga"_s);
    auto retorno = std::make_unique<WSCargas::RetornoOfArrayOfCargaIntegracaoVQbIXuKl2>();
    retorno->setStatus(true);
    retorno->setMensagem(u"uma carga"_s);
    soap::Array cargas;
    cargas.append(soap::Value(fullLoad()));
    retorno->setObjeto(std::move(cargas));
    testing_soap::AnsweringServer ours(soap::writeResponse(operation, soap::Value(std::move(retorno))));

    const testing_soap::ProgramRun fetched = testing_soap::runWhileServing(peerProgram(), {u"fetch"_s, ours.url().toString()});
    // Fatal, because the output of a failed fetch would give the parser below nothing useful to
    // read.
    ASSERT_EQ(fetched.exitCode, 0) << fetched.errors.toStdString();
    EXPECT_TRUE(ours.requests().contains("BuscarCarga")) << ours.requests().toStdString();
    EXPECT_TRUE(fetched.output.contains(">79228162514264337593543950335<"));
    const auto readBack = soap::XmlReader::fromXml(fetched.output, WSCargas::types::CargaIntegracao2);
    EXPECT_TRUE(readBack->equals(*fullLoad())) << fetched.output.left(4000).toStdString();
}

} // namespace
