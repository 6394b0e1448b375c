// Load-time registration of the service modules: order, interfaces, counts.
#include "registration.h"

#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/invokableregistry.h>
#include <soap/namespaces.h>
#include <soap/typeregistry.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks what loading the service modules leaves in the global registries: their order, the
// interface records, the totals per module, and that loading twice adds nothing. Each test on the
// global registries calls services::registerModules() itself, which may be repeated, so the tests
// do not depend on one another's order. The last test uses registries of its own to show that the
// Ravex namespace is read from a setting. This constant is both the namespace expected elsewhere
// and the value that test puts back.
const QString ravexNamespace = QStringLiteral("http://ravex.invalid/sivirafull/Service.asmx");

TEST(ServiceRegistration, ModulesRegisterInLoadOrder)
{
    services::registerModules();
    QStringList modules;
    for (const services::Module &m : services::modules())
        modules << QString::fromUtf8(m.name);
    // The transport-management modules follow these three.
    ASSERT_GE(modules.size(), 3);
    // Only the first three names are compared, so modules added after them do not disturb the
    // test.
    EXPECT_EQ(modules.mid(0, 3), (QStringList{u"WSIntegracaoRavex"_s, u"WSIntegracaoSafeTrace"_s, u"WS_CEP"_s}));

    QStringList interfaces;
    for (const soap::InterfaceRecord &r : soap::InvRegistry().interfaces())
        interfaces << r.name;
    // Interfaces follow the order of their modules: three from WSIntegracaoRavex, then one each
    // from WSIntegracaoSafeTrace and WS_CEP.
    EXPECT_EQ(interfaces.mid(0, 5), (QStringList{u"SiviraFullWebServiceSoap"_s, u"SiviraFullWebServiceHttpGet"_s,
                                                 u"SiviraFullWebServiceHttpPost"_s, u"LeitorCarnesWS"_s, u"ISDMCep"_s}));
}

TEST(ServiceRegistration, InterfacesAsTheContractsDeclareThem)
{
    services::registerModules();
    struct Expected {
        const char *name, *guid, *module, *ns, *encoding;
        bool hasAction;
        const char *action;
        bool document;
        int operations;
    };
    // The table below stores bare pointers into these two arrays, so they must be named variables
    // that outlive it; a temporary would leave the pointers dangling.
    const QByteArray ravex = ravexNamespace.toUtf8();
    const QByteArray ravexAction = ravex + "/%operationName%";
    // An interface can have a default action that is empty: the Get, Post and LeitorCarnesWS rows
    // expect hasAction true together with an empty text.
    const Expected expected[] = {
        {"SiviraFullWebServiceSoap", "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}", "WSIntegracaoRavex", ravex.constData(),
         "utf-8", true, ravexAction.constData(), true, 27},
        {"SiviraFullWebServiceHttpGet", "{B967EE7D-5068-8102-A688-E873E4CF59D9}", "WSIntegracaoRavex",
         ravex.constData(), "utf-8", true, "", false, 11},
        {"SiviraFullWebServiceHttpPost", "{6C49A10C-1583-6431-6EDC-3E776CC236E0}", "WSIntegracaoRavex",
         ravex.constData(), "utf-8", true, "", false, 11},
        {"LeitorCarnesWS", "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", "WSIntegracaoSafeTrace", "http://safetrace.invalid/",
         "UTF-8", true, "", true, 1},
        {"ISDMCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", "WS_CEP", "urn:U_SDM-ISDMCep", "utf-8", true,
         "urn:U_SDM-ISDMCep#%operationName%", false, 9},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        const auto r = soap::InvRegistry().interfaceByName(QString::fromUtf8(e.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->guid, QString::fromUtf8(e.guid));
        EXPECT_EQ(r->module, QString::fromUtf8(e.module));
        EXPECT_EQ(r->targetNamespace, QString::fromUtf8(e.ns));
        EXPECT_EQ(r->encoding, QString::fromUtf8(e.encoding));  // case kept: "UTF-8" only for LeitorCarnesWS
        EXPECT_EQ(r->hasDefaultSoapAction, e.hasAction);
        EXPECT_EQ(r->defaultSoapAction, QString::fromUtf8(e.action));
        // Needed besides the comparison above, which cannot tell a null QString from an empty one.
        EXPECT_FALSE(r->defaultSoapAction.isNull() && e.hasAction) << "an empty action is registered as empty text";
        EXPECT_EQ(r->isDocumentStyle(), e.document);
        EXPECT_TRUE(r->externalName.isEmpty());
        EXPECT_TRUE(r->documentation.isEmpty());
        EXPECT_EQ(r->decl->operationCount, e.operations);
        // The operation count above comes from the static declaration, while this asks the
        // registry for separately registered records. Hence 27 declared operations can go with an
        // empty list here.
        EXPECT_TRUE(soap::InvRegistry().operations(*r->decl).empty()) << "no operation records for these modules";
    }
    const auto soapBinding = soap::InvRegistry().interfaceByName(QStringLiteral("SiviraFullWebServiceSoap"));
    // The placeholder in the registered action is replaced by the operation's name, so
    // "/%operationName%" after the namespace becomes "/Autenticar".
    EXPECT_EQ(soapBinding->soapAction(QStringLiteral("Autenticar")), ravexNamespace + u"/Autenticar"_s);
}

TEST(ServiceRegistration, CountsPerModule)
{
    services::registerModules();
    struct Expected {
        const char *module;
        int classes, simpleTypes, itemNames, operations, parameters;
    };
    // Operations and parameters are zero because these modules register no such records, whatever
    // their interfaces declare. The six item names of the first row are those listed one by one in
    // the FieldOptions test.
    const Expected expected[] = {
        {"WSIntegracaoRavex", 35, 16, 6, 0, 0},
        {"WSIntegracaoSafeTrace", 0, 0, 0, 0, 0},
        {"WS_CEP", 1, 1, 0, 0, 0},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.module);
        const auto types = soap::RemTypeRegistry().counts(QString::fromUtf8(e.module));
        const auto invokables = soap::InvRegistry().counts(QString::fromUtf8(e.module));
        EXPECT_EQ(types.classes, e.classes);
        EXPECT_EQ(types.simpleTypes, e.simpleTypes);
        EXPECT_EQ(types.externalPropNames, e.itemNames);
        EXPECT_EQ(invokables.operations, e.operations);
        EXPECT_EQ(invokables.parameters, e.parameters);
    }
}

TEST(ServiceRegistration, RegisteringAgainChangesNothing)
{
    services::registerModules();
    // Taken after a first registration, so the figure is right whether this test runs alone or
    // after others.
    const auto before = soap::RemTypeRegistry().records().size();
    services::registerModules();
    // Repeats a single module directly, a second route beside the repeated call for the whole set.
    soap::registerModule(WSIntegracaoRavex::contract());
    EXPECT_EQ(soap::RemTypeRegistry().records().size(), before);
    EXPECT_EQ(soap::RemTypeRegistry().counts(QStringLiteral("WSIntegracaoRavex")).classes, 35);
}

TEST(ServiceRegistration, ProviderNamespaceIsASetting)
{
    const QString address = QStringLiteral("https://ravex.example/sivirafull/Service.asmx");
    soap::setSetting(QStringLiteral("ravex/namespace"), address);
    // Fresh registries are needed here: the global ones keep the first registration and would not
    // show the changed namespace.
    soap::InvokableClassRegistry invokables;
    soap::RemotableTypeRegistry types;
    soap::registerModule(WSIntegracaoRavex::contract(), invokables, types);
    // Put back at once for the sake of other tests. The checks below still expect the changed
    // address, so the registries must hold the namespace as it was at registration and not look
    // the setting up again.
    soap::setSetting(QStringLiteral("ravex/namespace"), ravexNamespace);

    EXPECT_EQ(invokables.interfaceByName(QStringLiteral("SiviraFullWebServiceSoap"))->defaultSoapAction,
              address + u"/%operationName%"_s);
    EXPECT_EQ(types.typeOf(address, QStringLiteral("Viagem")), &WSIntegracaoRavex::types::Viagem);
    // The setting replaces the usual namespace and does not add a second one.
    EXPECT_EQ(types.typeOf(ravexNamespace, QStringLiteral("Viagem")), nullptr);
}

} // namespace
