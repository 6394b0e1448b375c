#!/usr/bin/python3
"""Generates C++ from service contract files (format: CONTRACTS.md).

  generate_contract.py --enumerations FILE --out DIR
      DIR/enumerations.h, DIR/enumerations.cpp: the shared enumerations.
  generate_contract.py --enumerations FILE --contract FILE --out DIR
      DIR/<Module>/<Module>.h, DIR/<Module>/<Module>.cpp: one module.

The output is constant tables (types, fields, interfaces, registration
steps) plus the typed record classes; nothing is emitted per field beyond
its inline accessors. Files are rewritten only when their text changes.
"""

import argparse
import os
import re
import sys

BUILTINS = {
    'string': ('String', 'QString'),
    'boolean': ('Boolean', 'bool'),
    'unsignedByte': ('UInt8', 'quint8'),
    'short': ('Int16', 'qint16'),
    'int': ('Int32', 'qint32'),
    'long': ('Int64', 'qint64'),
    'double': ('Double', 'double'),
    'decimal': ('Decimal', None),
    'dateTime': ('DateTime', None),
    'base64Binary': ('Bytes', 'QByteArray'),
    'xml': ('XmlFragment', 'QString'),
    'variant': ('Variant', None),
}
INTEGERS = {'unsignedByte', 'short', 'int', 'long'}
VALUE_TYPES = {'boolean', 'decimal', 'dateTime', 'double'}
NILLABLE_IN_DATACONTRACT = {'string', 'xml', 'base64Binary'}

STANDARD_NAMESPACES = {
    'tempuri': 'http://tempuri.org/',
    'arrays': 'http://schemas.microsoft.com/2003/10/Serialization/Arrays',
    'message': 'http://schemas.microsoft.com/Message',
}
DATA_CONTRACT_BASE = 'http://schemas.datacontract.org/2004/07/'

CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq NULL'''.split())
# Members of soap::Remotable that a generated accessor must not hide.
BASE_MEMBERS = set('''typeInfo fieldCount fieldInfo isSpecified setSpecified fieldValue setFieldValue equals
setDestroyObserver DestroyObserver text integer real boolean decimal dateTime bytes record array
optionalValue Remotable'''.split())

OPTION_BITS = {'o': 1, 'n': 4, 'r': 0x80}


class ContractError(Exception):
    pass


def logical_lines(path):
    """(line number, text, continuation lines) with comments removed."""
    entries = []
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = strip_comment(raw.rstrip('\n'))
            if not line.strip():
                continue
            if line[0].isspace():
                if not entries:
                    raise ContractError(f'{path}:{number}: indented line without a declaration')
                entries[-1][2].append((number, line.strip()))
            else:
                entries.append((number, line.strip(), []))
    return entries


def strip_comment(line):
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == '#' and not quoted:
            return line[:i].rstrip()
    return line


def split_list(text):
    return [x for x in re.split(r'[\s,]+', text.strip()) if x]


class Namespaces:
    def __init__(self):
        self.entries = []   # (uri, setting)
        self.aliases = {}

    def index(self, uri, setting=None):
        key = (uri, setting)
        if key not in self.entries:
            self.entries.append(key)
        return self.entries.index(key)

    def resolve(self, expr, where):
        expr = expr.strip()
        if expr in self.aliases:
            return self.aliases[expr]
        if expr in STANDARD_NAMESPACES:
            return self.index(STANDARD_NAMESPACES[expr])
        if expr.startswith('dc:'):
            return self.index(DATA_CONTRACT_BASE + expr[3:])
        m = re.fullmatch(r'setting\s+(\S+)\s+"([^"]*)"', expr)
        if m:
            return self.index(m.group(2), m.group(1))
        m = re.fullmatch(r'"([^"]*)"', expr)
        if m:
            return self.index(m.group(1))
        raise ContractError(f'{where}: unknown namespace {expr}')

    def uri(self, index):
        return self.entries[index][0]


class Enumeration:
    def __init__(self, name, xml, ns, members, where):
        self.kind = 'enum'
        self.name = name
        self.xml = xml
        self.ns = ns
        self.members = members
        self.where = where
        self.shared = None       # the shared definition this module's copy stands for
        seen = set()
        for m in members:
            if m in seen:
                raise ContractError(f'{where}: member {m} twice')
            seen.add(m)


def parse_enumerations(path):
    namespaces = Namespaces()
    result = []
    for number, line, more in logical_lines(path):
        where = f'{path}:{number}'
        if line.startswith('in '):
            current = namespaces.resolve(line[3:], where)
            continue
        m = re.fullmatch(r'enum\s+(\w+)\s*\(([^)]*)\)\s*:\s*(.*)', line)
        if not m:
            raise ContractError(f'{where}: expected "in NS" or "enum NAME (MODULES): MEMBERS"')
        name, modules, members = m.groups()
        members = split_list(members + ' ' + ' '.join(t for _, t in more))
        enum = Enumeration(name, name, current, members, where)
        enum.uri = namespaces.uri(current)
        enum.modules = {}
        for entry in modules.split(','):
            parts = entry.split()
            if len(parts) == 1:
                enum.modules[parts[0]] = name
            elif len(parts) == 3 and parts[1] == 'as':
                enum.modules[parts[0]] = parts[2]
            else:
                raise ContractError(f'{where}: bad module entry "{entry.strip()}"')
        result.append(enum)
    if len({e.name for e in result}) != len(result):
        raise ContractError(f'{path}: an enumeration is declared twice')
    return result


class Module:
    def __init__(self):
        self.name = None
        self.namespaces = Namespaces()
        self.interfaces = []
        self.types = []          # declaration (= registration) order
        self.by_name = {}

    def add_type(self, t):
        if t.name in self.by_name:
            raise ContractError(f'{t.where}: {t.name} declared twice')
        self.types.append(t)
        self.by_name[t.name] = t


def parse_module(path, shared_enums):
    module = Module()
    shared = {e.name: e for e in shared_enums}
    current_ns = None
    style = 'plain'
    for number, line, more in logical_lines(path):
        where = f'{path}:{number}'
        word = line.split()[0]
        if module.name is None and word != 'module':
            raise ContractError(f'{where}: the file must begin with "module NAME"')
        if word == 'module':
            module.name = line.split()[1]
        elif word == 'namespace':
            m = re.fullmatch(r'namespace\s+(\w+)\s*=\s*(.+)', line)
            if not m:
                raise ContractError(f'{where}: expected "namespace ALIAS = NS"')
            module.namespaces.aliases[m.group(1)] = module.namespaces.resolve(m.group(2), where)
        elif word == 'in':
            current_ns = module.namespaces.resolve(line[3:], where)
        elif word == 'style':
            style = line.split()[1]
            if style not in ('plain', 'datacontract'):
                raise ContractError(f'{where}: unknown style {style}')
        elif word == 'interface':
            module.interfaces.append(parse_interface(module, line, more, where))
        elif word == 'class':
            m = re.fullmatch(r'class\s+(\w+)(?:\s*=\s*(\w+))?(?:\s*:\s*(\w+))?(\s+open)?', line)
            if not m:
                raise ContractError(f'{where}: expected "class NAME [= XMLNAME] [: BASE] [open]"')
            t = Record(m.group(1), m.group(2) or m.group(1), require_ns(current_ns, where), m.group(3), where)
            t.external = m.group(2) or ''
            t.open = bool(m.group(4))
            for fnumber, text in more:
                t.fields.append(parse_field(text, style, f'{path}:{fnumber}'))
            module.add_type(t)
        elif word == 'array':
            m = re.fullmatch(r'array\s+(\w+)(?:\s*=\s*(\w+))?\s+of\s+(\w+)', line)
            if not m:
                raise ContractError(f'{where}: expected "array NAME [= XMLNAME] of ITEM"')
            t = ArrayType(m.group(1), m.group(2) or m.group(1), require_ns(current_ns, where), m.group(3), where)
            t.external = m.group(2) or ''
            module.add_type(t)
        elif word == 'enum':
            m = re.fullmatch(r'enum\s+(\w+)(?:\s*=\s*(\w+))?\s*:\s*(.*)', line)
            if m:
                members = split_list(m.group(3) + ' ' + ' '.join(t for _, t in more))
                t = Enumeration(m.group(1), m.group(2) or m.group(1), require_ns(current_ns, where), members, where)
                t.external = m.group(2) or ''
                module.add_type(t)
            elif re.fullmatch(r'enum\s+\w+', line):
                add_shared_enum(module, shared.get(line.split()[1]), line.split()[1], where)
            else:
                raise ContractError(f'{where}: expected "enum NAME: MEMBERS" or "enum NAME"')
        elif word == 'enumerations':
            for e in shared_enums:
                if module.name in e.modules and e.modules[module.name] not in module.by_name:
                    add_shared_enum(module, e, e.name, where)
        else:
            raise ContractError(f'{where}: unknown declaration {word}')
    resolve(module)
    return module


def require_ns(ns, where):
    if ns is None:
        raise ContractError(f'{where}: no namespace ("in NS") before this type')
    return ns


def add_shared_enum(module, e, name, where):
    if e is None:
        raise ContractError(f'{where}: {name} is not in the shared enumerations')
    if module.name not in e.modules:
        raise ContractError(f'{where}: the shared enumeration {name} does not list module {module.name}')
    class_name = e.modules[module.name]
    t = Enumeration(class_name, e.name, module.namespaces.index(e.uri), e.members, where)
    t.external = e.name if class_name != e.name else ''
    t.shared = e
    module.add_type(t)


class Record:
    def __init__(self, name, xml, ns, base, where):
        self.kind = 'class'
        self.name, self.xml, self.ns, self.base_name, self.where = name, xml, ns, base, where
        self.fields = []
        self.base = None
        self.open = False


class ArrayType:
    def __init__(self, name, xml, ns, item, where):
        self.kind = 'array'
        self.name, self.xml, self.ns, self.item_name, self.where = name, xml, ns, item, where


class Field:
    def __init__(self, name, type_name, options, item, where):
        self.name, self.type_name, self.options, self.item, self.where = name, type_name, options, item, where
        self.auto_item = False


def parse_field(text, style, where):
    m = re.fullmatch(r'(\w+)\s*:\s*(\w+)((?:\s+(?:[onr]|item=\w+))*)', text)
    if not m:
        raise ContractError(f'{where}: expected "FIELD: TYPE [o] [n] [r] [item=NAME]"')
    options, item = 0, None
    for flag in m.group(3).split():
        if flag.startswith('item='):
            item = flag[5:]
        else:
            options |= OPTION_BITS[flag]
    f = Field(m.group(1), m.group(2), options, item, where)
    f.style = style
    return f


def parse_interface(module, line, more, where):
    m = re.fullmatch(r'interface\s+(\w+)\s+(\{[0-9A-Fa-f-]{36}\})\s+(.*)', line)
    if not m:
        raise ContractError(f'{where}: expected "interface NAME {{GUID}} ns=NS encoding=ENC ..."')
    intf = {'name': m.group(1), 'guid': m.group(2).upper(), 'action': None, 'document': None,
            'methodinfo': False, 'ops': [], 'where': where}
    rest = m.group(3)
    for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', rest):
        if key == 'ns':
            intf['ns'] = module.namespaces.resolve(value, where)
        elif key == 'encoding':
            intf['encoding'] = value.strip('"')
        elif key == 'action':
            intf['action'] = value[1:-1] if value.startswith('"') else value
        else:
            raise ContractError(f'{where}: unknown interface attribute {key}')
    words = re.sub(r'\w+=("[^"]*"|\S+)', '', rest).split()
    for w in words:
        if w in ('document', 'rpc'):
            intf['document'] = w == 'document'
        elif w == 'methodinfo':
            intf['methodinfo'] = True
        else:
            raise ContractError(f'{where}: unknown interface flag {w}')
    if 'ns' not in intf or 'encoding' not in intf or intf['document'] is None:
        raise ContractError(f'{where}: an interface needs ns=, encoding= and document or rpc')
    for number, text in more:
        om = re.fullmatch(r'(\w+)\s*\(([^)]*)\)\s*(?::\s*(\w+))?', text)
        if not om:
            raise ContractError(f'{where.rsplit(":", 1)[0]}:{number}: expected "OPERATION(PARAM: TYPE, ...)[: RESULT]"')
        params = []
        for p in [x.strip() for x in om.group(2).split(',') if x.strip()]:
            pm = re.fullmatch(r'(?:(var|out)\s+)?(\w+)\s*:\s*(\w+)(\s+n)?', p)
            if not pm:
                raise ContractError(f'{where.rsplit(":", 1)[0]}:{number}: bad parameter "{p}"')
            params.append({'dir': pm.group(1) or 'in', 'name': pm.group(2), 'type': pm.group(3),
                           'nillable': bool(pm.group(4))})
        intf['ops'].append({'name': om.group(1), 'params': params, 'result': om.group(3),
                            'where': f'{where.rsplit(":", 1)[0]}:{number}'})
    return intf


def resolve(module):
    """Checks references and applies the field style."""
    def known(name, where):
        if name in BUILTINS or name in module.by_name:
            return
        raise ContractError(f'{where}: unknown type {name}')

    for t in module.types:
        if t.kind == 'array':
            known(t.item_name, t.where)
            if t.item_name in module.by_name and module.by_name[t.item_name].kind == 'array':
                raise ContractError(f'{t.where}: arrays of arrays are not supported')
        if t.kind != 'class':
            continue
        if t.base_name:
            base = module.by_name.get(t.base_name)
            if not base or base.kind != 'class' or module.types.index(base) > module.types.index(t):
                raise ContractError(f'{t.where}: base {t.base_name} must be a class declared before')
            t.base = base
        names = set()
        for f in t.fields:
            known(f.type_name, f.where)
            if f.name in names:
                raise ContractError(f'{f.where}: field {f.name} twice')
            names.add(f.name)
            target = module.by_name.get(f.type_name)
            if f.style == 'datacontract':
                f.options |= OPTION_BITS['o']
                if f.type_name in NILLABLE_IN_DATACONTRACT or (target and target.kind in ('class', 'array')):
                    f.options |= OPTION_BITS['n']
                if target and target.kind == 'array' and not f.item:
                    f.item = xml_name(module, target.item_name)
            if f.item and not (target and target.kind == 'array'):
                raise ContractError(f'{f.where}: item= on a field that is not an array')
    for intf in module.interfaces:
        for op in intf['ops']:
            for p in op['params']:
                known(p['type'], op['where'])
            if op['result']:
                known(op['result'], op['where'])


def xml_name(module, type_name):
    if type_name in BUILTINS:
        return type_name if type_name != 'variant' else 'anyType'
    return module.by_name[type_name].xml


def all_fields(t):
    return (all_fields(t.base) if t.base else []) + t.fields


def descendants(module, t):
    """Classes derived from t, directly or not (computed once per module)."""
    if not hasattr(module, 'derived'):
        module.derived = {}
        for d in module.types:
            if d.kind == 'class':
                b = d.base
                while b:
                    module.derived.setdefault(b.name, []).append(d)
                    b = b.base
    return module.derived.get(t.name, [])


def is_a(t, other):
    while t:
        if t is other:
            return True
        t = t.base
    return False


def cstr(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def type_ref(module, name):
    if name in BUILTINS:
        return f'&soap::builtin::{BUILTINS[name][0]}'
    return f'&types::{name}'


def accessor_name(module, t, field_name):
    clash = {t.name} | {d.name for d in descendants(module, t)}
    if field_name in CPP_KEYWORDS or field_name in BASE_MEMBERS or field_name in clash:
        return field_name + '_'
    return field_name


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def cpp_member(name):
    return name + '_' if name in CPP_KEYWORDS else name


# --- shared enumerations ---------------------------------------------------

def generate_enumerations(enums, out_dir, source):
    h = [f'#pragma once\n// Generated from {source}; do not edit.\n',
         '#include <QtGlobal>\n', 'namespace services::enums {\n']
    for e in enums:
        h.append(f'enum class {e.name} : int {{ {", ".join(cpp_member(m) for m in e.members)} }};')
    h.append('')
    h.append('// One enumeration as the shared contract gives it.')
    h.append('struct Entry {\n    const char *name;\n    const char *namespaceUri;\n'
             '    const char *const *members;\n    quint16 memberCount;\n'
             '    const char *modules;  // "WSCTe WSCargas as UnidadeMedida2 ..."\n};')
    h.append('const Entry *catalog();')
    h.append(f'inline constexpr int catalogSize = {len(enums)};')
    h.append('')
    h.append('namespace members {')
    for e in enums:
        h.append(f'extern const char *const {e.name}[{len(e.members)}];')
    h.append('} // namespace members\n')
    h.append('} // namespace services::enums')

    c = [f'// Generated from {source}; do not edit.', '#include <services/enumerations.h>\n',
         'namespace services::enums {\n', 'namespace members {']
    for e in enums:
        c.append(f'const char *const {e.name}[{len(e.members)}] = {{{", ".join(cstr(m) for m in e.members)}}};')
    c.append('} // namespace members\n')
    c.append('namespace {\nconst Entry entries[] = {')
    for e in enums:
        mods = ' '.join(m if n == e.name else f'{m} as {n}' for m, n in e.modules.items())
        c.append(f'    {{{cstr(e.name)}, {cstr(e.uri)}, members::{e.name}, {len(e.members)}, {cstr(mods)}}},')
    c.append('};\n} // namespace\n')
    c.append('const Entry *catalog()\n{\n    return entries;\n}\n')
    c.append('} // namespace services::enums')
    write_if_changed(os.path.join(out_dir, 'services', 'enumerations.h'), '\n'.join(h) + '\n')
    write_if_changed(os.path.join(out_dir, 'services', 'enumerations.cpp'), '\n'.join(c) + '\n')


# --- one module --------------------------------------------------------------

def field_accessors(module, t, index, f):
    """(declarations inside the class, definitions after all classes)."""
    name = accessor_name(module, t, f.name)
    setter = 'set' + name
    i = index
    specified_getter = f'    bool {name}_Specified() const {{ return isSpecified({i}); }}'
    target = module.by_name.get(f.type_name)
    if f.type_name in BUILTINS:
        kind = f.type_name
        if kind in ('string', 'xml'):
            body = [f'    QString {name}() const {{ return text({i}); }}',
                    f'    void {setter}(const QString &v) {{ setFieldValue({i}, soap::Value(v)); }}']
        elif kind == 'boolean':
            body = [f'    bool {name}() const {{ return boolean({i}); }}',
                    f'    void {setter}(bool v) {{ setFieldValue({i}, soap::Value(v)); }}']
        elif kind in INTEGERS:
            ctype = BUILTINS[kind][1]
            body = [f'    {ctype} {name}() const {{ return {ctype}(integer({i})); }}',
                    f'    void {setter}({ctype} v) {{ setFieldValue({i}, soap::Value(qint64(v))); }}']
        elif kind == 'double':
            body = [f'    double {name}() const {{ return real({i}); }}',
                    f'    void {setter}(double v) {{ setFieldValue({i}, soap::Value(v)); }}']
        elif kind == 'decimal':
            body = [f'    const soap::Decimal *{name}() const {{ return decimal({i}); }}',
                    f'    void {setter}(std::optional<soap::Decimal> v) {{ setFieldValue({i}, optionalValue(std::move(v))); }}']
        elif kind == 'dateTime':
            body = [f'    const QDateTime *{name}() const {{ return dateTime({i}); }}',
                    f'    void {setter}(std::optional<QDateTime> v) {{ setFieldValue({i}, optionalValue(std::move(v))); }}']
        elif kind == 'base64Binary':
            body = [f'    QByteArray {name}() const {{ return bytes({i}); }}',
                    f'    void {setter}(const QByteArray &v) {{ setFieldValue({i}, soap::Value(v)); }}']
        else:
            raise ContractError(f'{f.where}: a field cannot be of type {kind}')
        return body + [specified_getter], []
    if target.kind == 'enum':
        cls = f'::{module.name}::{target.name}'
        return [f'    {cls} {name}() const {{ return {cls}(integer({i})); }}',
                f'    void {setter}({cls} v) {{ setFieldValue({i}, soap::Value(qint64(v))); }}', specified_getter], []
    if target.kind == 'array':
        return [f'    const soap::Array &{name}() const {{ return array({i}); }}',
                f'    soap::Array &{name}() {{ return array({i}); }}',
                f'    void {setter}(soap::Array v) {{ setFieldValue({i}, soap::Value(std::move(v))); }}', specified_getter], []
    cls = f'::{module.name}::{target.name}'
    own = f'::{module.name}::{t.name}'
    decl = [f'    const {cls} *{name}() const;', f'    {cls} *{name}();',
            f'    void {setter}(std::unique_ptr<{cls}> v);', specified_getter]
    defs = [f'inline const {cls} *{own}::{name}() const {{ return static_cast<const {cls} *>(record({i})); }}',
            f'inline {cls} *{own}::{name}() {{ return static_cast<{cls} *>(record({i})); }}',
            f'inline void {own}::{setter}(std::unique_ptr<{cls}> v) {{ setFieldValue({i}, soap::Value(soap::RecordPtr(std::move(v)))); }}']
    return decl, defs


def generate_module(module, out_dir, source):
    m = module.name
    classes = [t for t in module.types if t.kind == 'class']
    h = [f'#pragma once\n// Generated from {source}; do not edit.\n',
         '#include <services/enumerations.h>\n',
         '#include <soap/modulecontract.h>', '#include <soap/remotable.h>\n',
         '#include <QDateTime>', '#include <QString>\n', '#include <memory>', '#include <optional>\n',
         f'namespace {m} {{\n',
         'namespace types {']
    for t in module.types:
        h.append(f'extern const soap::TypeInfo {t.name};')
    h.append('} // namespace types\n')
    h.append('namespace interfaces {')
    for intf in module.interfaces:
        h.append(f'extern const soap::InterfaceDecl {intf["name"]};')
    h.append('} // namespace interfaces\n')
    h.append('// The module\'s contract, for soap::registerModule().')
    h.append('const soap::ModuleContract &contract();\n')
    for t in module.types:
        if t.kind == 'enum':
            if t.shared:
                h.append(f'using {t.name} = ::services::enums::{t.shared.name};')
            else:
                h.append(f'enum class {t.name} : int {{ {", ".join(cpp_member(x) for x in t.members)} }};')
    h.append('')
    for t in classes:
        h.append(f'class {t.name};')
    h.append('')
    defs = []
    for t in classes:
        base = f'::{m}::{t.base.name}' if t.base else 'soap::Remotable'
        h.append(f'class {t.name} : public {base} {{\npublic:')
        h.append(f'    {t.name}() : {base}(types::{t.name}) {{}}')
        fields = all_fields(t)
        own_start = len(fields) - len(t.fields)
        for index, f in enumerate(fields[own_start:], own_start):
            decl, d = field_accessors(module, t, index, f)
            h.extend(decl)
            defs.extend(d)
        h.append('\nprotected:')
        h.append(f'    explicit {t.name}(const soap::TypeInfo &type) : {base}(type) {{}}')
        h.append('};\n')
    h.extend(defs)
    h.append(f'\n}} // namespace {m}')

    ns = module.namespaces
    c = [f'// Generated from {source}; do not edit.', f'#include "{m}.h"\n', f'namespace {m} {{\n',
         'namespace {\n', 'using soap::Kind;\n']
    # Field tables
    for t in classes:
        fields = all_fields(t)
        if fields:
            c.append(f'const soap::FieldInfo fields_{t.name}[] = {{')
            for f in fields:
                c.append(f'    {{{cstr(f.name)}, {type_ref(module, f.type_name)}, {f.options}}},')
            c.append('};')
    # Operation tables
    for intf in module.interfaces:
        for k, op in enumerate(intf['ops']):
            if op['params']:
                c.append(f'const soap::ParameterDecl params_{intf["name"]}_{k}[] = {{')
                for p in op['params']:
                    direction = {'in': 'In', 'var': 'Var', 'out': 'Out'}[p['dir']]
                    c.append(f'    {{{cstr(p["name"])}, {type_ref(module, p["type"])}, '
                             f'soap::ParameterDirection::{direction}}},')
                c.append('};')
        if intf['ops']:
            c.append(f'const soap::OperationDecl operations_{intf["name"]}[] = {{')
            for k, op in enumerate(intf['ops']):
                params = f'params_{intf["name"]}_{k}' if op['params'] else 'nullptr'
                result = type_ref(module, op['result']) if op['result'] else 'nullptr'
                c.append(f'    {{{cstr(op["name"])}, {params}, {len(op["params"])}, {result}}},')
            c.append('};')
    c.append('\n} // namespace\n')
    # Type descriptors
    c.append('namespace types {')
    for t in module.types:
        if t.kind == 'class':
            n = len(all_fields(t))
            base = f'&types::{t.base.name}' if t.base else 'nullptr'
            fields = f'fields_{t.name}' if n else 'nullptr'
            c.append(f'const soap::TypeInfo {t.name}{{.kind = Kind::Record, .name = {cstr(t.name)}, '
                     f'.module = {cstr(m)}, .base = {base}, .fields = {fields}, .fieldCount = {n}, '
                     f'.create = &soap::createRecord<::{m}::{t.name}>'
                     f'{", .open = true" if t.open else ""}}};')
        elif t.kind == 'array':
            c.append(f'const soap::TypeInfo {t.name}{{.kind = Kind::Array, .name = {cstr(t.name)}, '
                     f'.module = {cstr(m)}, .item = {type_ref(module, t.item_name)}}};')
        else:
            if t.shared:
                members = f'::services::enums::members::{t.shared.name}'
            else:
                members = f'members_{t.name}'
                c.insert(c.index('\n} // namespace\n'),
                         f'const char *const members_{t.name}[] = {{{", ".join(cstr(x) for x in t.members)}}};')
            c.append(f'const soap::TypeInfo {t.name}{{.kind = Kind::Enumeration, .name = {cstr(t.name)}, '
                     f'.module = {cstr(m)}, .members = {members}, .memberCount = {len(t.members)}}};')
    c.append('} // namespace types\n')
    c.append('namespace interfaces {')
    for intf in module.interfaces:
        ops = f'operations_{intf["name"]}' if intf['ops'] else 'nullptr'
        c.append(f'const soap::InterfaceDecl {intf["name"]}{{{cstr(intf["name"])}, {cstr(intf["guid"])}, '
                 f'{cstr(m)}, {ops}, {len(intf["ops"])}}};')
    c.append('} // namespace interfaces\n')
    # Registration steps
    steps = registration_steps(module)
    c.append('namespace {\n')
    c.append('const soap::NamespaceDecl namespaces[] = {')
    for uri, setting in ns.entries:
        c.append(f'    {{{cstr(uri)}, {cstr(setting) if setting else "nullptr"}}},')
    c.append('};\n')
    if steps:
        c.append('using S = soap::StepKind;')
        c.append('const soap::RegistrationStep steps[] = {')
        c.extend('    ' + s + ',' for s in steps)
        c.append('};\n')
    if module.interfaces:
        c.append('const soap::InterfaceDecl *const interfaceList[] = {'
                 + ', '.join(f'&interfaces::{i["name"]}' for i in module.interfaces) + '};\n')
    c.append(f'const soap::ModuleContract module{{{cstr(m)}, namespaces, {len(ns.entries)}, '
             f'{"steps" if steps else "nullptr"}, {len(steps)}, '
             f'{"interfaceList" if module.interfaces else "nullptr"}, {len(module.interfaces)}}};\n')
    c.append('} // namespace\n')
    c.append('const soap::ModuleContract &contract()\n{\n    return module;\n}\n')
    c.append(f'}} // namespace {m}')
    if not ns.entries:
        raise ContractError(f'{source}: no namespace')
    write_if_changed(os.path.join(out_dir, m, f'{m}.h'), '\n'.join(h) + '\n')
    write_if_changed(os.path.join(out_dir, m, f'{m}.cpp'), '\n'.join(c) + '\n')


def step(kind, subject, ns=-1, name=None, name2=None, text=None, options=0):
    def s(v):
        return cstr(v) if v is not None else 'nullptr'
    return f'{{S::{kind}, {subject}, {ns}, {s(name)}, {s(name2)}, {s(text)}, {options}}}'


def registration_steps(module):
    steps = []
    for intf in module.interfaces:
        subject = f'&interfaces::{intf["name"]}'
        steps.append(step('Interface', subject, intf['ns'], text=intf['encoding']))
        if intf['action'] is not None:
            steps.append(step('SoapAction', subject, text=intf['action']))
        if intf['document']:
            steps.append(step('InvokeOptions', subject, options=1))
    for intf in module.interfaces:
        if not intf['methodinfo']:
            continue
        subject = f'&interfaces::{intf["name"]}'
        for op in intf['ops']:
            steps.append(step('MethodInfo', subject, name=op['name'], options=5))
            params = list(op['params'])
            if op['result']:
                params.append({'name': op['name'] + 'Result', 'type': op['result'], 'nillable': False})
            for p in params:
                info = param_info(module, p)
                if info:
                    ns, item, options = info
                    steps.append(step('ParamInfo', subject, ns, op['name'], p['name'], item, options))
    for t in module.types:
        subject = f'&types::{t.name}'
        if t.kind == 'class':
            steps.append(step('Class', subject, t.ns, t.name, t.external))
            for f in t.fields:
                if f.item:
                    steps.append(step('ExternalPropName', subject, name=f.name, text=f.item))
        else:
            steps.append(step('SimpleType', subject, t.ns, t.name, t.external))
    return steps


def param_info(module, p):
    """(namespace index or -1, array item name or None, options), or None when not registered."""
    name = p['type']
    if name in INTEGERS:
        return None
    if name in VALUE_TYPES:
        return (-1, None, 4) if p['nillable'] else None
    if name in BUILTINS:
        return (-1, None, 4)
    t = module.by_name[name]
    if t.kind == 'class':
        return (t.ns, None, 4)
    if t.kind == 'enum':
        return (t.ns, None, 0)
    if t.item_name == 'unsignedByte':
        return (t.ns, None, 0)
    return (t.ns, xml_name(module, t.item_name), 4)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--enumerations', required=True)
    parser.add_argument('--contract')
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    try:
        enums = parse_enumerations(args.enumerations)
        if args.contract:
            module = parse_module(args.contract, enums)
            generate_module(module, args.out, os.path.basename(args.contract))
        else:
            generate_enumerations(enums, args.out, os.path.basename(args.enumerations))
    except ContractError as e:
        print(f'error: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
