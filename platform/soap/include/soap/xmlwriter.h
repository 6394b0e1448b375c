#pragma once
// Writes remotable records as XML elements, through the type registry:
// a record is an element in its class's namespace with a child for every
// field that is specified (fields without a specified flag always), in
// element order; a nillable field without a value is written as xsi:nil,
// arrays with their registered item element names.

#include "remotable.h"
#include "typeregistry.h"
#include "xmlerror.h"

#include <QByteArray>
#include <QXmlStreamWriter>

namespace soap {

class XmlWriter {
public:
    explicit XmlWriter(QXmlStreamWriter &out, const RemotableTypeRegistry &types = RemTypeRegistry());

    // The record as the element namespaceUri:name.
    void writeRecord(const Remotable &record, const QString &namespaceUri, const QString &name);
    // The record as the element of its class's registered namespace and XML name.
    void writeRecord(const Remotable &record);
    // One value of the type as the element namespaceUri:name.
    void writeValue(const Value &value, const TypeInfo &type, XmlOptions options,
                    const QString &namespaceUri, const QString &name);

    // A whole document with the record as its root element.
    static QByteArray toXml(const Remotable &record, const RemotableTypeRegistry &types = RemTypeRegistry());

private:
    struct ClassXml;
    const ClassXml &classXml(const TypeInfo &type);
    void writeFields(const Remotable &record, const ClassXml &xml);
    void writeNil(const QString &namespaceUri, const QString &name);

    QXmlStreamWriter &m_out;
    const RemotableTypeRegistry &m_types;
    struct Cache;
    std::shared_ptr<Cache> m_cache;
};

// The lexical form of a scalar or enumeration value.
QString scalarText(const Value &value, const TypeInfo &type);

} // namespace soap
