// Registry semantics: first registration wins, lookups in registration order,
// safe under concurrent registration.
#include <ContractRules/ContractRules.h>
#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/invokableregistry.h>
#include <soap/typeregistry.h>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace types = ContractRules::types;

// Exercises both registries on local instances, so nothing registered globally can affect the
// results. The tests register the same key twice with different data and expect the first entry to
// survive in every lookup; invoke options are the exception, since later ones are added to earlier
// ones. The last test repeats the registration from several threads and compares the totals with
// those of a single-threaded run.
TEST(TypeRegistry, SecondRegistrationOfAClassIsIgnored)
{
    soap::RemotableTypeRegistry registry;
    // The class name and the XML name are given separately: record->name answers Protocolos2,
    // while xmlName() answers Protocolos.
    registry.RegisterXSClass(types::Protocolos2, QStringLiteral("urn:a"), QStringLiteral("Protocolos2"),
                             QStringLiteral("Protocolos"));
    registry.RegisterXSClass(types::Protocolos2, QStringLiteral("urn:b"), QStringLiteral("Outro"));
    const auto record = registry.record(types::Protocolos2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->namespaceUri, u"urn:a"_s);
    EXPECT_EQ(record->name, u"Protocolos2"_s);
    EXPECT_EQ(record->xmlName(), u"Protocolos"_s);
    EXPECT_EQ(registry.records().size(), 1u);
    // The ignored call must not leave a lookup entry behind either, or urn:b would lead to a class
    // recorded under urn:a.
    EXPECT_EQ(registry.typeOf(QStringLiteral("urn:b"), QStringLiteral("Outro")), nullptr);
}

// Three classes share one namespace and XML name. typeOf has to choose one and takes the earliest,
// while recordsOf returns them all in the order they were registered.
TEST(TypeRegistry, SharedXmlNameAnswersWithTheFirstRegistered)
{
    soap::RemotableTypeRegistry registry;
    const QString ns = QStringLiteral("urn:pessoas");
    // Distinct classes under one namespace and XML name, as modules that
    // declare their own copies of a type do.
    registry.RegisterXSClass(types::Carga3, ns, QStringLiteral("Carga3"), QStringLiteral("Pessoa"));
    registry.RegisterXSClass(types::Protocolos2, ns, QStringLiteral("Protocolos2"), QStringLiteral("Pessoa"));
    // No XML name is passed, so the class name Pessoa serves as one and falls under the same key
    // as the two above.
    registry.RegisterXSClass(WSIntegracaoRavex::types::Pessoa, ns, QStringLiteral("Pessoa"));
    EXPECT_EQ(registry.typeOf(ns, QStringLiteral("Pessoa")), &types::Carga3);
    const auto all = registry.recordsOf(ns, QStringLiteral("Pessoa"));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].type, &types::Protocolos2);
    EXPECT_EQ(all[2].type, &WSIntegracaoRavex::types::Pessoa);
    // Going from class to name is not affected by the sharing, as each class keeps its own record.
    EXPECT_EQ(registry.xmlName(types::Carga3), u"Pessoa"_s);
    EXPECT_EQ(registry.xmlName(WSIntegracaoRavex::types::Pessoa), u"Pessoa"_s);
    EXPECT_EQ(registry.typeOf(ns, QStringLiteral("Carga3")), nullptr) << "looked up by XML name, not class name";
}

TEST(TypeRegistry, ExternalPropNamesKeepTheFirst)
{
    soap::RemotableTypeRegistry registry;
    // The item name is cut out of the bracketed text: [ArrayItemName="int"] is stored as int.
    registry.RegisterExternalPropName(types::Carga3, QStringLiteral("Codigos"), QStringLiteral("[ArrayItemName=\"int\"]"));
    registry.RegisterExternalPropName(types::Carga3, QStringLiteral("Codigos"), QStringLiteral("[ArrayItemName=\"x\"]"));
    EXPECT_EQ(registry.externalPropName(types::Carga3, QStringLiteral("Codigos")), u"int"_s);
    // Names are kept per type and field, so the same field name asked for under Carga finds
    // nothing.
    EXPECT_TRUE(registry.externalPropName(types::Carga, QStringLiteral("Codigos")).isEmpty());
    EXPECT_EQ(registry.externalPropNames().size(), 1u);
}

// Every registration is made twice with different values, and one record per interface, operation
// and parameter must remain.
TEST(InvokableRegistry, FirstRegistrationWinsAndOptionsAdd)
{
    soap::InvokableClassRegistry registry;
    const soap::InterfaceDecl &intf = ContractRules::interfaces::IRegras;
    registry.RegisterInterface(intf, QStringLiteral("urn:a"), QStringLiteral("utf-8"));
    registry.RegisterInterface(intf, QStringLiteral("urn:b"), QStringLiteral("UTF-16"));
    // An empty action counts as a registration. It therefore blocks the later text, and the record
    // reports a default action whose text is empty.
    registry.RegisterDefaultSOAPAction(intf, u""_s);
    registry.RegisterDefaultSOAPAction(intf, QStringLiteral("later"));
    registry.RegisterInvokeOptions(intf, 0);
    // Options accumulate: if the first value won here as well, the 0 above would stay and the
    // interface would not be document style.
    registry.RegisterInvokeOptions(intf, soap::ioDocument);
    registry.RegisterMethodInfo(intf, QStringLiteral("Buscar"), {}, QStringLiteral("[ReturnName=\"BuscarResult\"]"), 5);
    registry.RegisterMethodInfo(intf, QStringLiteral("Buscar"), {}, QStringLiteral("[ReturnName=\"X\"]"), 0);
    registry.RegisterParamInfo(intf, QStringLiteral("Buscar"), QStringLiteral("texto"), {}, {}, 4);
    registry.RegisterParamInfo(intf, QStringLiteral("Buscar"), QStringLiteral("texto"), {}, {}, 0);

    const auto record = registry.interfaceRecord(intf);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->targetNamespace, u"urn:a"_s);
    EXPECT_EQ(record->encoding, u"utf-8"_s);
    EXPECT_TRUE(record->hasDefaultSoapAction);
    EXPECT_TRUE(record->defaultSoapAction.isEmpty());
    EXPECT_TRUE(record->isDocumentStyle());
    EXPECT_EQ(registry.interfaces().size(), 1u);
    EXPECT_EQ(registry.operation(intf, QStringLiteral("Buscar"))->returnName, u"BuscarResult"_s);
    EXPECT_EQ(registry.operations(intf).size(), 1u);
    // The 4 of the first call must survive the 0 of the second.
    EXPECT_EQ(registry.parameter(intf, QStringLiteral("Buscar"), QStringLiteral("texto"))->options, 4);
    EXPECT_EQ(registry.parameters(intf, QStringLiteral("Buscar")).size(), 1u);
}

// Four threads register the same two modules into the same pair of registries, so each record is
// contested. Lost or doubled entries would show up as a difference from the totals of one plain
// run.
TEST(Registries, ConcurrentRegistrationKeepsOneRecordPerType)
{
    soap::InvokableClassRegistry invokables;
    soap::RemotableTypeRegistry types;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            soap::registerModule(WSIntegracaoRavex::contract(), invokables, types);
            soap::registerModule(ContractRules::contract(), invokables, types);
        });
    // All threads are joined before anything is read: the counts are then final, and the
    // registries the threads hold by reference outlive them.
    for (std::thread &t : threads)
        t.join();
    // The reference totals are computed instead of written down, so they follow the contracts when
    // these change.
    soap::RemotableTypeRegistry single;
    soap::InvokableClassRegistry singleInvokables;
    soap::registerModule(WSIntegracaoRavex::contract(), singleInvokables, single);
    soap::registerModule(ContractRules::contract(), singleInvokables, single);
    EXPECT_EQ(types.records().size(), single.records().size());
    EXPECT_EQ(types.externalPropNames().size(), single.externalPropNames().size());
    // Three Ravex bindings and one interface from ContractRules, although each was registered four
    // times.
    EXPECT_EQ(invokables.interfaces().size(), 4u);
    EXPECT_EQ(invokables.counts(QStringLiteral("ContractRules")).parameters,
              singleInvokables.counts(QStringLiteral("ContractRules")).parameters);
}

} // namespace
