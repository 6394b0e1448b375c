// The Ravex records and bindings as the contract declares them.
#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/xmlreader.h>

#include "registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace WSIntegracaoRavex;

// Checks the Ravex contract twice over: its static descriptors (field counts, widths, spellings,
// options, item names, operations) are compared with figures written out here, and its record
// classes are exercised as live objects for reading, setting and destruction. Tests that parse XML
// or ask the global registry call services::registerModules() first, while those that only read
// descriptors do without it. The one piece of shared state is the destroyed list, filled by a
// process-wide observer that its test installs and removes again.
TEST(RavexRecords, FieldCounts)
{
    const std::pair<const soap::TypeInfo *, int> expected[] = {
        {&types::Viagem, 32}, {&types::Entrega, 21}, {&types::NotaFiscal, 37}, {&types::Item, 15},
        {&types::ViagemPlanejada, 24}, {&types::EntregaPlanejada, 14}, {&types::RoteiroViagem, 4},
        {&types::CoordenadaRoteiro, 3}, {&types::Pessoa, 6}, {&types::Motorista, 24}, {&types::Cliente, 10},
        {&types::Transportadora, 20}, {&types::Produto, 7}, {&types::Retorno2, 3}, {&types::Retorno, 3},
        {&types::Anomalia, 21}, {&types::ItemAnomalia, 12}, {&types::RetornoDevolucao, 10},
        {&types::ItemDevolucao, 8}, {&types::NotaEntregue, 10}, {&types::StatusVeiculo2, 3},
        {&types::StatusVeiculo, 3}, {&types::Indicadores, 8}, {&types::programacao, 9},
        {&types::DestinatarioProgramacao, 9}, {&types::sgrAdicionarProgramacaoResult, 3},
        {&types::sgrEditarProgramacaoResult, 3}, {&types::ReturnDataset, 1}, {&types::ReturnDataset2, 1},
        {&types::sgrCancelaProgramacaoResult2, 2}, {&types::sgrCancelaProgramacaoResult, 2},
        {&types::sgrRetornaReservasClienteResult2, 1}, {&types::sgrRetornaReservasClienteResult, 1},
        {&types::sgrRetornaReservasCliente, 1}, {&types::Table1, 24},
    };
    // Guards the table itself: a row that got lost would otherwise just shrink the check
    // unnoticed. CountsPerModule in the registration tests expects the same 35 classes for this
    // module.
    EXPECT_EQ(std::size(expected), 35u);
    for (const auto &[type, count] : expected)
        EXPECT_EQ(type->fieldCount, count) << type->name;
    // Equal counts say nothing about inheritance, so the base pointers are checked separately:
    // Retorno and Retorno2 both count 3 fields and are linked, while ReturnDataset and
    // ReturnDataset2 both count 1 and ReturnDataset2 has no base.
    EXPECT_EQ(types::Retorno.base, &types::Retorno2);
    EXPECT_EQ(types::ReturnDataset2.base, nullptr);
}

// One field name has two widths in this contract, so the accessor types are pinned at compile time
// and the reader's range checks at run time, with values on both sides of the limits.
TEST(RavexRecords, SequenciaWidths)
{
    // decltype does not evaluate its operand, so no record is built here; a changed width stops
    // the build instead of failing a test.
    static_assert(std::is_same_v<decltype(Item().Sequencia()), quint8>);
    static_assert(std::is_same_v<decltype(Entrega().Sequencia()), qint16>);
    static_assert(std::is_same_v<decltype(NotaFiscal().Sequencia()), qint16>);
    EXPECT_EQ(types::Item.fields[0].type->kind, soap::Kind::UInt8);

    services::registerModules();
    const QByteArray ns = "http://ravex.invalid/sivirafull/Service.asmx";
    struct Case {
        const soap::TypeInfo *type;
        const char *root;
        const char *value;
        bool fits;
    };
    // quint8 holds 0 to 255, so 255 is read while 256 and -1 are refused. qint16 holds -32768 to
    // 32767, so 32768 is the first value too large. 40000 would fit an unsigned 16-bit field and
    // so shows that the signed range is applied.
    const Case cases[] = {
        {&types::Item, "Item", "255", true},          {&types::Item, "Item", "256", false},
        {&types::Item, "Item", "-1", false},          {&types::Entrega, "Entrega", "32767", true},
        {&types::Entrega, "Entrega", "32768", false}, {&types::NotaFiscal, "NotaFiscal", "-32768", true},
        {&types::NotaFiscal, "NotaFiscal", "40000", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.value);
        const QByteArray xml = QByteArray("<") + c.root + " xmlns=\"" + ns + "\"><Sequencia>" + c.value
                               + "</Sequencia></" + c.root + ">";
        if (c.fits) {
            // Field 0 is Sequencia in all three records. Its value is fetched as qint64 whatever
            // the declared width, so one comparison serves the 8-bit and the 16-bit cases.
            const auto record = soap::XmlReader::fromXml(xml, *c.type);
            EXPECT_EQ(*record->fieldValue(0).get<qint64>(), QByteArray(c.value).toLongLong());
        } else {
            // A plain try block instead of EXPECT_THROW, because the message is examined too: it
            // has to name the element that failed. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            try {
                soap::XmlReader::fromXml(xml, *c.type);
                ADD_FAILURE() << "accepted";
            } catch (const soap::XmlError &e) {
                EXPECT_TRUE(e.message().contains(u"Sequencia"_s)) << e.what();
            }
        }
    }
}

TEST(RavexRecords, ContractSpellingsKept)
{
    EXPECT_EQ(types::CoordenadaRoteiro.fieldIndex("Orderm"), 2);
    EXPECT_GE(types::ItemDevolucao.fieldIndex("CubagemDevolida"), 0);
    // fieldIndex gives -1 for a name the type lacks. The numbering skips 5, and 6 must directly
    // follow 4; were both missing, the next check would compare -1 with 0 and still fail.
    EXPECT_EQ(types::Table1.fieldIndex("NRCONTROLEPROGRAMACAO5"), -1);
    EXPECT_EQ(types::Table1.fieldIndex("NRCONTROLEPROGRAMACAO6"), types::Table1.fieldIndex("NRCONTROLEPROGRAMACAO4") + 1);
    EXPECT_GE(types::DestinatarioProgramacao.fieldIndex("nrControleProgramacao1"), 0);
}

TEST(RavexRecords, FieldOptions)
{
    const soap::TypeInfo &v = types::Viagem;
    // The whole option value is compared, not a single bit, so an extra flag fails as well. The
    // names must exist in Viagem, since the -1 for an unknown name is no valid subscript.
    EXPECT_EQ(v.fields[v.fieldIndex("Identificador")].options, soap::xoOptional);
    EXPECT_EQ(v.fields[v.fieldIndex("EstimativaInicio")].options, 0);
    EXPECT_EQ(v.fields[v.fieldIndex("IdCliente")].options, soap::xoNillable);
    EXPECT_EQ(v.fields[v.fieldIndex("Peso")].options, soap::xoNillable);
    EXPECT_EQ(types::ReturnDataset.fields[0].options, soap::xoElementRef);
    EXPECT_EQ(types::ReturnDataset.fields[0].type->kind, soap::Kind::XmlFragment);

    services::registerModules();
    // Six of the nine array properties have a registered item name.
    const std::tuple<const soap::TypeInfo *, const char *, const char *> items[] = {
        {&types::ViagemPlanejada, "Entregas", "EntregaPlanejada"},
        {&types::RoteiroViagem, "Coordenadas", "CoordenadaRoteiro"},
        {&types::Anomalia, "ItensDevolvidos", "ItemAnomalia"},
        {&types::RetornoDevolucao, "ItensDevolvidos", "ItemDevolucao"},
        {&types::programacao, "destinatarios", "DestinatarioProgramacao"},
        {&types::sgrRetornaReservasCliente, "Table", "Table1"},
        {&types::Viagem, "Entregas", ""},
        {&types::Entrega, "NotasFiscais", ""},
        {&types::NotaFiscal, "Itens", ""},
    };
    // The last three rows expect no item name. QString compares null and empty as equal, so they
    // hold whichever of the two the registry returns.
    for (const auto &[type, field, item] : items)
        EXPECT_EQ(soap::RemTypeRegistry().externalPropName(*type, QString::fromUtf8(field)), QString::fromUtf8(item))
            << type->name << "." << field;
}

TEST(RavexRecords, SetterSetsTheSpecifiedFlag)
{
    Viagem v;
    EXPECT_FALSE(v.Identificador_Specified());
    EXPECT_TRUE(v.EstimativaInicio_Specified()) << "a field without a flag always travels";
    // The call itself sets the flag, not the content: even a null text marks the field as
    // specified.
    v.setIdentificador(QString());
    EXPECT_TRUE(v.Identificador_Specified());
    EXPECT_FALSE(v.Peso()) << "a nillable decimal starts without a value";
    ASSERT_TRUE(v.EstimativaInicio());
    // A date-time that is not nillable starts with a value, the first day of year 1, where the
    // nillable Peso starts with none.
    EXPECT_EQ(v.EstimativaInicio()->date(), QDate(1, 1, 1));
    v.setPeso(soap::Decimal::fromString(u"10.50"_s));
    EXPECT_EQ(v.Peso()->toString(), u"10.5"_s);
    // Nillable fields are emptied through the same setter, by passing nullopt.
    v.setPeso(std::nullopt);
    EXPECT_FALSE(v.Peso());
}

// Names of destroyed records in the order reported. It lives outside the test because the observer
// lambda captures nothing and can reach only such variables.
std::vector<std::string> destroyed;

// Builds one Viagem with two Entregas of one NotaFiscal each, then destroys the root. A parent is
// reported before what it owns, and the first Entrega is finished with its note before the second
// begins.
TEST(RavexRecords, DestroyingARecordDestroysWhatItOwnsInOrder)
{
    auto viagem = std::make_unique<Viagem>();
    soap::Array entregas;
    for (int i = 0; i < 2; ++i) {
        auto entrega = std::make_unique<Entrega>();
        // Numbers the deliveries 1 and 2, which lets the log tell Entrega1 from Entrega2.
        entrega->setSequencia(qint16(i + 1));
        soap::Array notas;
        notas.append(std::make_unique<NotaFiscal>());
        // Ownership moves upward step by step, so each record must be complete before it is handed
        // on; after the append below, entrega is null.
        entrega->setNotasFiscais(std::move(notas));
        entregas.append(std::move(entrega));
    }
    viagem->setEntregas(std::move(entregas));

    destroyed.clear();
    soap::Remotable::setDestroyObserver([](const soap::Remotable &r) {
        std::string name = r.typeInfo().name;
        // The derived part is already gone here: read the field through the base.
        if (&r.typeInfo() == &types::Entrega)
            name += std::to_string(*r.fieldValue(0).get<qint64>());   // Sequencia
        destroyed.push_back(name);
    });
    viagem.reset();
    // The observer stays in force until replaced, so it is removed before records of other tests
    // can add to the list.
    soap::Remotable::setDestroyObserver(nullptr);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Viagem", "Entrega1", "NotaFiscal", "Entrega2", "NotaFiscal"}));
}

// Uses the SOAP binding as the reference: each Get and Post operation must exist there under the
// same name with the same parameter names, but takes every parameter as text.
TEST(RavexBindings, GetAndPostTakeTextAndReturnThePlainTypes)
{
    const soap::InterfaceDecl &soapBinding = interfaces::SiviraFullWebServiceSoap;
    EXPECT_EQ(soapBinding.operationCount, 27);
    // Linear search by exact name, with nullptr when there is no match.
    const auto findOp = [](const soap::InterfaceDecl &intf, const char *name) -> const soap::OperationDecl * {
        for (int i = 0; i < intf.operationCount; ++i)
            if (std::strcmp(intf.operations[i].name, name) == 0)
                return &intf.operations[i];
        return nullptr;
    };
    for (const soap::InterfaceDecl *binding : {&interfaces::SiviraFullWebServiceHttpGet, &interfaces::SiviraFullWebServiceHttpPost}) {
        SCOPED_TRACE(binding->name);
        ASSERT_EQ(binding->operationCount, 11);
        for (int i = 0; i < binding->operationCount; ++i) {
            const soap::OperationDecl &op = binding->operations[i];
            const soap::OperationDecl *same = findOp(soapBinding, op.name);
            // Both checks are fatal because the lines after them depend on them: same is
            // dereferenced, and the loop indexes both parameter lists with one counter.
            ASSERT_TRUE(same) << op.name;
            ASSERT_EQ(op.parameterCount, same->parameterCount) << op.name;
            for (int p = 0; p < op.parameterCount; ++p) {
                EXPECT_STREQ(op.parameters[p].name, same->parameters[p].name);
                EXPECT_EQ(op.parameters[p].type, &soap::builtin::String) << op.name << "." << op.parameters[p].name;
            }
        }
        EXPECT_EQ(findOp(*binding, "RetornarAnomalias")->result, &types::ArrayOfAnomalia);
        EXPECT_EQ(findOp(*binding, "Autenticar")->result, &types::Retorno);
        EXPECT_EQ(findOp(*binding, "GravarLog")->result, nullptr);
    }
    const soap::OperationDecl *anomalias = findOp(soapBinding, "RetornarAnomalias");
    // The same parameter is text in the Get and Post bindings, and the result type differs too:
    // ArrayOfAnomalia2 here, ArrayOfAnomalia there. A null result marks an operation that returns
    // nothing.
    EXPECT_EQ(anomalias->parameters[3].type, &soap::builtin::Boolean);  // viagemFechadas
    EXPECT_EQ(anomalias->result, &types::ArrayOfAnomalia2);
    EXPECT_EQ(findOp(soapBinding, "GravarLog")->result, nullptr);
    EXPECT_EQ(findOp(soapBinding, "ImportarVendedor")->parameters[2].type, &types::Pessoa);
}

} // namespace
