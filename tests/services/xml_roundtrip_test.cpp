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

// Writes a filled record of each class in the registry, reads it back and compares twice: the
// records through equals, then the text of a second write. A class that fails does not stop the
// others, and SCOPED_TRACE puts its name into the failure message.
void expectRoundTrip(const soap::RemotableTypeRegistry &registry)
{
    int classes = 0;
    for (const soap::TypeRecord &record : registry.records()) {
        // The registry also holds records that are not classes; they are skipped and not counted.
        if (!record.isClass)
            continue;
        ++classes;
        SCOPED_TRACE(record.type->name);
        const auto original = testing_soap::filledRecord(*record.type);
        const QByteArray xml = soap::XmlWriter::toXml(*original, registry);
        // Declared outside the try block because the comparisons after it still need the record.
        std::unique_ptr<soap::Remotable> back;
        try {
            back = soap::XmlReader::fromXml(xml, *record.type, registry);
        } catch (const soap::XmlError &e) {
            // ADD_FAILURE records the failure and carries on, so the continue is needed: back is
            // still null here and the checks below dereference it.
            ADD_FAILURE() << e.what() << "\n" << xml.constData();
            continue;
        }
        EXPECT_TRUE(back->equals(*original)) << xml.constData();
        // Comparing the bytes of a second write means the test does not rest on equals alone.
        EXPECT_EQ(soap::XmlWriter::toXml(*back, registry), xml);
    }
    // With no class in the registry the loop would check nothing and the test would pass, so at
    // least one is required.
    EXPECT_GT(classes, 0);
}

TEST(XmlRoundTrip, EveryRegisteredClass)
{
    services::registerModules();
    expectRoundTrip(soap::RemTypeRegistry());
}

TEST(XmlRoundTrip, EveryClassOfTheRulesContract)
{
    // Local registries keep this run to what the rules contract registers, whatever other tests
    // put into the shared one.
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
    // The space after the name shows that the start tag goes on with attributes and that the name
    // ends there.
    EXPECT_TRUE(xml.contains("<Retorno ")) << xml.constData();
    // The numbered class registered first answers for the XML name.
    const auto back = soap::XmlReader::fromXml(xml);
    // Compares addresses, so it must be this very TypeInfo object. The static_cast below relies on
    // that type.
    EXPECT_EQ(&back->typeInfo(), &WSIntegracaoRavex::types::Retorno2);
    const auto &r = static_cast<const WSIntegracaoRavex::Retorno2 &>(*back);
    EXPECT_EQ(r.Id(), 7);
    EXPECT_EQ(r.Mensagem(), u"ok"_s);
    // Identificador was never set, so after the trip its flag must still say that no value was
    // given.
    EXPECT_FALSE(r.Identificador_Specified());
}

TEST(XmlRoundTrip, UnknownElementsAreSkipped)
{
    services::registerModules();
    // Unknown elements stand before, between and after the known ones, one of them nested. A
    // reader that skipped just the start tag of Novo would stumble over its children before
    // reaching Id.
    const QByteArray xml = "<Retorno xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\">"
                           "<Novo><a><b>1</b></a></Novo><Id>3</Id><!-- c --><Extra/><Mensagem>m</Mensagem></Retorno>";
    const auto back = soap::XmlReader::fromXml(xml, WSIntegracaoRavex::types::Retorno2);
    const auto &r = static_cast<const WSIntegracaoRavex::Retorno2 &>(*back);
    EXPECT_EQ(r.Id(), 3);
    EXPECT_EQ(r.Mensagem(), u"m"_s);
}

} // namespace

namespace {

// Long texts with markup characters, references and characters beyond ASCII
// reach the reader in many pieces and across its slices of the document;
// they come back whole, and so does copied markup with such attribute values.
TEST(XmlReader, LongTextsAndMarkupComeBackWhole)
{
    services::registerModules();
    QString text;
    // size() counts UTF-16 units, so the emoji counts as two. The loop stops at the first length
    // of at least 100,000.
    while (text.size() < 100000)
        text += u"Ação <b> & \"aspas\" \U0001F600 ]]> "_s;
    WSIntegracaoRavex::Viagem viagem;
    viagem.setIdentificador(text);
    const auto back = soap::XmlReader::fromXml(soap::XmlWriter::toXml(viagem), WSIntegracaoRavex::types::Viagem);
    EXPECT_EQ(static_cast<const WSIntegracaoRavex::Viagem &>(*back).Identificador(), text);

    WSIntegracaoRavex::ReturnDataset dataset;
    // The attribute holds references that copying must keep. Written raw, the ampersand and the
    // less-than sign would break the markup, and a parser would turn the line feed into a space.
    dataset.setschema(u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"a &amp; b &lt; c&#10;d\">"_s
                      + text.toHtmlEscaped() + u"<!-- nota --><?pi dados?><![CDATA[x < y]]></xs:schema>"_s);
    const QByteArray xml = soap::XmlWriter::toXml(dataset);
    EXPECT_TRUE(xml.contains("id=\"a &amp; b &lt; c&#10;d\"")) << xml.left(300).constData();
    const auto dataBack = soap::XmlReader::fromXml(xml, WSIntegracaoRavex::types::ReturnDataset);
    EXPECT_EQ(soap::XmlWriter::toXml(*dataBack), xml);
}

// Values as other toolkits write them (.NET: seven fraction digits, no zone).
TEST(XmlReader, ValuesAsOtherToolkitsWriteThem)
{
    using soap::parseScalar;
    // Text that does not parse gives an invalid QDateTime, so the comparison fails instead of
    // dereferencing an empty result.
    const auto dateTime = [](const char16_t *text) {
        const auto v = parseScalar(QStringView(text), soap::builtin::DateTime);
        return v ? *v->get<QDateTime>() : QDateTime();
    };
    // 10:20:30 at three hours behind UTC is 13:20:30 UTC, and the fraction .1234567 is cut to 123
    // milliseconds.
    EXPECT_EQ(dateTime(u"2024-01-31T10:20:30.1234567-03:00"),
              QDateTime(QDate(2024, 1, 31), QTime(13, 20, 30, 123), Qt::UTC));
    EXPECT_EQ(dateTime(u"2024-01-31T10:20:30Z"), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30), Qt::UTC));
    // Without a zone the value is local time, which is what this QDateTime constructor gives.
    EXPECT_EQ(dateTime(u"2024-01-31T10:20:30"), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    EXPECT_EQ(dateTime(u" 2024-01-31T10:20:30 "), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    EXPECT_FALSE(parseScalar(u"31/01/2024", soap::builtin::DateTime));

    // The plus sign, the leading zeros and the trailing zero go: +007.50 becomes 7.5. Likewise
    // -0.0 becomes 0 without a sign.
    EXPECT_EQ(parseScalar(u"+007.50", soap::builtin::Decimal)->get<soap::Decimal>()->toString(), u"7.5"_s);
    EXPECT_EQ(parseScalar(u"-0.0", soap::builtin::Decimal)->get<soap::Decimal>()->toString(), u"0"_s);
    EXPECT_EQ(parseScalar(u".5", soap::builtin::Decimal)->get<soap::Decimal>()->toString(), u"0.5"_s);
    // XML Schema's decimal has no exponent form, so 1e3 is refused and not read as 1000.
    EXPECT_FALSE(parseScalar(u"1e3", soap::builtin::Decimal));
    EXPECT_FALSE(parseScalar(u"-", soap::builtin::Decimal));
    EXPECT_TRUE(*parseScalar(u"1", soap::builtin::Boolean)->get<bool>());
    EXPECT_FALSE(*parseScalar(u"0", soap::builtin::Boolean)->get<bool>());
    EXPECT_EQ(*parseScalar(u"-INF", soap::builtin::Double)->get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parseScalar(u" 42 ", soap::builtin::Int32)->get<qint64>(), 42);
    // White space belongs to a string's value and stays, while around numbers and dates it is
    // dropped.
    EXPECT_EQ(*parseScalar(u"  texto  ", soap::builtin::String)->get<QString>(), u"  texto  "_s);
}

} // namespace
