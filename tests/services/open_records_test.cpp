// Records the contract knows only in part: a value that does not fit a
// guessed field type is kept as its text with a warning, where a field the
// contract knows fails the record as before.
#include "registration.h"

#include <WSCargas/WSCargas.h>
#include <soap/markupreader.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>

#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

std::unique_ptr<soap::Remotable> read(const QByteArray &xml, const soap::TypeInfo &type, QStringList *warnings)
{
    soap::MarkupReader in(xml);
    while (in.readNext() != QXmlStreamReader::StartElement) {
    }
    soap::XmlReader reader(in);
    auto record = reader.readRecord(type);
    *warnings = reader.warnings();
    return record;
}

TEST(OpenRecords, AValueThatDoesNotFitAGuessedTypeIsKeptAsText)
{
    services::registerModules();
    const QByteArray container =
        "<Container xmlns=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Carga\">"
        "<DencidadeProduto>1,25 kg/m3</DencidadeProduto></Container>";
    for (const soap::TypeInfo *type : {&WSCargas::types::Container2, &WSCargas::types::Container}) {
        SCOPED_TRACE(type->name);
        QStringList warnings;
        const auto record = read(container, *type, &warnings);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(u"DencidadeProduto"_s)) << warnings[0].toStdString();
        const auto *typed = static_cast<const WSCargas::Container2 *>(record.get());
        EXPECT_EQ(typed->DencidadeProduto(), nullptr);  // no decimal was read
        EXPECT_TRUE(soap::XmlWriter::toXml(*record).contains("<DencidadeProduto>1,25 kg/m3</DencidadeProduto>"));
    }

    // A record the contract knows in full still refuses a value of the wrong type.
    QStringList warnings;
    EXPECT_THROW(read("<Protocolos xmlns=\"http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga\">"
                      "<protocoloIntegracaoCarga>quarenta</protocoloIntegracaoCarga></Protocolos>",
                      WSCargas::types::Protocolos4, &warnings),
                 soap::XmlError);
}

} // namespace
