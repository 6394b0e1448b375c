// The generator's rules on a small contract: operation and parameter
// records, the data-contract field style, numbered classes, derived classes
// in fields of their base.
#include "xml_children.h"

#include <ContractRules/ContractRules.h>
#include <soap/namespaces.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace ContractRules;

// Prefix of the data-contract namespaces: with "SGT.WebService" added it gives the namespace
// written out in the last test's XML.
const QString dc = QString::fromUtf16(soap::ns::DataContractBase);

// Each test builds its own pair of registries and registers the contract module into them, so no
// test sees what another registered. The type tables under types:: are shared, and the checks
// compare their addresses.
struct Registered {
    soap::InvokableClassRegistry invokables;
    soap::RemotableTypeRegistry types;
    Registered() { soap::registerModule(contract(), invokables, types); }
};

TEST(ContractRules, OperationsRegisterMethodThenParametersResultLast)
{
    Registered r;
    const auto intf = r.invokables.interfaceRecord(interfaces::IRegras);
    // ASSERT stops the test here, since the next lines dereference the record. The same goes for
    // the method below.
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->targetNamespace, u"http://tempuri.org/"_s);
    EXPECT_EQ(intf->soapAction(QStringLiteral("Buscar")), u"http://tempuri.org/IRegras/Buscar"_s);
    EXPECT_TRUE(intf->isDocumentStyle());

    const auto method = r.invokables.operation(interfaces::IRegras, QStringLiteral("Buscar"));
    ASSERT_TRUE(method);
    EXPECT_EQ(method->attributes, u"[ReturnName=\"BuscarResult\"]"_s);
    EXPECT_TRUE(method->externalName.isEmpty());
    EXPECT_EQ(method->options, soap::xoOptional | soap::xoNillable);

    // The rows stand in the order in which the parameters must be registered, with the result
    // last. The loop compares by index, so a swapped pair fails even if both records are right in
    // themselves.
    struct Expected {
        const char *name;
        QString attributes;
        int options;
    };
    const QString arrays = QString::fromUtf16(soap::ns::SerializationArrays);
    const QString message = QString::fromUtf16(soap::ns::WcfMessage);
    const QString carga = dc + u"Dominio.ObjetosDeValor.WebService.Carga"_s;
    const Expected expected[] = {
        {"protocolo", u"[Namespace=\""_s + carga + u"\"]"_s, 4},
        {"texto", QString(), 4},
        {"tipo", u"[Namespace=\""_s + dc + u"Dominio.ObjetosDeValor.Embarcador.Enumeradores\"]"_s, 0},
        {"codigos", u"[Namespace=\""_s + arrays + u"\", ArrayItemName=\"int\"]"_s, 4},
        {"lista", u"[Namespace=\""_s + carga + u"\", ArrayItemName=\"Protocolos\"]"_s, 4},
        {"corpo", u"[Namespace=\""_s + message + u"\"]"_s, 0},
        {"faixa", QString(), 4},
        {"BuscarResult", u"[Namespace=\""_s + dc + u"SGT.WebService\"]"_s, 4},
    };
    const auto params = r.invokables.parameters(interfaces::IRegras, QStringLiteral("Buscar"));
    // The size is asserted first because the loop and the checks after it index both lists.
    // Parameters of the kinds named in the message leave no record, so the list is shorter than
    // the operation's signature.
    ASSERT_EQ(params.size(), std::size(expected)) << "integers, plain booleans and date-times are not registered";
    for (std::size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(params[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(params[i].attributes, expected[i].attributes);
        EXPECT_EQ(params[i].options, expected[i].options);
        EXPECT_TRUE(params[i].externalName.isEmpty());
    }
    // These two values also appear inside the attribute text of "lista" and "protocolo". Here they
    // must come out as separate fields of the record, without brackets or quotes.
    EXPECT_EQ(params[4].arrayItemName, u"Protocolos"_s);
    EXPECT_EQ(params[0].namespaceUri, carga);

    // An operation with no registered parameter still has a record for its result, so the list
    // holds one entry and not zero.
    const auto none = r.invokables.parameters(interfaces::IRegras, QStringLiteral("Vazia"));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].name, u"VaziaResult"_s);
    // Buscar and Vazia are the two operations counted.
    EXPECT_EQ(r.invokables.counts(QStringLiteral("ContractRules")).operations, 2);
}

TEST(ContractRules, DataContractStyleAndNumberedClasses)
{
    Registered r;
    const soap::TypeInfo &p = types::Protocolos2;
    for (int i = 0; i < p.fieldCount; ++i)
        EXPECT_TRUE(p.fields[i].options & soap::xoOptional) << p.fields[i].name;
    // The index from fieldIndex() is used at once, so the names here must exist in the table.
    // Rename a field in the contract and these lines have to follow.
    EXPECT_EQ(p.fields[p.fieldIndex("Remetente")].options, soap::xoOptional | soap::xoNillable);
    EXPECT_EQ(p.fields[p.fieldIndex("Tipo")].options, soap::xoOptional | soap::xoNillable);  // marked n
    // Valor may be left out but may not be nil, unlike the two fields above.
    EXPECT_EQ(p.fields[p.fieldIndex("Valor")].options, soap::xoOptional);
    // For an array field this gives the element name of its items: "int" for Codigos, the same
    // item name that "codigos" has in the operation's attributes above.
    EXPECT_EQ(r.types.externalPropName(types::Carga3, QStringLiteral("Codigos")), u"int"_s);
    EXPECT_EQ(r.types.externalPropName(types::Carga3, QStringLiteral("Protocolos")), u"Protocolos"_s);

    // Two classes share the XML name Protocolos. The numbered one carries it as its external name,
    // while the plain one has it as its own name and so needs no external name.
    const auto numbered = r.types.record(types::Protocolos2);
    EXPECT_EQ(numbered->name, u"Protocolos2"_s);
    EXPECT_EQ(numbered->externalName, u"Protocolos"_s);
    const auto derived = r.types.record(types::Protocolos);
    EXPECT_EQ(derived->name, u"Protocolos"_s);
    EXPECT_TRUE(derived->externalName.isEmpty());
    // Looking up the shared XML name must give the numbered class. The plain class derives from it
    // and has the same number of fields, so reading as the numbered class loses none.
    EXPECT_EQ(r.types.typeOf(numbered->namespaceUri, QStringLiteral("Protocolos")), &types::Protocolos2);
    EXPECT_TRUE(types::Protocolos.isA(types::Protocolos2));
    EXPECT_EQ(types::Protocolos.fieldCount, types::Protocolos2.fieldCount);

    // Class names and keywords that fields would clash with get a trailing _.
    Carga c;
    c.setclass_(QStringLiteral("k"));
    c.setCarga_(QStringLiteral("c"));
    EXPECT_EQ(c.class_(), u"k"_s);
    EXPECT_EQ(c.Carga_(), u"c"_s);
}

TEST(ContractRules, RecordWithOneAssignedFieldWritesOneChild)
{
    Registered r;
    Protocolos p;
    // Zero is assigned on purpose: a field is written because it was assigned, not because its
    // value is non-zero. The untouched record below writes no child at all.
    p.setprotocoloIntegracaoCarga(0);
    const QByteArray xml = soap::XmlWriter::toXml(p, r.types);
    EXPECT_EQ(childNames(xml), QStringList{u"protocoloIntegracaoCarga"_s});
    EXPECT_EQ(childNames(soap::XmlWriter::toXml(Protocolos(), r.types)), QStringList{});
}

TEST(ContractRules, DerivedClassInAFieldOfItsBase)
{
    Registered r;
    // A derived class with an XML type of its own travels with xsi:type.
    RetornoOfProtocolos envelope;
    auto especial = std::make_unique<ProtocolosEspeciais2>();
    // The fields are set before the move, because setObjeto() takes over the record and leaves
    // this pointer empty.
    especial->setRemetente(u"r"_s);
    especial->setEspecial(u"e"_s);
    envelope.setObjeto(std::move(especial));
    QByteArray xml = soap::XmlWriter::toXml(envelope, r.types);
    // The static type of the field is the numbered base class, so without this attribute the
    // reader could not tell which class to create.
    EXPECT_TRUE(xml.contains("type=\"t:ProtocolosEspeciais\"")) << xml.constData();
    auto back = soap::XmlReader::fromXml(xml, types::RetornoOfProtocolos, r.types);
    // The comparison needs the derived class and its own field Especial back, not just the fields
    // of the base.
    EXPECT_TRUE(back->equals(envelope)) << xml.constData();

    // The plain class of a pair shares the numbered class's XML type: no
    // xsi:type, and it reads back as the numbered class with the same fields.
    RetornoOfProtocolos plain;
    auto objeto = std::make_unique<Protocolos>();
    objeto->setRemetente(u"r"_s);
    plain.setObjeto(std::move(objeto));
    xml = soap::XmlWriter::toXml(plain, r.types);
    EXPECT_FALSE(xml.contains("xsi:type")) << xml.constData();
    back = soap::XmlReader::fromXml(xml, types::RetornoOfProtocolos, r.types);
    // The cast relies on the type passed to fromXml() just above; the reader returns the record
    // through its base class.
    const Protocolos2 *read = static_cast<RetornoOfProtocolos &>(*back).Objeto();
    ASSERT_TRUE(read);
    // Comparing addresses checks the exact class. An isA() test would also accept the derived
    // Protocolos.
    EXPECT_EQ(&read->typeInfo(), &types::Protocolos2);
    EXPECT_EQ(read->Remetente(), u"r"_s);
    // Tipo was not assigned before writing, so it must still count as unassigned after the round
    // trip.
    EXPECT_FALSE(read->Tipo_Specified());

    // A type that does not derive from the field's is refused.
    const QByteArray wrong = "<RetornoOfProtocolos xmlns=\"http://schemas.datacontract.org/2004/07/SGT.WebService\" "
                             "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><Objeto xmlns:t=\"http://"
                             "schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\" "
                             "i:type=\"t:Carga\"/></RetornoOfProtocolos>";
    // Carga is named with its proper namespace, but it is not derived from the class of Objeto.
    // The reader has to throw rather than put a record of the wrong class into the field.
    EXPECT_THROW(soap::XmlReader::fromXml(wrong, types::RetornoOfProtocolos, r.types), soap::XmlError);
}

} // namespace
