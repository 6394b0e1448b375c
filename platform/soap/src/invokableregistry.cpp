/*
 * Keeps descriptions of interfaces, their operations and their parameters in a registry that
 * InvRegistry shares across the process. An interface is identified by the address of its
 * InterfaceDecl, which ties the three record lists together. Registration appends under the mutex
 * and drops repeats; a default action or invoke options take effect only once the interface itself
 * is registered. Queries take the same mutex and return copies, so callers hold no reference into
 * the lists.
 */
#include "soap/invokableregistry.h"

namespace soap {

// Returns what stands between the first match of the name with its opening quote and the next
// quote. For ReturnName="res" the key has 12 characters, so the value runs from 12 up to the quote
// at 15. A missing name or an unclosed value gives a null string.
QString attributeValue(const QString &attributes, QStringView name)
{
    const QString key = name.toString() + QStringLiteral("=\"");
    const qsizetype start = attributes.indexOf(key);
    if (start < 0)
        return {};
    const qsizetype from = start + key.size();
    const qsizetype end = attributes.indexOf(u'"', from);
    return end < 0 ? QString() : attributes.mid(from, end - from);
}

// Fills the operation into a copy of the stored template: urn:Calc#%operationName% with Add gives
// urn:Calc#Add. A template without the placeholder is returned unchanged, so it serves all
// operations alike.
QString InterfaceRecord::soapAction(const QString &operation) const
{
    QString action = defaultSoapAction;
    action.replace(QStringLiteral("%operationName%"), operation);
    return action;
}

// A local static is built on the first call, and by one thread only, so code that registers during
// static initialization finds it ready whatever the order of the source files.
InvokableClassRegistry &InvRegistry()
{
    static InvokableClassRegistry registry;
    return registry;
}

// Takes no lock itself: the caller must hold m_mutex, and keep it while it uses the returned
// record.
InterfaceRecord *InvokableClassRegistry::find(const InterfaceDecl &intf)
{
    const auto it = m_byDecl.find(&intf);
    return it == m_byDecl.end() ? nullptr : it->second;
}

void InvokableClassRegistry::RegisterInterface(const InterfaceDecl &intf, const QString &targetNamespace,
                                               const QString &encoding, const QString &documentation,
                                               const QString &externalName)
{
    std::lock_guard lock(m_mutex);
    // The first registration wins; a later one with other texts changes nothing.
    if (find(intf))
        return;
    InterfaceRecord &record = m_interfaces.emplace_back();
    record.decl = &intf;
    record.name = QString::fromUtf8(intf.name);
    record.guid = QString::fromUtf8(intf.guid);
    record.module = QString::fromUtf8(intf.module);
    record.targetNamespace = targetNamespace;
    record.encoding = encoding;
    record.documentation = documentation;
    record.externalName = externalName;
    // The index points at the record inside m_interfaces, so that container must not move its
    // elements when it grows.
    m_byDecl.emplace(&intf, &record);
}

// The action is kept as the first registration gave it, like every record.
void InvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceDecl &intf, const QString &action)
{
    std::lock_guard lock(m_mutex);
    // The flag, not the text, marks the action as set, so an empty first action also keeps later
    // ones out. An interface not yet registered is passed over silently.
    if (InterfaceRecord *record = find(intf); record && !record->hasDefaultSoapAction) {
        record->hasDefaultSoapAction = true;
        record->defaultSoapAction = action;
    }
}

void InvokableClassRegistry::RegisterInvokeOptions(const InterfaceDecl &intf, InvokeOptions options)
{
    std::lock_guard lock(m_mutex);
    // Options add up over several calls, unlike the default action, where the first call decides.
    if (InterfaceRecord *record = find(intf))
        record->invokeOptions |= options;
}

void InvokableClassRegistry::RegisterMethodInfo(const InterfaceDecl &intf, const QString &operation,
                                                const QString &externalName, const QString &attributes,
                                                XmlOptions options)
{
    std::lock_guard lock(m_mutex);
    // The line break keeps the address and the operation name apart within the key. The interface
    // need not be registered for its operations to be recorded.
    const QString key = QString::number(quintptr(&intf), 16) + u'\n' + operation;
    if (m_operationKeys.contains(key))
        return;
    m_operationKeys.insert(key);
    m_operations.push_back({&intf, operation, externalName, attributes,
                            attributeValue(attributes, u"ReturnName"), options});
}

void InvokableClassRegistry::RegisterParamInfo(const InterfaceDecl &intf, const QString &operation,
                                               const QString &parameter, const QString &externalName,
                                               const QString &attributes, XmlOptions options)
{
    std::lock_guard lock(m_mutex);
    // The second separator matters: without it, operation ab with parameter c and operation a with
    // parameter bc would share one key.
    const QString key = QString::number(quintptr(&intf), 16) + u'\n' + operation + u'\n' + parameter;
    if (m_parameterKeys.contains(key))
        return;
    m_parameterKeys.insert(key);
    m_parameters.push_back({&intf, operation, parameter, externalName, attributes,
                            attributeValue(attributes, u"Namespace"),
                            attributeValue(attributes, u"ArrayItemName"), options});
}

std::optional<InterfaceRecord> InvokableClassRegistry::interfaceByName(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    for (const InterfaceRecord &r : m_interfaces)
        if (r.name == name)
            return r;
    return std::nullopt;
}

std::optional<InterfaceRecord> InvokableClassRegistry::interfaceRecord(const InterfaceDecl &intf) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byDecl.find(&intf);
    // The record is copied while the lock is held, as later registrations may still change its
    // action and options.
    return it == m_byDecl.end() ? std::nullopt : std::optional<InterfaceRecord>(*it->second);
}

std::vector<InterfaceRecord> InvokableClassRegistry::interfaces() const
{
    std::lock_guard lock(m_mutex);
    return {m_interfaces.begin(), m_interfaces.end()};
}

std::optional<OperationRecord> InvokableClassRegistry::operation(const InterfaceDecl &intf,
                                                                 const QString &operation) const
{
    std::lock_guard lock(m_mutex);
    // Registration refuses duplicates, so the first match is the only one.
    for (const OperationRecord &r : m_operations)
        if (r.interface == &intf && r.name == operation)
            return r;
    return std::nullopt;
}

// Gives the operations in the order they were registered, or an empty list for an interface that
// has none.
std::vector<OperationRecord> InvokableClassRegistry::operations(const InterfaceDecl &intf) const
{
    std::lock_guard lock(m_mutex);
    std::vector<OperationRecord> result;
    for (const OperationRecord &r : m_operations)
        if (r.interface == &intf)
            result.push_back(r);
    return result;
}

std::optional<ParameterRecord> InvokableClassRegistry::parameter(const InterfaceDecl &intf,
                                                                 const QString &operation,
                                                                 const QString &parameter) const
{
    std::lock_guard lock(m_mutex);
    for (const ParameterRecord &r : m_parameters)
        if (r.interface == &intf && r.operation == operation && r.name == parameter)
            return r;
    return std::nullopt;
}

std::vector<ParameterRecord> InvokableClassRegistry::parameters(const InterfaceDecl &intf,
                                                                const QString &operation) const
{
    std::lock_guard lock(m_mutex);
    std::vector<ParameterRecord> result;
    for (const ParameterRecord &r : m_parameters)
        if (r.interface == &intf && r.operation == operation)
            result.push_back(r);
    return result;
}

InvokableClassRegistry::Counts InvokableClassRegistry::counts(const QString &module) const
{
    std::lock_guard lock(m_mutex);
    const QByteArray name = module.toUtf8();
    // Compares text, not addresses, so declarations with equal module names count together.
    // Operations and parameters are counted by their own declaration, even when no interface
    // record exists for it.
    const auto inModule = [&name](const InterfaceDecl *intf) { return name == intf->module; };
    Counts counts;
    for (const InterfaceRecord &r : m_interfaces)
        counts.interfaces += inModule(r.decl);
    for (const OperationRecord &r : m_operations)
        counts.operations += inModule(r.interface);
    for (const ParameterRecord &r : m_parameters)
        counts.parameters += inModule(r.interface);
    return counts;
}

} // namespace soap
