/*
 * Writes what the type registry, the invokable registry and the enumeration catalog hold as plain
 * text, changing none of them. The print functions share three small helpers that turn option
 * flags, type pointers and parameter directions into words. The two lookups by name return false
 * before writing anything when the first registry query finds nothing, so the caller can report
 * the failure without half a report on the stream. Registration has to be done before a call,
 * since the answers come from the registries at that moment.
 */
#include "inspector.h"

#include "registration.h"

#include <services/enumerations.h>
#include <soap/invokableregistry.h>
#include <soap/typeregistry.h>

namespace inspector {

namespace {

// The options are bit flags and each is tested on its own, so several can appear: xoOptional with
// xoNillable gives "optional, nillable", and no known flag gives "none".
QString optionsText(soap::XmlOptions options)
{
    QStringList names;
    if (options & soap::xoOptional)
        names << QStringLiteral("optional");
    if (options & soap::xoNillable)
        names << QStringLiteral("nillable");
    if (options & soap::xoElementRef)
        names << QStringLiteral("element reference");
    return names.isEmpty() ? QStringLiteral("none") : names.join(u", ");
}

// Accepts null, which stands for a type that is not there, so callers can pass item and field
// types without a test.
QString typeName(const soap::TypeInfo *type)
{
    return type ? QString::fromUtf8(type->name) : QStringLiteral("none");
}

// The words end in a space because the parameter name is appended directly. In gives an empty
// text, so such a parameter starts with its name.
QString directionText(soap::ParameterDirection direction)
{
    switch (direction) {
    case soap::ParameterDirection::Var: return QStringLiteral("var ");
    case soap::ParameterDirection::Out: return QStringLiteral("out ");
    case soap::ParameterDirection::In: break;
    }
    return {};
}

} // namespace

void printCounts(QTextStream &out)
{
    // Header and rows share this format, and the field widths below must stay the same in both or
    // the columns shift. A negative width aligns to the left, a positive one to the right.
    const QString format = QStringLiteral("%1 %2 %3 %4 %5 %6\n");
    out << format.arg(QStringLiteral("Module"), -22)
               .arg(QStringLiteral("Classes"), 8)
               .arg(QStringLiteral("Arrays and enumerations"), 24)
               .arg(QStringLiteral("Array item names"), 17)
               .arg(QStringLiteral("Operations"), 11)
               .arg(QStringLiteral("Parameter records"), 18);
    for (const services::Module &module : services::modules()) {
        const QString name = QString::fromUtf8(module.name);
        // Two registries are asked for the same module name; a module's row joins their answers.
        const auto types = soap::RemTypeRegistry().counts(name);
        const auto invokables = soap::InvRegistry().counts(name);
        out << format.arg(name, -22)
                   .arg(types.classes, 8)
                   .arg(types.simpleTypes, 24)
                   .arg(types.externalPropNames, 17)
                   .arg(invokables.operations, 11)
                   .arg(invokables.parameters, 18);
    }
}

bool printInterface(QTextStream &out, const QString &name)
{
    const std::optional<soap::InterfaceRecord> intf = soap::InvRegistry().interfaceByName(name);
    if (!intf)
        return false;
    out << "Interface " << intf->name << ' ' << intf->guid << " (module " << intf->module << ")\n"
        << "  Namespace: " << intf->targetNamespace << '\n'
        << "  Encoding: " << intf->encoding << '\n'
        << "  Default SOAP action: "
        << (intf->hasDefaultSoapAction ? u'"' + intf->defaultSoapAction + u'"' : QStringLiteral("none")) << '\n'
        << "  Style: " << (intf->isDocumentStyle() ? "document" : "RPC") << '\n'
        << "  Operations: " << intf->decl->operationCount << '\n';
    // The declaration gives the order of the operations and their signatures; the registry is then
    // asked by operation name for what was registered in addition.
    for (int i = 0; i < intf->decl->operationCount; ++i) {
        const soap::OperationDecl &op = intf->decl->operations[i];
        QStringList parameters;
        for (int p = 0; p < op.parameterCount; ++p)
            parameters << directionText(op.parameters[p].direction) + QString::fromUtf8(op.parameters[p].name)
                              + QStringLiteral(": ") + typeName(op.parameters[p].type);
        const QString opName = QString::fromUtf8(op.name);
        out << "  " << opName << '(' << parameters.join(u", ") << ')';
        // A null result means the operation returns nothing, so the line ends after the closing
        // parenthesis.
        if (op.result)
            out << ": " << typeName(op.result);
        out << '\n';
        // An operation without a registered entry gets no "method info" line, and one without
        // parameter records gets no parameter lines; neither counts as a failure.
        if (const auto method = soap::InvRegistry().operation(*intf->decl, opName))
            out << "    method info: " << method->attributes << ", options " << optionsText(method->options) << '\n';
        for (const soap::ParameterRecord &param : soap::InvRegistry().parameters(*intf->decl, opName))
            out << "    parameter " << param.name << ": "
                << (param.attributes.isEmpty() ? QStringLiteral("no attributes") : param.attributes) << ", options "
                << optionsText(param.options) << '\n';
    }
    return true;
}

bool printType(QTextStream &out, const QString &namespaceUri, const QString &xmlName)
{
    const soap::TypeInfo *type = soap::RemTypeRegistry().typeOf(namespaceUri, xmlName);
    if (!type)
        return false;
    // The heading shows the one type that typeOf() picks for the pair; the loop after it may list
    // several records for the same pair, each with its own module.
    out << "{" << namespaceUri << "}" << xmlName << ": " << typeName(type) << " of module "
        << QString::fromUtf8(type->module ? type->module : "") << '\n';
    for (const soap::TypeRecord &record : soap::RemTypeRegistry().recordsOf(namespaceUri, xmlName)) {
        out << "  " << (record.isClass ? "class " : "simple type ") << record.name;
        if (!record.externalName.isEmpty())
            out << " (external name " << record.externalName << ')';
        out << ", module " << QString::fromUtf8(record.type->module ? record.type->module : "") << '\n';
        // The details follow the kind of the type, not the isClass flag. A kind other than these
        // three gets its heading line only.
        if (record.type->kind == soap::Kind::Record) {
            for (int i = 0; i < record.type->fieldCount; ++i) {
                const soap::FieldInfo &field = record.type->fields[i];
                out << "    " << QString::fromUtf8(field.name) << ": " << typeName(field.type) << ", options "
                    << optionsText(field.options);
                // The registry is asked per field, with the record type and the field name
                // together, so the same field name in two records can have different item names.
                const QString item =
                    soap::RemTypeRegistry().externalPropName(*record.type, QString::fromUtf8(field.name));
                if (!item.isEmpty())
                    out << ", item " << item;
                out << '\n';
            }
        } else if (record.type->kind == soap::Kind::Enumeration) {
            // The number is the member's position in the list, counted from 0.
            for (int i = 0; i < record.type->memberCount; ++i)
                out << "    " << i << ' ' << QString::fromUtf8(record.type->members[i]) << '\n';
        } else if (record.type->kind == soap::Kind::Array) {
            out << "    of " << typeName(record.type->item) << '\n';
        }
    }
    return true;
}

void printEnumerations(QTextStream &out)
{
    const services::enums::Entry *entries = services::enums::catalog();
    // catalog() returns a bare pointer, so catalogSize is the only bound of this loop and must
    // match the array's length.
    for (int i = 0; i < services::enums::catalogSize; ++i) {
        const services::enums::Entry &e = entries[i];
        QStringList members;
        for (int m = 0; m < e.memberCount; ++m)
            members << QString::fromUtf8(e.members[m]);
        out << QString::fromUtf8(e.name) << " (" << e.memberCount << "; " << QString::fromUtf8(e.modules) << ") {"
            << QString::fromUtf8(e.namespaceUri) << "}: " << members.join(u", ") << '\n';
    }
}

} // namespace inspector
