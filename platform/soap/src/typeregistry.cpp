/*
 * Remembers, for the whole process, which types and array properties go by which XML names, and
 * answers lookups in both directions. Records are appended to two lists, and the maps beside them
 * hold pointers into those lists, so a record must keep its address once added. The first
 * registration of a type or property wins. Each method holds the one mutex for its whole body, and
 * lookups hand out copies or type pointers, not references to records.
 */
#include "soap/typeregistry.h"

#include "soap/invokableregistry.h"

namespace soap {

namespace {

// The line break keeps the two parts apart: without it "a" + "bc" and "ab" + "c" would give one
// key. An XML name cannot contain one.
QString qualifiedKey(const QString &namespaceUri, const QString &xmlName)
{
    return namespaceUri + u'\n' + xmlName;
}

// Keyed by the address of the class's TypeInfo, so equally named properties of two classes stay
// distinct; a class must be looked up with the same object it was registered with.
QString propertyKey(const TypeInfo &type, const QString &property)
{
    return QString::number(quintptr(&type), 16) + u'\n' + property;
}

} // namespace

RemotableTypeRegistry &RemTypeRegistry()
{
    // Built on the first call, so code that runs during static initialisation elsewhere can
    // already register types.
    static RemotableTypeRegistry registry;
    return registry;
}

void RemotableTypeRegistry::RegisterXSClass(const TypeInfo &cls, const QString &namespaceUri, const QString &name,
                                            const QString &externalName, bool scalar, MultiRefOption multiRef)
{
    std::lock_guard lock(m_mutex);
    if (m_byType.count(&cls))
        return;
    const TypeRecord &record =
        m_records.emplace_back(TypeRecord{&cls, true, namespaceUri, name, externalName, scalar, multiRef});
    m_byType.emplace(&cls, &record);
    const QString key = qualifiedKey(namespaceUri, record.xmlName());
    // Several types may share one qualified name; typeOf() finds the first registered, recordsOf()
    // finds them all.
    if (!m_firstByQName.contains(key))
        m_firstByQName.insert(key, &record);
}

void RemotableTypeRegistry::RegisterXSInfo(const TypeInfo &type, const QString &namespaceUri, const QString &name,
                                           const QString &externalName)
{
    std::lock_guard lock(m_mutex);
    if (m_byType.count(&type))
        return;
    const TypeRecord &record = m_records.emplace_back(
        TypeRecord{&type, false, namespaceUri, name, externalName, false, MultiRefOption::Default});
    m_byType.emplace(&type, &record);
    const QString key = qualifiedKey(namespaceUri, record.xmlName());
    if (!m_firstByQName.contains(key))
        m_firstByQName.insert(key, &record);
}

void RemotableTypeRegistry::RegisterExternalPropName(const TypeInfo &cls, const QString &property,
                                                     const QString &attributes)
{
    std::lock_guard lock(m_mutex);
    const QString key = propertyKey(cls, property);
    if (m_propByKey.contains(key))
        return;
    // The item name is taken out of the attribute text here, once, so externalPropName() need not
    // parse it.
    const ExternalPropNameRecord &record = m_propNames.emplace_back(
        ExternalPropNameRecord{&cls, property, attributes, attributeValue(attributes, u"ArrayItemName")});
    m_propByKey.insert(key, &record);
}

std::optional<TypeRecord> RemotableTypeRegistry::record(const TypeInfo &type) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byType.find(&type);
    return it == m_byType.end() ? std::nullopt : std::optional<TypeRecord>(*it->second);
}

QString RemotableTypeRegistry::xmlName(const TypeInfo &type) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byType.find(&type);
    return it == m_byType.end() ? QString() : it->second->xmlName();
}

const TypeInfo *RemotableTypeRegistry::typeOf(const QString &namespaceUri, const QString &xmlName) const
{
    std::lock_guard lock(m_mutex);
    const TypeRecord *record = m_firstByQName.value(qualifiedKey(namespaceUri, xmlName));
    return record ? record->type : nullptr;
}

std::vector<TypeRecord> RemotableTypeRegistry::recordsOf(const QString &namespaceUri, const QString &xmlName) const
{
    std::lock_guard lock(m_mutex);
    std::vector<TypeRecord> result;
    for (const TypeRecord &r : m_records)
        if (r.namespaceUri == namespaceUri && r.xmlName() == xmlName)
            result.push_back(r);
    return result;
}

QString RemotableTypeRegistry::externalPropName(const TypeInfo &cls, const QString &property) const
{
    std::lock_guard lock(m_mutex);
    const ExternalPropNameRecord *record = m_propByKey.value(propertyKey(cls, property));
    return record ? record->itemName : QString();
}

std::vector<TypeRecord> RemotableTypeRegistry::records() const
{
    std::lock_guard lock(m_mutex);
    return {m_records.begin(), m_records.end()};
}

std::vector<ExternalPropNameRecord> RemotableTypeRegistry::externalPropNames() const
{
    std::lock_guard lock(m_mutex);
    return {m_propNames.begin(), m_propNames.end()};
}

RemotableTypeRegistry::Counts RemotableTypeRegistry::counts(const QString &module) const
{
    std::lock_guard lock(m_mutex);
    const QByteArray name = module.toUtf8();
    // A type without a module counts for no module; the test also keeps a null pointer out of the
    // comparison.
    const auto inModule = [&name](const TypeInfo *type) { return type->module && name == type->module; };
    Counts counts;
    for (const TypeRecord &r : m_records) {
        if (!inModule(r.type))
            continue;
        (r.isClass ? counts.classes : counts.simpleTypes) += 1;
    }
    for (const ExternalPropNameRecord &r : m_propNames)
        counts.externalPropNames += inModule(r.type);
    return counts;
}

} // namespace soap
