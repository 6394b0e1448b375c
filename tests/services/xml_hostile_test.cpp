// Hostile or broken documents end in a clear error, never a crash or a
// resolved entity.
#include "registration.h"

#include <WSIntegracaoRavex/WSIntegracaoRavex.h>
#include <soap/markupreader.h>
#include <soap/xmlreader.h>

#include <gtest/gtest.h>

namespace {

// Feeds broken and abusive XML to the record reader, and then to the markup reader beneath it, to
// see that each document is refused for the expected reason. The record reader reports by throwing
// soap::XmlError, while the markup reader stops and keeps an error text, so the two are checked
// differently. This helper opens all its elements before closing any, which makes them nested and
// not siblings; with the Viagem root, the depth is levels + 1.
QByteArray deepNesting(int levels)
{
    QByteArray xml = "<Viagem xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\">";
    for (int i = 0; i < levels; ++i)
        xml += "<a>";
    for (int i = 0; i < levels; ++i)
        xml += "</a>";
    return xml + "</Viagem>";
}

// Each case pairs a document with a part of the message it must cause, so a document refused for
// some other reason fails the test too.
TEST(XmlReader, HostileDocumentsFailCleanly)
{
    services::registerModules();
    const QByteArray ns = "xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\"";
    // Each entity repeats the one before it ten times: lol2 stands for 10 copies of lol, lol3 for
    // 100, lol4 for 1,000 and lol9 for 10,000, or 30,000 characters. The expected message is about
    // the declaration itself, so the refusal does not depend on expanding any of this.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
        " <!ENTITY lol9 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n]>\n"
        "<Viagem " + ns + "><Identificador>&lol9;</Identificador></Viagem>";
    struct Case {
        const char *name;
        QByteArray xml;
        const char *message;
    };
    // 2147483648 is one more than a 32-bit int can hold. In the Shift_JIS case, 0x81 begins a
    // two-byte character that 0x20 cannot complete. The last case turns 400 spaces into 400 open x
    // tags below seven record levels, 407 in all. Those tags are never closed, so the depth limit
    // has to strike before the first wrong end tag is reached.
    const Case cases[] = {
        {"billion laughs", laughs, "document type declarations are not accepted"},
        {"external entity", "<!DOCTYPE v [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Viagem " + ns
                                + "><Identificador>&x;</Identificador></Viagem>",
         "document type declarations are not accepted"},
        {"undeclared entity", "<Viagem " + ns + "><Identificador>&x;</Identificador></Viagem>", "Identificador"},
        {"unclosed element", "<Viagem " + ns + "><Identificador>a</Viagem>", "tag mismatch"},
        {"truncated", "<Viagem " + ns + "><Identificador>a</Identificador>", "Premature end of document"},
        {"empty document", "", "malformed XML"},
        {"bytes the declared encoding cannot decode",
         QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Viagem ") + ns + ">\x81\x20\x81\x20</Viagem>",
         "cannot be decoded in its declared encoding"},
        {"content after the root", "<Viagem " + ns + "/><Viagem " + ns + "/>", "Extra content at end of document"},
        {"wrong integer", "<Viagem " + ns + "><QtdCaixas>dez</QtdCaixas></Viagem>",
         "element QtdCaixas: 'dez' is not a valid int"},
        {"integer too large", "<Viagem " + ns + "><QtdCaixas>2147483648</QtdCaixas></Viagem>", "QtdCaixas"},
        {"wrong boolean", "<Viagem " + ns + "><PossuiOrdemEspecial>sim</PossuiOrdemEspecial></Viagem>",
         "PossuiOrdemEspecial"},
        {"wrong decimal", "<Viagem " + ns + "><Peso>1,5</Peso></Viagem>", "element Peso: '1,5' is not a valid decimal"},
        {"wrong date-time", "<Viagem " + ns + "><EstimativaInicio>ontem</EstimativaInicio></Viagem>",
         "EstimativaInicio"},
        {"element inside a value", "<Viagem " + ns + "><Placa><b>x</b></Placa></Viagem>", "Placa"},
        {"deep nesting", deepNesting(100000), "nested deeper than"},
        {"deep record nesting",
         "<Viagem " + ns + "><Entregas>" + QByteArray("<Entrega><NotasFiscais><NotaFiscal><Itens><Item>")
             + QByteArray(400, ' ').replace(" ", "<x>") + "</Item></Itens></NotaFiscal></NotasFiscais></Entrega></Entregas></Viagem>",
         "nested deeper than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            soap::XmlReader::fromXml(c.xml, WSIntegracaoRavex::types::Viagem);
            ADD_FAILURE() << "accepted";
        } catch (const soap::XmlError &e) {
            // Looks for a part of the message only, so the wording around it may change.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

// The markup reader itself, under every use of it, keeps libxml2's limits:
// nesting deeper than 256 elements (refused after the elements above it) and
// a text longer than 10,000,000 bytes.
TEST(MarkupReader, KeepsLibxml2sLimits)
{
    // 256 is the deepest nesting accepted and 257 the first refused; 100000 shows that far larger
    // input stops at the same point.
    for (const int levels : {256, 257, 100000}) {
        SCOPED_TRACE(levels);
        soap::MarkupReader in(QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels));
        int starts = 0;
        // The loop counts start tags by adding a bool, and relies on atEnd() turning true after an
        // error as well as at the end of the document.
        while (!in.atEnd())
            starts += in.readNext() == QXmlStreamReader::StartElement;
        // With 257 levels, 256 starts are delivered before the error; with exactly 256 the count
        // is the same but no error follows.
        EXPECT_EQ(starts, std::min(levels, 256));
        EXPECT_EQ(in.hasError(), levels > 256) << in.errorString().toStdString();
    }
    // One byte more than the 10,000,000 allowed. The error text must give both the limit and the
    // element that holds the text.
    soap::MarkupReader in("<a>" + QByteArray(10000001, 'x') + "</a>");
    while (!in.atEnd())
        in.readNext();
    EXPECT_TRUE(in.errorString().contains(u"a text longer than 10000000 bytes, in element a")) << in.errorString().toStdString();
}

// No type is passed here, so the root element has to identify the record. Both an unknown name and
// a known name that is not a record must throw.
TEST(XmlReader, UnknownRootIsAClearError)
{
    services::registerModules();
    EXPECT_THROW(soap::XmlReader::fromXml("<Nada xmlns=\"urn:x\"/>"), soap::XmlError);
    // An array or enumeration name is not a record.
    EXPECT_THROW(soap::XmlReader::fromXml("<ArrayOfItem xmlns=\"http://ravex.invalid/sivirafull/Service.asmx\"/>"),
                 soap::XmlError);
}

} // namespace
