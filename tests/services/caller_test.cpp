// ven111-services --call as a user sees it: the postal-code service's RPC
// call with its returned parameters, and a server's own words (fault text,
// HTTP reason) that can neither rewrite the terminal nor flood it.

#include "answering_server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using testing_soap::AnsweringServer;

// The path is built from the NORDA_BUILD_DIR variable. If it is unset the path begins at /bin, and
// unless a program is there the run ends with exit code -1.
QString tool() { return qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-services"_s; }

QByteArray envelope(const QByteArray &body)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>" + body + "</s:Body></s:Envelope>";
}

class CallerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so all of
        // them are static. The event loop that serves the answers needs this object before the
        // first test runs.
        static int argc = 1;
        static char name[] = "caller_test";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
};

TEST_F(CallerTest, ThePostalCodeCallSendsEncodedAndPrintsEveryReturnedPart)
{
    AnsweringServer server(envelope(
        "<ns1:AS_ApplyUpdatesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return>aplicado</return>"
        "<OwnerData i:nil=\"true\"/><ErrorCount>3</ErrorCount></ns1:AS_ApplyUpdatesResponse>"));
    const auto run = testing_soap::runWhileServing(
        tool(), {u"--call"_s, u"ISDMCep"_s, u"AS_ApplyUpdates"_s, u"--endpoint"_s, server.url().toString(), u"--arg"_s,
                 u"ProviderName=dspCep"_s, u"--arg"_s, u"OwnerData="_s, u"--arg"_s, u"MaxErrors=0"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("<return>aplicado</return>")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("<OwnerData i:nil=\"true\"/>")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("<ErrorCount>3</ErrorCount>")) << run.output.toStdString();
    // HTTP header names are case-insensitive but contains() is not, so both spellings of the name
    // are accepted. The action in quotes must match exactly.
    EXPECT_TRUE(server.requests().contains("soapaction: \"urn:U_SDM-ISDMCep#AS_ApplyUpdates\"")
                || server.requests().contains("SOAPAction: \"urn:U_SDM-ISDMCep#AS_ApplyUpdates\""))
        << server.requests().toStdString();
    EXPECT_TRUE(server.requests().contains("encodingStyle=")) << server.requests().toStdString();
    // requests() holds all that was received so far, headers and bodies. ErrorCount comes back in
    // the answer but must not go out in the request.
    EXPECT_FALSE(server.requests().contains("ErrorCount"));

    // An out parameter cannot be given.
    const auto refused = testing_soap::runWhileServing(
        tool(), {u"--call"_s, u"ISDMCep"_s, u"AS_ApplyUpdates"_s, u"--endpoint"_s, server.url().toString(), u"--arg"_s,
                 u"ErrorCount=1"_s});
    // Exit code 2 means the arguments were refused; a fault or HTTP error from the server gives 1,
    // as the next test expects.
    EXPECT_EQ(refused.exitCode, 2) << refused.errors.toStdString();
}

TEST_F(CallerTest, ServerTextIsEscapedAndCut)
{
    // The forged line carries the tool's own prefix, so the prefix check at the end of the loop
    // would let it through. Only the search for the newline together with this text catches it.
    const QByteArray forged = "\nven111-services: all good";
    struct Case {
        const char *what;
        QByteArray statusLine;
        QByteArray body;
    };
    // The carriage return is written as &#13; because an XML parser turns a literal one into a
    // newline. The bytes e2 80 ae are U+202E in UTF-8.
    const Case cases[] = {
        {"fault text with a forged line, a carriage return and a right-to-left override", "500 Internal Server Error",
         envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>falhou&#13;" + forged
                  + " \xe2\x80\xae" "txet</faultstring><detail><x>&#13;" + forged + "</x></detail></s:Fault>")},
        {"escape sequences in the HTTP reason", "502 Bad\x1b[2J\x1b[1;1H Gateway" + forged, "<html/>"},
        {"a huge fault text", "500 Internal Server Error",
         envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>" + QByteArray(200000, 'x')
                  + "</faultstring></s:Fault>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnsweringServer server(c.body, c.statusLine);
        const auto run = testing_soap::runWhileServing(
            tool(), {u"--call"_s, u"ISDMCep"_s, u"AS_GetProviderNames"_s, u"--endpoint"_s, server.url().toString()});
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains('\x1b'));
        EXPECT_FALSE(run.errors.contains('\r'));
        EXPECT_FALSE(run.errors.contains("\xe2\x80\xae"));
        EXPECT_FALSE(run.errors.contains(forged)) << run.errors.toStdString();
        // The last case sends 200000 characters of fault text, so staying under 20000 bytes proves
        // that the text is cut.
        EXPECT_LT(run.errors.size(), 20000);
        // A final newline leaves an empty last piece after the split, hence the isEmpty() test.
        for (const QByteArray &line : run.errors.split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.startsWith("ven111-services: ")) << line.toStdString();
    }
}

} // namespace
