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
#include "soap/markupwriter.h"

namespace soap {

class XmlWriter {
public:
    explicit XmlWriter(MarkupWriter &out, const RemotableTypeRegistry &types = RemTypeRegistry());

    // The record as the element namespaceUri:name.
    void writeRecord(const Remotable &record, const QString &namespaceUri, const QString &name);
    // The record as the element of its class's registered namespace and XML name.
    void writeRecord(const Remotable &record);
    // One value of the type as the element namespaceUri:name.
    void writeValue(const Value &value, const TypeInfo &type, XmlOptions options,
                    const QString &namespaceUri, const QString &name);

    // For people to read: a field without a value that was read as nil (or
    // set to none) shows as xsi:nil even where the contract allows no nil.
    void setShowingNil(bool showing) { m_showingNil = showing; }

    // A whole document with the record as its root element.
    static QByteArray toXml(const Remotable &record, const RemotableTypeRegistry &types = RemTypeRegistry());

private:
    struct ClassXml;
    const ClassXml &classXml(const TypeInfo &type);
    void writeFields(const Remotable &record, const ClassXml &xml);
    void writeNil(const QString &namespaceUri, const QString &name);

    MarkupWriter &m_out;
    const RemotableTypeRegistry &m_types;
    struct Cache;
    std::shared_ptr<Cache> m_cache;
    bool m_showingNil = false;
};

// The lexical form of a scalar or enumeration value.
QString scalarText(const Value &value, const TypeInfo &type);

} // namespace soap
