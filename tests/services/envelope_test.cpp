// SOAP envelopes of the RPC postal-code service and what a caller gets out of
// an answer: the result and the returned parameters by their WSDL names, a
// missing part as an error, the fault's detail, nil kept apart from empty.

#include <registration.h>
#include <soap/envelope.h>
#include <soap/xmlerror.h>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

// Wraps a body in an envelope that binds the prefixes s, i and xsd. The fragments in the tests use
// these without declaring them. The body is inserted as it is, so it must already be well-formed
// and escaped.
QByteArray envelope(const QByteArray &body)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<s:Body>" + body + "</s:Body></s:Envelope>";
}

const QByteArray applyUpdatesAnswer = envelope(
    "<ns1:AS_ApplyUpdatesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\" "
    "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<return i:type=\"xsd:string\">aplicado</return><OwnerData i:type=\"xsd:string\">lote 7</OwnerData>"
    "<ErrorCount i:type=\"xsd:int\">2</ErrorCount></ns1:AS_ApplyUpdatesResponse>");

class EnvelopeTest : public ::testing::Test {
protected:
    // Operations are resolved from the registered modules, so registration has to come before the
    // first call of op().
    static void SetUpTestSuite() { services::registerModules(); }
    static soap::OperationBinding op(const QString &interfaceName, const QString &name)
    {
        return soap::OperationBinding::resolve(interfaceName, name);
    }
};

TEST_F(EnvelopeTest, RpcRequestsAreEncodedAndCarryNoOutParameter)
{
    const auto applyUpdates = op(u"ISDMCep"_s, u"AS_ApplyUpdates"_s);
    soap::Arguments args;
    args.push_back({u"ProviderName"_s, soap::Value(u"dspCep"_s)});
    // The value is a 64-bit integer, yet the request must say xsd:int: the written type comes from
    // the contract, not from the C++ type of the argument.
    args.push_back({u"MaxErrors"_s, soap::Value(qint64(-1))});
    args.push_back({u"OwnerData"_s, soap::Value(u"lote 7"_s)});
    const QByteArray request = soap::writeRequest(applyUpdates, args);
    EXPECT_TRUE(request.contains("encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"")) << request.toStdString();
    EXPECT_TRUE(request.contains("<ProviderName i:type=\"xsd:string\">dspCep</ProviderName>")) << request.toStdString();
    EXPECT_TRUE(request.contains("<MaxErrors i:type=\"xsd:int\">-1</MaxErrors>")) << request.toStdString();
    EXPECT_TRUE(request.contains("<OwnerData i:type=\"xsd:string\">lote 7</OwnerData>")) << request.toStdString();
    // The caller gave no ErrorCount, and the writer must not add an empty one on its own.
    EXPECT_FALSE(request.contains("ErrorCount"));

    // The list is the one that was just accepted plus this argument, so the exception can only
    // come from ErrorCount.
    args.push_back({u"ErrorCount"_s, soap::Value(qint64(0))});
    EXPECT_THROW(soap::writeRequest(applyUpdates, args), soap::CallError);
}

TEST_F(EnvelopeTest, AnRpcAnswerGivesItsResultAndReturnedParametersByTheirWsdlNames)
{
    const auto applyUpdates = op(u"ISDMCep"_s, u"AS_ApplyUpdates"_s);
    // The result's name comes from the WSDL. It is "return" here, while the ICargas operations
    // below use the operation's name followed by "Result".
    EXPECT_EQ(applyUpdates.result.name, u"return"_s);
    const soap::Response response = soap::readResponseParts(applyUpdates, applyUpdatesAnswer);
    EXPECT_EQ(response.result, soap::Value(u"aplicado"_s));
    // The result is not among the outputs, so two remain of the three parts in the answer. The
    // size is asserted before the entries are indexed.
    ASSERT_EQ(response.outputs.size(), 2u);
    EXPECT_EQ(response.outputs[0].name, u"OwnerData"_s);
    EXPECT_EQ(response.outputs[0].value, soap::Value(u"lote 7"_s));
    EXPECT_EQ(response.outputs[1].name, u"ErrorCount"_s);
    EXPECT_EQ(response.outputs[1].value, soap::Value(qint64(2)));

    // The shown form has the same element names as the answer but no i:type attributes, which is
    // why the strings end right after the name.
    const QString shown = QString::fromUtf8(soap::responseXml(applyUpdates, response));
    EXPECT_TRUE(shown.contains(u"<return>aplicado</return>"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"<OwnerData>lote 7</OwnerData>"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"<ErrorCount>2</ErrorCount>"_s)) << shown.toStdString();

    // Our own server side answers the same way.
    const soap::Response again = soap::readResponseParts(
        applyUpdates, soap::writeResponse(applyUpdates, response.result, response.outputs));
    // The parts just read are written by writeResponse() and read again. Were an output missing,
    // readResponseParts() would throw, as a later test shows.
    EXPECT_EQ(again.outputs.size(), 2u);
}

TEST_F(EnvelopeTest, AnEncodedArrayIsReadWhateverItsItemsAreCalled)
{
    // The items are called "item", and the second one leaves out cod_munic. Its other fields must
    // still land in their places, so they are matched by name and not by position.
    const QByteArray answer = envelope(
        "<ns1:ConsultaCepResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return>"
        "<item><cod_munic>3550308</cod_munic><cep>01001000</cep><uf>SP</uf></item>"
        "<item><cep>20040002</cep><uf>RJ</uf></item></return></ns1:ConsultaCepResponse>");
    const soap::Response response = soap::readResponseParts(op(u"ISDMCep"_s, u"ConsultaCep"_s), answer);
    const soap::Array *ceps = response.result.get<soap::Array>();
    // get() gives a null pointer if the result is not an array, so this is asserted before use.
    ASSERT_TRUE(ceps);
    ASSERT_EQ(ceps->size(), 2);
    // Records are counted from zero, so index 1 is the item with cep 20040002.
    const soap::Remotable *second = ceps->recordAt(1);
    EXPECT_EQ(second->fieldValue(second->typeInfo().fieldIndex("cep")), soap::Value(u"20040002"_s));
    EXPECT_EQ(second->fieldValue(second->typeInfo().fieldIndex("uf")), soap::Value(u"RJ"_s));
}

TEST_F(EnvelopeTest, AnAnswerWithoutADeclaredPartIsNotRead)
{
    struct Case {
        const char *what;
        QString interfaceName, operation;
        QByteArray answer;
        const char *missing;
    };
    // The last column is the part the error must name. In the first case the response does hold a
    // value, but under AS_DataRequestResult where the contract says "return", so it counts as
    // missing.
    const Case cases[] = {
        {"a result under another name", u"ISDMCep"_s, u"AS_DataRequest"_s,
         envelope("<ns1:AS_DataRequestResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><AS_DataRequestResult>x</AS_DataRequestResult>"
                  "</ns1:AS_DataRequestResponse>"),
         "return"},
        {"no out parameter", u"ISDMCep"_s, u"AS_ApplyUpdates"_s,
         envelope("<ns1:AS_ApplyUpdatesResponse xmlns:ns1=\"urn:U_SDM-ISDMCep\"><return>x</return><OwnerData>y</OwnerData>"
                  "</ns1:AS_ApplyUpdatesResponse>"),
         "ErrorCount"},
        {"an empty response", u"ICargas"_s, u"FecharCarga"_s,
         envelope("<FecharCargaResponse xmlns=\"http://tempuri.org/\"/>"), "FecharCargaResult"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            soap::readResponseParts(op(c.interfaceName, c.operation), c.answer);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "read without its " << c.missing;
        } catch (const soap::XmlError &e) {
            // The message has to name the missing part, so that the user learns which element the
            // server left out.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.missing))) << e.message().toStdString();
        }
    }
    // A nil result is a result.
    const soap::Response nil = soap::readResponseParts(
        op(u"ICargas"_s, u"FecharCarga"_s),
        envelope("<FecharCargaResponse xmlns=\"http://tempuri.org/\"><FecharCargaResult i:nil=\"true\"/></FecharCargaResponse>"));
    // The element is present but nil. That gives a null value and no exception, unlike the empty
    // response in the table above.
    EXPECT_TRUE(nil.result.isNull());
}

TEST_F(EnvelopeTest, AFaultKeepsItsDetail)
{
    const QByteArray fault = envelope(
        "<s:Fault><faultcode>s:Server</faultcode><faultstring>Falhou</faultstring>"
        "<detail><e:Erro xmlns:e=\"urn:erros\"><e:Codigo>17</e:Codigo></e:Erro></detail></s:Fault>");
    try {
        soap::readResponseParts(op(u"ISDMCep"_s, u"AS_GetProviderNames"_s), fault);
        // FAIL leaves the test by returning, not by throwing, so the handler below does not catch
        // it. An exception of another type fails the test too.
        FAIL() << "no fault";
    } catch (const soap::SoapFault &e) {
        EXPECT_EQ(e.code(), u"s:Server"_s);
        EXPECT_EQ(e.text(), u"Falhou"_s);
        // The detail is the markup inside the detail element, without that element itself. The
        // declaration of the prefix e stays with it, so the fragment can be read on its own.
        EXPECT_EQ(e.detail(), u"<e:Erro xmlns:e=\"urn:erros\"><e:Codigo>17</e:Codigo></e:Erro>"_s);
    }
    // And our own fault writer carries one.
    try {
        soap::readResponseParts(op(u"ISDMCep"_s, u"AS_GetProviderNames"_s),
                                soap::writeFault(u"Client"_s, u"Errado"_s, u"<Motivo>x &amp; y</Motivo>"_s));
        FAIL() << "no fault";
    } catch (const soap::SoapFault &e) {
        // The start is checked without its closing bracket because the writer may put namespace
        // declarations on the element. The escaped ampersand must stay escaped, since the detail
        // is markup and not plain text.
        EXPECT_TRUE(e.detail().startsWith(u"<Motivo"_s)) << e.detail().toStdString();
        EXPECT_TRUE(e.detail().endsWith(u">x &amp; y</Motivo>"_s)) << e.detail().toStdString();
    }
}

TEST_F(EnvelopeTest, NilStaysApartFromEmptyAndANilNumberIsReported)
{
    const auto group = op(u"ICargas"_s, u"AgruparCargas"_s);
    // Three cases side by side: CodigoMensagem is a nil number, DataRetorno is an empty text and
    // Mensagem is a nil text.
    const QByteArray answer = envelope(
        "<AgruparCargasResponse xmlns=\"http://tempuri.org/\"><AgruparCargasResult "
        "xmlns:a=\"http://schemas.datacontract.org/2004/07/SGT.WebService\">"
        "<a:CodigoMensagem i:nil=\"true\"/><a:DataRetorno/><a:Mensagem i:nil=\"true\"/><a:Objeto>5</a:Objeto>"
        "</AgruparCargasResult></AgruparCargasResponse>");
    const soap::Response response = soap::readResponseParts(group, answer);
    const QString shown = QString::fromUtf8(soap::responseXml(group, response));
    // The prefix a1 is chosen by our writer; the answer itself used a for the same namespace.
    EXPECT_TRUE(shown.contains(u"<a1:Mensagem i:nil=\"true\"/>"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"<a1:DataRetorno></a1:DataRetorno>"_s) || shown.contains(u"<a1:DataRetorno/>"_s))
        << shown.toStdString();
    // Only the nil number is reported. Mensagem is nil as well, but a text can show that, so a
    // second warning would be wrong.
    ASSERT_EQ(response.warnings.size(), 1) << response.warnings.join(u'\n').toStdString();
    EXPECT_TRUE(response.warnings[0].contains(u"CodigoMensagem"_s)) << response.warnings[0].toStdString();
    // A nil text shows as nil where the contract has no nil for it too.
    const auto authenticate = op(u"SiviraFullWebServiceSoap"_s, u"Autenticar"_s);
    const soap::Response ravex = soap::readResponseParts(
        authenticate,
        envelope("<AutenticarResponse xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\"><AutenticarResult>"
                 "<Id>1</Id><Mensagem i:nil=\"true\"/><Identificador></Identificador></AutenticarResult>"
                 "</AutenticarResponse>"));
    const QString ravexShown = QString::fromUtf8(soap::responseXml(authenticate, ravex));
    // The search leaves out the opening bracket, so it matches with or without a prefix.
    // Identificador arrived empty and must not turn into nil.
    EXPECT_TRUE(ravexShown.contains(u"Mensagem i:nil=\"true\"/>"_s)) << ravexShown.toStdString();
    EXPECT_FALSE(ravexShown.contains(u"Identificador i:nil"_s)) << ravexShown.toStdString();
}

} // namespace
