/*
 * Turns a module's static description into calls on the two registries. registerModule() first
 * resolves the module's namespaces through namespaceUri(), then walks the steps in table order,
 * and each step's kind decides which registry is called and which fields count. The order matters,
 * because a SOAP action uses the namespace of the last interface step before it.
 */
#include "soap/modulecontract.h"

#include "soap/namespaces.h"

#include <vector>

namespace soap {

QString namespaceUri(const ModuleContract &module, int index)
{
    const NamespaceDecl &ns = module.namespaces[index];
    const QString uri = QString::fromUtf8(ns.uri);
    // The declared URI is only the default when a setting is named. registerModule() reads it
    // once, so a later setSetting() does not change what has been registered.
    return ns.setting ? setting(QString::fromUtf8(ns.setting), uri) : uri;
}

void registerModule(const ModuleContract &module, InvokableClassRegistry &invokables, RemotableTypeRegistry &types)
{
    // Namespaces are resolved once per module; the QStrings are shared by every record.
    std::vector<QString> namespaces;
    namespaces.reserve(module.namespaceCount);
    for (int i = 0; i < module.namespaceCount; ++i)
        namespaces.push_back(namespaceUri(module, i));
    // A negative index means no namespace and gives a null string; others must be below
    // namespaceCount, as nothing checks them here.
    const auto ns = [&namespaces](qint16 index) { return index < 0 ? QString() : namespaces[std::size_t(index)]; };
    const auto text = [](const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); };

    QString interfaceNamespace;
    for (quint32 i = 0; i < module.stepCount; ++i) {
        const RegistrationStep &step = module.steps[i];
        // The subject is viewed as both types, but a step uses only the view that fits its kind.
        const auto &intf = *static_cast<const InterfaceDecl *>(step.subject);
        const auto &type = *static_cast<const TypeInfo *>(step.subject);
        switch (step.kind) {
        case StepKind::Interface:
            interfaceNamespace = ns(step.ns);
            invokables.RegisterInterface(intf, interfaceNamespace, text(step.text));
            break;
        case StepKind::SoapAction:
            // With the namespace urn:a, the text {ns}/Add becomes urn:a/Add.
            invokables.RegisterDefaultSOAPAction(intf, text(step.text).replace(QStringLiteral("{ns}"), interfaceNamespace));
            break;
        case StepKind::InvokeOptions:
            invokables.RegisterInvokeOptions(intf, step.options);
            break;
        case StepKind::MethodInfo:
            // A method named Add gets the attribute text [ReturnName="AddResult"].
            invokables.RegisterMethodInfo(intf, text(step.name), QString(),
                                          QStringLiteral("[ReturnName=\"%1Result\"]").arg(text(step.name)),
                                          step.options);
            break;
        case StepKind::ParamInfo: {
            QString attributes;
            // The item name counts only together with a namespace: urn:a and item give
            // [Namespace="urn:a", ArrayItemName="item"], while a negative index leaves the
            // attributes null.
            if (step.ns >= 0) {
                attributes = QStringLiteral("[Namespace=\"") + ns(step.ns) + u'"';
                if (step.text)
                    attributes += QStringLiteral(", ArrayItemName=\"") + text(step.text) + u'"';
                attributes += u']';
            }
            invokables.RegisterParamInfo(intf, text(step.name), text(step.name2), QString(), attributes,
                                         step.options);
            break;
        }
        case StepKind::Class:
            types.RegisterXSClass(type, ns(step.ns), text(step.name), text(step.name2));
            break;
        case StepKind::SimpleType:
            types.RegisterXSInfo(type, ns(step.ns), text(step.name), text(step.name2));
            break;
        case StepKind::ExternalPropName:
            types.RegisterExternalPropName(type, text(step.name),
                                           QStringLiteral("[ArrayItemName=\"%1\"]").arg(text(step.text)));
            break;
        }
    }
}

} // namespace soap
