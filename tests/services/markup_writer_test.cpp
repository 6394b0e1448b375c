// The lean writer must put out what QXmlStreamWriter does for the same calls:
// peers and stored documents saw Qt's bytes (prefixes, escaping, empty elements).
#include <soap/markupwriter.h>

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString a = u"urn:a"_s, b = u"urn:b"_s, xsi = u"http://www.w3.org/2001/XMLSchema-instance"_s;
// Markup characters, white space, characters XML cannot carry, non-ASCII text.
const QString awkward = u"<a & \"b\">\t\n\r\u0001\u000b ]]> Ação \U0001F600"_s;

// The same calls on either writer.
template<class Writer> void namespacesAndPrefixes(Writer &w)
{
    w.writeStartDocument();
    w.writeNamespace(xsi, u"i"_s);
    w.writeStartElement(a, u"Root"_s);
    w.writeDefaultNamespace(b);  // on the open element
    w.writeNamespace(u"urn:c"_s);  // automatic prefix, declared at once
    w.writeStartElement(a, u"Inner"_s);
    w.writeTextElement(u"urn:d"_s, u"Auto"_s, u"x"_s);  // n2, declared on the element
    w.writeTextElement(u"urn:d"_s, u"Again"_s, u""_s);  // its declaration went with it: n3
    w.writeEmptyElement(b, u"Nil"_s);
    w.writeAttribute(xsi, u"nil"_s, u"true"_s);
    w.writeEmptyElement(b, u"Typed"_s);
    w.writeNamespace(u"urn:e"_s, u"t"_s);
    w.writeAttribute(u"urn:f"_s, u"type"_s, u"t:X"_s);  // attribute in an undeclared namespace
    w.writeStartElement(b, u"Empty"_s);
    w.writeEndElement();
    w.writeEndElement();
    w.writeNamespace(u"urn:g"_s, u"n4"_s);  // taken by hand: the next automatic one skips it
    w.writeStartElement(u"urn:h"_s, u"Skip"_s);
    w.writeEndElement();
    w.writeEndDocument();
}

template<class Writer> void textAndMarkup(Writer &w)
{
    w.writeStartDocument();
    w.writeStartElement(u"Root"_s);
    w.writeAttribute(u"p:attr"_s, awkward);
    w.writeTextElement(u"Text"_s, awkward);
    w.writeStartElement(u"Mixed"_s);
    w.writeCharacters(u"before"_s);
    w.writeComment(u" a comment "_s);
    w.writeProcessingInstruction(u"pi"_s, u"data"_s);
    w.writeCDATA(u"x]]>y"_s);
    w.writeEndElement();
    w.writeStartElement(u"Open"_s);  // closed by the end of the document
    w.writeEndDocument();
}

template<class Target> void expectSame(void (*qtCalls)(QXmlStreamWriter &), void (*ourCalls)(soap::MarkupWriter &))
{
    Target qt, ours;
    {
        QXmlStreamWriter w(&qt);
        qtCalls(w);
    }
    {
        soap::MarkupWriter w(&ours);
        ourCalls(w);
    }
    EXPECT_EQ(ours, qt);
}

TEST(MarkupWriter, WritesWhatQtWrites)
{
    expectSame<QByteArray>(namespacesAndPrefixes<QXmlStreamWriter>, namespacesAndPrefixes<soap::MarkupWriter>);
    expectSame<QString>(namespacesAndPrefixes<QXmlStreamWriter>, namespacesAndPrefixes<soap::MarkupWriter>);
    expectSame<QByteArray>(textAndMarkup<QXmlStreamWriter>, textAndMarkup<soap::MarkupWriter>);
    expectSame<QString>(textAndMarkup<QXmlStreamWriter>, textAndMarkup<soap::MarkupWriter>);
}

// Where Qt 6.4's writer loses the markup that follows (its encoder's error
// state): an unpaired surrogate becomes '?', a pair split across two calls
// is joined, and the document stays well-formed.
TEST(MarkupWriter, SurrogatesKeepTheDocumentWellFormed)
{
    QByteArray xml;
    {
        soap::MarkupWriter w(&xml);
        w.writeStartElement(u"Root"_s);
        w.writeTextElement(u"Lone"_s, u"a\xD800" "b\xDC00" "c\xD800"_s);
        w.writeStartElement(u"Split"_s);
        w.writeCharacters(u"x\xD83D"_s);
        w.writeCharacters(u"\xDE00" "y"_s);
        w.writeEndDocument();
    }
    EXPECT_EQ(xml, "<Root><Lone>a?b?c?</Lone><Split>x\xF0\x9F\x98\x80y</Split></Root>\n");
}

} // namespace
