// The four transport-management contracts as the registries hold them after
// load-time registration, and their records as they are written.

#include <registration.h>
#include <soap/invokableregistry.h>
#include <soap/typeregistry.h>
#include <soap/xmlwriter.h>
#include <WSCTe/WSCTe.h>
#include <WSCargas/WSCargas.h>
#include <WSMDFe/WSMDFe.h>
#include <WSNFe/WSNFe.h>

#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");

// The tests only read the registries, so one registration serves the whole suite.
class TransportContracts : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, and not before each test.
    static void SetUpTestSuite() { services::registerModules(); }
};

// Throws for an unknown name, so a missing interface fails the test with a message. The local
// record may go out of scope: the reference returned is to the declaration it points to.
const soap::InterfaceDecl &decl(const QString &name)
{
    const auto record = soap::InvRegistry().interfaceByName(name);
    if (!record)
        throw std::runtime_error("interface not registered");
    return *record->decl;
}

// The root's children as "name=text" (text empty for elements with children or nil).
QStringList children(const QByteArray &xml)
{
    // Flattens a record for comparison. A root with Status holding false and a nil Objeto gives
    // "Status=false", "Objeto=nil". The order is that of the document, so comparing lists checks
    // element order too.
    QStringList out;
    QXmlStreamReader in(xml);
    // This first call enters the root; the calls in the loop then step through its direct
    // children.
    in.readNextStartElement();
    while (in.readNextStartElement()) {
        const QString name = in.name().toString();
        // Read before the text, because readElementText moves the reader to the child's end tag
        // and the attributes are gone by then. That same move keeps the loop at the level of the
        // root's children.
        const bool nil = in.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                               QStringLiteral("nil")) == u"true";
        const QString text = in.readElementText(QXmlStreamReader::SkipChildElements);
        out << name + (nil ? QStringLiteral("=nil") : u'=' + text);
    }
    return out;
}

// Several modules may register the same XML name. recordsOf has to list them all, while typeOf has
// to give a single answer, the first one registered.
TEST_F(TransportContracts, OneXmlNameRegisteredByAllFourModulesAnswersWithTheFirst)
{
    const QString pessoas = dc + QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Pessoas");
    QStringList carriers;
    for (const soap::TypeRecord &r : soap::RemTypeRegistry().recordsOf(pessoas, QStringLiteral("Pessoa")))
        if (r.externalName == u"Pessoa")  // the class with the fields
            carriers << QString::fromUtf8(r.type->module) + u'.' + r.name;
    // The order is part of the check: WSCTe comes first, and that is why the lookup by name below
    // must give its class and not another module's.
    EXPECT_EQ(carriers, (QStringList{QStringLiteral("WSCTe.Pessoa2"), QStringLiteral("WSMDFe.Pessoa2"),
                                     QStringLiteral("WSNFe.Pessoa2"), QStringLiteral("WSCargas.Pessoa2")}));
    EXPECT_EQ(soap::RemTypeRegistry().typeOf(pessoas, QStringLiteral("Pessoa")), &WSCTe::types::Pessoa2);
}

// Follows one operation through the registry: first its own record, then the records of its
// parameters.
TEST_F(TransportContracts, BuscarCTesIsRegisteredAsTheContractSays)
{
    const soap::InterfaceDecl &icte = decl(QStringLiteral("ICTe"));
    const auto op = soap::InvRegistry().operation(icte, QStringLiteral("BuscarCTes"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->returnName, QStringLiteral("BuscarCTesResult"));
    EXPECT_EQ(op->attributes, QStringLiteral("[ReturnName=\"BuscarCTesResult\"]"));
    EXPECT_EQ(op->options, soap::xoOptional | soap::xoNillable);

    // Each record becomes one string of name, attribute text and option bits, so a single
    // comparison covers content, number and order.
    QStringList registered;
    for (const soap::ParameterRecord &p : soap::InvRegistry().parameters(icte, QStringLiteral("BuscarCTes")))
        registered << p.name + u' ' + p.attributes + u' ' + QString::number(p.options);
    // The return value is recorded like a parameter, under the operation's return name, and comes
    // last. The 4 and 0 at the ends are the option bits: the enumeration parameter has none set.
    EXPECT_EQ(registered,
              (QStringList{QStringLiteral("protocolo [Namespace=\"") + dc + QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga\"] 4"),
                           QStringLiteral("tipoDocumentoRetorno [Namespace=\"") + dc + QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Enumeradores\"] 0"),
                           QStringLiteral("BuscarCTesResult [Namespace=\"") + dc + QStringLiteral("SGT.WebService\"] 4")}));
}

// Parameter records by type: which are registered, with what attribute and options.
TEST_F(TransportContracts, ParameterRecordsFollowTheTypeRules)
{
    // When registered is false the last two members are not compared, because there is no record
    // to hold them.
    struct Case {
        const char *interface, *operation, *parameter;
        bool registered;
        const char *attributes;
        int options;
    };
    const QString arrays = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    // In these rows a parameter has a record exactly when it has attribute text or option bits;
    // with neither, none is expected. The type decides and not the name: faixaInicial has a record
    // in AtualizarFaixaTemperatura but none in CriarFaixaTemperatura. Array parameters also carry
    // the name of their item element.
    const Case cases[] = {
        {"INFe", "EnviarImagemCanhoto", "dataEntregaNotaCliente", true, "", 4},
        {"INFe", "EnviarImagemCanhoto", "usuario", false, "", 0},
        {"ICargas", "AtualizarFaixaTemperatura", "faixaInicial", true, "", 4},
        {"ICargas", "AtualizarFaixaTemperatura", "faixaFinal", true, "", 4},
        {"ICargas", "CriarFaixaTemperatura", "faixaInicial", false, "", 0},
        {"ICargas", "CriarFaixaTemperatura", "faixaFinal", false, "", 0},
        {"ICargas", "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", true, "", 4},
        {"ICargas", "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, "", 0},
        {"ICTe", "QuitarTituloCTe", "valorAcrescimo", false, "", 0},
        {"INFe", "EnvioNFeColeta", "taraContainer", false, "", 0},
        {"ICTe", "BuscarCTesTk", "token", true, "", 4},
        {"ICTe", "VerificarSituacaoCTe", "chavesCTe", true,
         "[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\", ArrayItemName=\"string\"]", 4},
        {"ICargas", "AgruparCargas", "ProtocoloCargas", true,
         "[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\", ArrayItemName=\"int\"]", 4},
        {"INFe", "IntegrarNotasFiscais", "TokensXMLNotasFiscais", true,
         "[Namespace=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.NFe\", ArrayItemName=\"TokenNF\"]", 4},
        {"ICargas", "VincularCargas", "protocolos", true,
         "[Namespace=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\", ArrayItemName=\"Protocolos\"]", 4},
        {"ICTe", "EnviarArquivoXMLCTe", "arquivo", true, "[Namespace=\"http://schemas.microsoft.com/Message\"]", 0},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true,
         "[Namespace=\"http://schemas.datacontract.org/2004/07/Dominio.Enumeradores\"]", 0},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "dataEvento", false, "", 0},
        {"ICargas", "AverbarCarga", "forma", true,
         "[Namespace=\"http://schemas.datacontract.org/2004/07/Dominio.Enumeradores\"]", 0},
    };
    for (const Case &c : cases) {
        // The loop shares its assertions among all rows, so the trace tells which operation and
        // parameter failed.
        SCOPED_TRACE(std::string(c.operation) + "." + c.parameter);
        const auto p = soap::InvRegistry().parameter(decl(QString::fromLatin1(c.interface)),
                                                     QString::fromLatin1(c.operation), QString::fromLatin1(c.parameter));
        // Checked with ASSERT: a wrong presence ends the test here, before the record is used.
        ASSERT_EQ(bool(p), c.registered);
        if (p) {
            EXPECT_EQ(p->attributes, QString::fromLatin1(c.attributes));
            EXPECT_EQ(p->options, c.options);
        }
    }
}

// Objeto is nillable when the envelope carries text, a record, an array or a page.
TEST_F(TransportContracts, ObjetoIsNillableByTheEnvelopesArgument)
{
    // The first four envelopes expect Objeto to be optional only, the last four optional and
    // nillable. Mensagem and Status are expected to be the same in all eight.
    const std::pair<const soap::TypeInfo *, int> cases[] = {
        {&WSCTe::types::RetornoOfboolean2, soap::xoOptional},
        {&WSNFe::types::RetornoOfint2, soap::xoOptional},
        {&WSMDFe::types::RetornoOfStatusMDFeCgwIm_SdB2, soap::xoOptional},
        {&WSCargas::types::RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2, soap::xoOptional},
        {&WSCTe::types::RetornoOfstring2, soap::xoOptional | soap::xoNillable},
        {&WSCTe::types::RetornoOfCTepIzbOyUQ2, soap::xoOptional | soap::xoNillable},
        {&WSCTe::types::RetornoOfArrayOfSituacaoCTepIzbOyUQ2, soap::xoOptional | soap::xoNillable},
        {&WSCargas::types::RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2, soap::xoOptional | soap::xoNillable},
    };
    for (const auto &[type, options] : cases) {
        SCOPED_TRACE(type->name);
        const int objeto = type->fieldIndex("Objeto");
        // The index is used to reach into fields on the next line, so a wrong one has to stop the
        // test.
        ASSERT_EQ(objeto, 3);
        EXPECT_EQ(type->fields[objeto].options, options);
        EXPECT_EQ(type->fields[type->fieldIndex("Mensagem")].options, soap::xoOptional | soap::xoNillable);
        EXPECT_EQ(type->fields[type->fieldIndex("Status")].options, soap::xoOptional);
    }
    // A page follows the same rule: the array of items may be nil, the total count may not.
    const soap::TypeInfo &page = WSCargas::types::PaginacaoOfProtocolosoGuvdyq52;
    EXPECT_EQ(page.fields[0].options, soap::xoOptional | soap::xoNillable);  // Itens
    EXPECT_EQ(page.fields[1].options, soap::xoOptional);                     // NumeroTotalDeRegistro
}

// A record remembers which fields were set, and the writer leaves out the others. A fresh record
// therefore has a root without children.
TEST_F(TransportContracts, OnlyAssignedFieldsAreWritten)
{
    WSCTe::RetornoOfboolean2 empty;
    EXPECT_TRUE(children(soap::XmlWriter::toXml(empty)).isEmpty());

    WSCargas::Protocolos4 protocolo;
    protocolo.setprotocoloIntegracaoCarga(0);  // a default value still counts as assigned
    EXPECT_EQ(children(soap::XmlWriter::toXml(protocolo)), QStringList{QStringLiteral("protocoloIntegracaoCarga=0")});

    // Status is set before Objeto but written after it: the output follows the order of the
    // fields, not that of the assignments.
    WSMDFe::RetornoOfstring2 nilText;
    nilText.setStatus(false);
    nilText.setObjeto(QStringLiteral("ok"));
    EXPECT_EQ(children(soap::XmlWriter::toXml(nilText)), (QStringList{QStringLiteral("Objeto=ok"), QStringLiteral("Status=false")}));
}

// The booking family has no specified flags: every field is written, nil when empty.
TEST_F(TransportContracts, BookingRecordsWriteEveryField)
{
    WSCargas::BookingPortageRoutingInformation2 routing;
    // Nothing has been assigned yet, so each field must count as specified from the start.
    for (int i = 0; i < routing.fieldCount(); ++i)
        EXPECT_TRUE(routing.isSpecified(i)) << routing.fieldInfo(i).name;
    routing.setVesselName(QStringLiteral("MSC Aurora"));
    const QStringList written = children(soap::XmlWriter::toXml(routing));
    // Four elements are expected although one field was set. ASSERT protects the indexing below.
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[0], QStringLiteral("PortOfDischargLocation="));
    // Only the start is compared, so the test does not fix what an unset time looks like as text.
    EXPECT_TRUE(written[1].startsWith(QStringLiteral("PortOfLoadingETS=")));
    EXPECT_EQ(written[2], QStringLiteral("PortOfoadingLocation="));
    EXPECT_EQ(written[3], QStringLiteral("VesselName=MSC Aurora"));
    // This record has one element in its output, and unset it is written as nil rather than left
    // out.
    WSCargas::BookingStatus2 status;
    EXPECT_EQ(children(soap::XmlWriter::toXml(status)), QStringList{QStringLiteral("StatusMaritme=nil")});
}

// Records through an observer the order in which a record and the objects it owns are destroyed.
TEST_F(TransportContracts, DestroyingAFreteValorFollowsItsFields)
{
    // Static, so the lambda can reach it without a capture. Statics outlive one run of the test,
    // hence the clear before use.
    static std::vector<std::string> destroyed;
    destroyed.clear();
    {
        // The inner block ends the record's life at a known point, after the observer is installed
        // and before the result is compared.
        auto frete = std::make_unique<WSCargas::FreteValor2>();
        soap::Array componentes;
        componentes.append(soap::Value(std::make_unique<WSCargas::ComponenteAdicional2>()));
        componentes.append(soap::Value(std::make_unique<WSCargas::ComponenteAdicional2>()));
        frete->setISS(std::make_unique<WSCargas::ISS2>());  // assignment order does not matter
        frete->setComponentesAdicionais(std::move(componentes));
        frete->setICMS(std::make_unique<WSCargas::ICMS2>());
        // Installed last, so only the destruction at the end of the block is recorded and nothing
        // from the building steps.
        soap::Remotable::setDestroyObserver([](const soap::Remotable &r) { destroyed.emplace_back(r.typeInfo().name); });
    }
    // The observer is global, so it is removed before other tests destroy records of their own.
    soap::Remotable::setDestroyObserver(nullptr);
    // The owner is reported first, then its fields in their declared order. ISS was assigned first
    // but is reported last, because ComponentesAdicionais and ICMS come before it; the array's two
    // elements appear one after the other.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"FreteValor2", "ComponenteAdicional2", "ComponenteAdicional2", "ICMS2", "ISS2"}));
}

// Records given in full: field count, code-point order, and spot checks of types.
TEST_F(TransportContracts, FullRecordsKeepTheirFieldsInElementOrder)
{
    // Each type is paired with its exact number of fields, so a lost or added field shows up here.
    const std::pair<const soap::TypeInfo *, int> cases[] = {
        {&WSCargas::types::CargaIntegracao2, 269}, {&WSCTe::types::CTe4, 127}, {&WSNFe::types::NotaFiscal4, 90},
        {&WSCargas::types::Veiculo4, 54},          {&WSCTe::types::Pessoa2, 43}, {&WSMDFe::types::Empresa3, 37},
        {&WSCTe::types::Motorista4, 30},           {&WSNFe::types::Empresa3, 19}, {&WSCTe::types::Endereco2, 18},
        {&WSCTe::types::Localidade2, 9},           {&WSCTe::types::Protocolos2, 6}, {&WSCTe::types::DadosBancarios2, 6},
    };
    for (const auto &[type, count] : cases) {
        SCOPED_TRACE(type->name);
        ASSERT_EQ(type->fieldCount, count);
        // Comparing neighbours with strict less-than proves the whole list sorted and free of
        // duplicates. strcmp compares bytes, which for UTF-8 gives code-point order, with capitals
        // before small letters.
        for (int i = 1; i < type->fieldCount; ++i)
            EXPECT_LT(std::strcmp(type->fields[i - 1].name, type->fields[i].name), 0) << type->fields[i].name;
    }
    const soap::TypeInfo &carga = WSCargas::types::CargaIntegracao2;
    // With 269 fields the last index is 268, so these two lines pin both ends of the list.
    EXPECT_STREQ(carga.fields[0].name, "AcondicionamentoCarga");
    EXPECT_STREQ(carga.fields[268].name, "ZonaTransporte");
    EXPECT_EQ(carga.fields[carga.fieldIndex("ProtocoloCotacao")].type->kind, soap::Kind::Int64);
    // Compares addresses: the field must point to this module's own type object, not to an equal
    // one elsewhere.
    EXPECT_EQ(carga.fields[carga.fieldIndex("DiasRestricaoEntrega")].type, &WSCargas::types::ArrayOfDiaSemana);
    EXPECT_EQ(soap::RemTypeRegistry().externalPropName(carga, QStringLiteral("DiasRestricaoEntrega")), QStringLiteral("DiaSemana"));
    // The registry answers the XML name Pessoa with the class of WSCTe, yet a field of WSCargas
    // must still refer to the class of its own module.
    EXPECT_EQ(carga.fields[carga.fieldIndex("Remetente")].type, &WSCargas::types::Pessoa2);
    EXPECT_EQ(WSCargas::types::Protocolos4.fields[0].type, &WSCargas::types::Pessoa2);
}

// The contract's own spellings are kept.
TEST_F(TransportContracts, IrregularSpellingsAreKept)
{
    const soap::InterfaceDecl &cargas = decl(QStringLiteral("ICargas"));
    QStringList operations;
    // Names are collected in declaration order, so a position in this list is also the index into
    // cargas.operations, which the second loop below relies on.
    for (int i = 0; i < cargas.operationCount; ++i)
        operations << QString::fromUtf8(cargas.operations[i].name);
    for (const char *name : {"InformarSinitroAvariaCarga", "AtualizarPLPeObejtoPostalCorreios", "BuscaTiposDeOperacao"})
        EXPECT_TRUE(operations.contains(QString::fromLatin1(name))) << name;
    for (const char *name : {"AverbarCarga", "BloquearCancelamentoCarga", "InformarSinitroAvariaCarga"}) {
        const soap::OperationDecl &op = cargas.operations[operations.indexOf(QString::fromLatin1(name))];
        // Index 4 is the fifth parameter; the three operations share the same irregular name in
        // that place.
        EXPECT_STREQ(op.parameters[4].name, "numeroOrgemServico") << name;
    }
    // fieldIndex finds a field by its exact name, so an index of zero or more shows that the
    // spelling is there.
    EXPECT_GE(WSCargas::types::Container2.fieldIndex("DencidadeProduto"), 0);
    EXPECT_GE(WSCTe::types::Pessoa2.fieldIndex("ExigirNumeroNumeroReferenciaCliente"), 0);
    EXPECT_GE(WSCargas::types::BookingPortageRoutingInformation2.fieldIndex("PortOfoadingLocation"), 0);
}

// Operations and parameter records are complete; classes, arrays and item
// names stay within the outside contract's figures (records whose fields it
// does not give are carried with the fields known).
TEST_F(TransportContracts, CountsMatchTheOutsideContract)
{
    // Operations and parameters are exact figures. Classes, simple types and item names are upper
    // limits.
    struct Expected {
        const char *module;
        int classes, simple, items, operations, parameters;
    };
    const Expected table[] = {
        {"WSCTe", 238, 111, 53, 42, 110},
        {"WSMDFe", 94, 49, 21, 11, 28},
        {"WSNFe", 174, 80, 32, 34, 82},
        {"WSCargas", 468, 180, 117, 101, 187},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(e.module);
        const auto types = soap::RemTypeRegistry().counts(QString::fromLatin1(e.module));
        const auto invokables = soap::InvRegistry().counts(QString::fromLatin1(e.module));
        // Equality here: a missing or an extra operation fails the test for that module.
        EXPECT_EQ(invokables.operations, e.operations);
        EXPECT_EQ(invokables.parameters, e.parameters);
        // These limits catch surplus registrations, but fewer than the limit passes.
        EXPECT_LE(types.classes, e.classes);
        EXPECT_LE(types.simpleTypes, e.simple);
        EXPECT_LE(types.externalPropNames, e.items);
    }
    // For WSCargas the class count must reach its limit exactly, which the check in the loop alone
    // would not demand.
    EXPECT_EQ(soap::RemTypeRegistry().counts(QStringLiteral("WSCargas")).classes, 468);
}

// The transport-management interfaces as the table of interfaces gives them.
TEST_F(TransportContracts, InterfacesCarryTheirIdentity)
{
    // Each row gives interface name, GUID and number of operations. The numbers are the operation
    // counts of the table in the test above, read here from the declaration and not from the
    // registry's count.
    const std::tuple<const char *, const char *, int> cases[] = {
        {"ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", 42},
        {"IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", 11},
        {"INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", 34},
        {"ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", 101},
    };
    for (const auto &[name, guid, operations] : cases) {
        const auto r = soap::InvRegistry().interfaceByName(QString::fromLatin1(name));
        // The record is dereferenced from here on, so a missing one must stop the test.
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->guid, QString::fromLatin1(guid));
        EXPECT_EQ(r->targetNamespace, QStringLiteral("http://tempuri.org/"));
        EXPECT_EQ(r->encoding, QStringLiteral("utf-8"));
        // The action is the target namespace, the interface name and the operation name joined by
        // slashes; X is just a sample operation, so for ICTe it ends in ICTe/X.
        EXPECT_EQ(r->soapAction(QStringLiteral("X")), QStringLiteral("http://tempuri.org/%1/X").arg(QString::fromLatin1(name)));
        EXPECT_TRUE(r->isDocumentStyle());
        EXPECT_EQ(r->decl->operationCount, operations);
    }
}

} // namespace
