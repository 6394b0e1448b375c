// What the XML writer puts out, read back with parsers we did not write.
#include "xml_children.h"

#include "registration.h"

#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <WS_CEP/WS_CEP.h>
#include <soap/xmlwriter.h>

#include "filled_record.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace WSIntegracaoRavex;

// Fields written whatever was assigned: those without a specified flag.
QStringList alwaysWritten(const soap::TypeInfo &type)
{
    // Collects the names in the order of the type's field table, testing the xoOptional bit of
    // each field's options.
    QStringList names;
    for (int i = 0; i < type.fieldCount; ++i)
        if (!(type.fields[i].options & soap::xoOptional))
            names << QString::fromUtf8(type.fields[i].name);
    return names;
}

// A Viagem with two fields assigned writes those two and the fields that
// always travel (they have no specified flag), in element order.
TEST(XmlWriter, OnlyAssignedOptionalFieldsAreWritten)
{
    services::registerModules();
    Viagem v;
    v.setPlaca(QStringLiteral("ABC1D23"));
    v.setIdentificador(QStringLiteral("V-1"));
    QStringList expected;
    for (int i = 0; i < types::Viagem.fieldCount; ++i) {
        const QString name = QString::fromUtf8(types::Viagem.fields[i].name);
        // The expected list follows the field table, not the order of the setter calls, so the
        // comparison below also checks the order of the elements.
        if (!(types::Viagem.fields[i].options & soap::xoOptional) || name == u"Placa"_s || name == u"Identificador"_s)
            expected << name;
    }
    // Checks the expectation itself. If Placa or Identificador were missing or lost its optional
    // flag, the list would be longer by less than two.
    EXPECT_EQ(expected.size(), alwaysWritten(types::Viagem).size() + 2);
    EXPECT_EQ(childNames(soap::XmlWriter::toXml(v)), expected);
}

TEST(XmlWriter, DefaultValuesAreWrittenAndMissingNillablesAreNil)
{
    services::registerModules();
    Viagem v;
    // Assigning a null string still counts as assigning, so the element is written, but empty.
    // Both spellings of an empty element mean the same in XML and are accepted.
    v.setIdentificador(QString());
    v.setTipo(QString());
    const QString xml = QString::fromUtf8(soap::XmlWriter::toXml(v));
    EXPECT_TRUE(xml.contains(u"<Identificador></Identificador>"_s) || xml.contains(u"<Identificador/>"_s)) << xml;
    // From here on the fields were not assigned. Plain numbers and booleans appear with their
    // default value, while the nillable Peso and InicioPreFrio appear as nil.
    EXPECT_TRUE(xml.contains(u"<QtdCaixas>0</QtdCaixas>"_s)) << xml;
    EXPECT_TRUE(xml.contains(u"<PossuiOrdemEspecial>false</PossuiOrdemEspecial>"_s)) << xml;
    EXPECT_TRUE(xml.contains(u"<Peso xsi:nil=\"true\"/>"_s)) << xml;
    EXPECT_TRUE(xml.contains(u"<InicioPreFrio xsi:nil=\"true\"/>"_s)) << xml;
    // An unset date that cannot be nil is still written, as midnight on the first day of year 1 in
    // UTC.
    EXPECT_TRUE(xml.contains(u"<EstimativaInicio>0001-01-01T00:00:00.000Z</EstimativaInicio>"_s)) << xml;
    EXPECT_TRUE(xml.contains(u"<IdCliente>0</IdCliente>"_s)) << xml;
}

TEST(XmlWriter, ArrayItemsUseTheRegisteredItemName)
{
    services::registerModules();
    ViagemPlanejada planejada;
    soap::Array entregas;
    // An empty record is enough, because the test looks at the name of the item's element and not
    // at its content.
    entregas.append(std::make_unique<EntregaPlanejada>());
    planejada.setEntregas(std::move(entregas));
    const QString xml = QString::fromUtf8(soap::XmlWriter::toXml(planejada));
    EXPECT_TRUE(xml.contains(u"<Entregas><EntregaPlanejada>"_s)) << xml;

    Viagem viagem;  // Entregas of Viagem has no registered item name: the item's XML name
    soap::Array items;
    items.append(std::make_unique<Entrega>());
    viagem.setEntregas(std::move(items));
    EXPECT_TRUE(QString::fromUtf8(soap::XmlWriter::toXml(viagem)).contains(u"<Entregas><Entrega>"_s));
}

TEST(XmlWriter, ElementReferenceIsWrittenWithoutWrapper)
{
    services::registerModules();
    ReturnDataset dataset;
    // The field holds finished markup, which goes into the output with its own xs prefix. There
    // must be no schema element around it.
    dataset.setschema(QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"d\"/>"));
    const QByteArray xml = soap::XmlWriter::toXml(dataset);
    EXPECT_EQ(childNames(xml), QStringList{u"schema"_s});
    EXPECT_TRUE(xml.contains("<xs:schema")) << xml.constData();
    // The text "<schema" does not occur inside "<xs:schema", so finding it would mean that a
    // wrapper was written.
    EXPECT_FALSE(xml.contains("<schema")) << xml.constData();
}

TEST(XmlWriter, OutputIsWellFormedForXmllint)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    services::registerModules();
    // The types come from two services, so the writer's output is checked for more than one
    // module.
    for (const soap::TypeInfo *type : {&types::Viagem, &types::sgrEditarProgramacaoResult, &types::Anomalia,
                                       &WS_CEP::types::CepStruct}) {
        SCOPED_TRACE(type->name);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(soap::XmlWriter::toXml(*testing_soap::filledRecord(*type)));
        // Closing flushes the text to disk before xmllint opens the file by name. The file itself
        // stays until the QTemporaryFile object goes at the end of the iteration.
        file.close();
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), file.fileName()});
        // The exit code means something only once the process has ended, so a time-out stops the
        // test here.
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    }
}

TEST(XmlWriter, UnregisteredClassIsAClearError)
{
    // The empty registry is passed explicitly, so classes that other tests registered in the
    // shared one cannot make this call succeed.
    soap::RemotableTypeRegistry empty;
    Viagem v;
    EXPECT_THROW(soap::XmlWriter::toXml(v, empty), soap::XmlError);
}

} // namespace
