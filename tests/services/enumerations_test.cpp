// The shared enumerations: members in declaration order, namespaces, modules.
#include <services/enumerations.h>

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace services::enums;

// Searches the catalog from the start for an exact, case-sensitive name. It returns a pointer into
// the catalog, or null if the name is absent; several checks below dereference the result
// directly, so their names must exist.
const Entry *find(const char *name)
{
    for (int i = 0; i < catalogSize; ++i)
        if (std::strcmp(catalog()[i].name, name) == 0)
            return &catalog()[i];
    return nullptr;
}

TEST(Enumerations, OrdinalsFollowDeclarationOrder)
{
    // These are checked while compiling, on the C++ enumerators. The table below checks the member
    // names in the catalog, so the two cannot drift apart unnoticed for these members.
    static_assert(int(TipoDocumentoRetorno::XML) == 2);
    static_assert(int(StatusMDFe::Autorizado) == 4);
    static_assert(int(TipoEmbarcacao::Outros) == 38);
    struct Expected {
        const char *type;
        int ordinal;
        const char *member;
    };
    // The neighbours 37, 38 and 39 of TipoEmbarcacao expose a shift by one, and 55 is its last
    // ordinal, as it has 56 members. Names are compared byte for byte, so spellings such as
    // "Atrazada" and "SemSitaucao" must stay as they are.
    const Expected expected[] = {
        {"TipoDocumentoRetorno", 2, "XML"},
        {"StatusMDFe", 4, "Autorizado"},
        {"TipoEmbarcacao", 37, "Draga"},
        {"TipoEmbarcacao", 38, "Outros"},
        {"TipoEmbarcacao", 39, "Balsa"},
        {"TipoEmbarcacao", 55, "Psv"},
        {"TipoContaBanco", 2, "Poupança"},
        {"TipoEmbarcacao", 50, "LançamentoDeLinhas"},
        {"ParametroRateioFormula", 0, "todos"},
        {"TipoPagamento", 1, "A_Pagar"},
        {"UnidadeMedida", 6, "M3_ST"},
        {"StatusTitulo", 2, "Atrazada"},
        {"SituacaoFilial", 0, "SemSitaucao"},
        {"TipoIntegracao", 0, "NaoInformada"},
        {"TipoIntegracao", 1, "NaoPossuiIntegracao"},
        {"OrgaoEmissorRG", 16, "SEJUSP"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.type);
        const Entry *entry = find(e.type);
        ASSERT_TRUE(entry);
        // The ordinal is checked against the count before it is used as an index.
        ASSERT_LT(e.ordinal, entry->memberCount);
        EXPECT_STREQ(entry->members[e.ordinal], e.member);
    }
    EXPECT_EQ(find("TipoEmbarcacao")->memberCount, 56);
}

TEST(Enumerations, AllWithNamespacesAndModules)
{
    // Adding or removing an enumeration means changing this number, and the one at the end if it
    // belongs to Dominio.Enumeradores.
    EXPECT_EQ(catalogSize, 105);
    const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
    EXPECT_EQ(QString::fromUtf8(find("FormaAverbacaoCTE")->namespaceUri), dc + u"Dominio.Enumeradores"_s);
    EXPECT_EQ(QString::fromUtf8(find("TipoDocumentoRetorno")->namespaceUri),
              dc + u"Dominio.ObjetosDeValor.Embarcador.Enumeradores"_s);
    EXPECT_EQ(QString::fromUtf8(find("OrgaoEmissorRG")->namespaceUri), dc + u"Dominio.ObjetosDeValor.Enumerador"_s);
    // The module list is one string compared as a whole, so the order of the modules and the
    // spaces between them count.
    EXPECT_STREQ(find("UnidadeMedida")->modules, "WSCTe as UnidadeMedida2 WSMDFe WSNFe WSCargas as UnidadeMedida2");
    EXPECT_STREQ(find("TipoDocumentoRetorno")->modules, "WSCTe WSMDFe");
    EXPECT_STREQ(find("TipoIntegracao")->modules, "WSCargas");
    int inDominioEnumeradores = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (int i = 0; i < catalogSize; ++i)
        inDominioEnumeradores += QString::fromUtf8(catalog()[i].namespaceUri) == dc + u"Dominio.Enumeradores"_s;
    EXPECT_EQ(inDominioEnumeradores, 24);
}

} // namespace
