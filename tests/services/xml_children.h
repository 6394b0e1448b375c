#pragma once
// Reading test output back with Qt's parser.

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

// Local names of the root element's children, in order.
inline QStringList childNames(const QByteArray &xml)
{
    QXmlStreamReader in(xml);
    QStringList names;
    int depth = 0;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth == 2)
            names << in.name().toString();
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return names;
}

#include <ostream>

// Test messages show texts as they are.
inline std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}
