#pragma once
// The type registry: classes, arrays and enumerations bound to an XML
// namespace and name, and the item element names of array properties.
// Registering a type again is ignored (the first record stays); several types
// may share one namespace and XML name, and a lookup of that pair answers
// with the first registered. Each operation takes the lock for its duration.

#include "typeinfo.h"

#include <QHash>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace soap {

enum class MultiRefOption : quint8 { Default, Inline, MultiRef };

struct TypeRecord {
    const TypeInfo *type = nullptr;
    bool isClass = false;       // RegisterXSClass; else RegisterXSInfo (array, enumeration)
    QString namespaceUri;
    QString name;               // internal name
    QString externalName;       // XML name when it differs from the name, else empty
    bool scalar = false;
    MultiRefOption multiRef = MultiRefOption::Default;

    const QString &xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

struct ExternalPropNameRecord {
    const TypeInfo *type = nullptr;
    QString property;
    QString attributes;   // "[ArrayItemName=\"Motorista\"]"
    QString itemName;     // parsed from the attributes
};

class RemotableTypeRegistry {
public:
    void RegisterXSClass(const TypeInfo &cls, const QString &namespaceUri, const QString &name,
                         const QString &externalName = {}, bool scalar = false,
                         MultiRefOption multiRef = MultiRefOption::Default);
    void RegisterXSInfo(const TypeInfo &type, const QString &namespaceUri, const QString &name,
                        const QString &externalName = {});
    void RegisterExternalPropName(const TypeInfo &cls, const QString &property, const QString &attributes);

    std::optional<TypeRecord> record(const TypeInfo &type) const;
    // The class's external name if it has one, else its name; empty when unregistered.
    QString xmlName(const TypeInfo &type) const;
    // The first type registered under the namespace and XML name, or null.
    const TypeInfo *typeOf(const QString &namespaceUri, const QString &xmlName) const;
    // Every record of the pair, in registration order.
    std::vector<TypeRecord> recordsOf(const QString &namespaceUri, const QString &xmlName) const;
    // The registered item element name of an array property, or empty.
    QString externalPropName(const TypeInfo &cls, const QString &property) const;
    std::vector<TypeRecord> records() const;  // registration order
    std::vector<ExternalPropNameRecord> externalPropNames() const;

    struct Counts {
        int classes = 0;
        int simpleTypes = 0;       // arrays and enumerations
        int externalPropNames = 0;
    };
    Counts counts(const QString &module) const;

private:
    mutable std::mutex m_mutex;
    std::deque<TypeRecord> m_records;
    std::unordered_map<const TypeInfo *, const TypeRecord *> m_byType;
    QHash<QString, const TypeRecord *> m_firstByQName;  // namespace + '\n' + XML name
    std::deque<ExternalPropNameRecord> m_propNames;
    QHash<QString, const ExternalPropNameRecord *> m_propByKey;  // type address + property
};

// The process-wide registry, created on first use.
RemotableTypeRegistry &RemTypeRegistry();

} // namespace soap
