// Every registered class, written with all its fields assigned and read back,
// is equal to what was written.
#include "filled_record.h"

#include "registration.h"

#include <ContractRules/ContractRules.h>
#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void expectRoundTrip(const soap::RemotableTypeRegistry &registry)
{
    int classes = 0;
    for (const soap::TypeRecord &record : registry.records()) {
        if (!record.isClass)
            continue;
        ++classes;
        SCOPED_TRACE(record.type->name);
        const auto original = testing_soap::filledRecord(*record.type);
        const QByteArray xml = soap::XmlWriter::toXml(*original, registry);
        std::unique_ptr<soap::Remotable> back;
        try {
            back = soap::XmlReader::fromXml(xml, *record.type, registry);
        } catch (const soap::XmlError &e) {
            ADD_FAILURE() << e.what() << "\n" << xml.constData();
            continue;
        }
        EXPECT_TRUE(back->equals(*original)) << xml.constData();
        EXPECT_EQ(soap::XmlWriter::toXml(*back, registry), xml);
    }
    EXPECT_GT(classes, 0);
}

TEST(XmlRoundTrip, EveryRegisteredClass)
{
    services::registerModules();
    expectRoundTrip(soap::RemTypeRegistry());
}

TEST(XmlRoundTrip, EveryClassOfTheRulesContract)
{
    soap::InvokableClassRegistry invokables;
    soap::RemotableTypeRegistry types;
    soap::registerModule(ContractRules::contract(), invokables, types);
    expectRoundTrip(types);
}

TEST(XmlRoundTrip, RootElementFindsItsClassThroughTheRegistry)
{
    services::registerModules();
    WSIntegracaoRavex::Retorno retorno;
    retorno.setId(7);
    retorno.setMensagem(QStringLiteral("ok"));
    const QByteArray xml = soap::XmlWriter::toXml(retorno);
    EXPECT_TRUE(xml.contains("<Retorno ")) << xml.constData();
    // The numbered class registered first answers for the XML name.
    const auto back = soap::XmlReader::fromXml(xml);
    EXPECT_EQ(&back->typeInfo(), &WSIntegracaoRavex::types::Retorno2);
    const auto &r = static_cast<const WSIntegracaoRavex::Retorno2 &>(*back);
    EXPECT_EQ(r.Id(), 7);
    EXPECT_EQ(r.Mensagem(), u"ok"_s);
    EXPECT_FALSE(r.Identificador_Specified());
}

TEST(XmlRoundTrip, UnknownElementsAreSkipped)
{
    services::registerModules();
    const QByteArray xml = "<Retorno xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\">"
                           "<Novo><a><b>1</b></a></Novo><Id>3</Id><!-- c --><Extra/><Mensagem>m</Mensagem></Retorno>";
    const auto back = soap::XmlReader::fromXml(xml, WSIntegracaoRavex::types::Retorno2);
    const auto &r = static_cast<const WSIntegracaoRavex::Retorno2 &>(*back);
    EXPECT_EQ(r.Id(), 3);
    EXPECT_EQ(r.Mensagem(), u"m"_s);
}

} // namespace
