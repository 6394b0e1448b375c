/*
 * Turns JSON text into a Layout and rejects unknown keys and scalar values of the wrong type with
 * an Error that says where they stand. Control runs from loadLayout() through parseLayout() to
 * Reader, whose report(), band() and element() call one another down the tree; element() comes
 * back to report() for a sub-report. The object readers check their keys first, then read values
 * with fallbacks, then check what the values mean together. The path passed down as "where" grows
 * on the way, as in report.bands[0].elements[2], while Reader itself keeps nothing but the origin.
 */
#include "report/layoutloader.h"
#include "report/error.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <initializer_list>

namespace report {
namespace {

using namespace Qt::StringLiterals;

// Walks the JSON tree with a path for error messages.
class Reader {
public:
    explicit Reader(QString origin) : m_origin(std::move(origin)) {}

    // Never returns, which lets choice() end in a call to it without a return value. The three
    // texts go into a single arg() call, so a "%1" inside a key or path stays as it is.
    [[noreturn]] void fail(const QString &where, const QString &what) const
    {
        throw Error(u"Layout %1: %2: %3"_s.arg(m_origin, where, what));
    }

    // The value readers treat a missing key as "use the fallback", so without this check a
    // misspelled key would silently give the default. An empty object passes.
    void allowOnly(const QJsonObject &o, const QString &where, std::initializer_list<const char16_t *> keys) const
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char16_t *k : keys)
                known = known || it.key() == QStringView(k);
            if (!known)
                fail(where, u"unknown key \"%1\""_s.arg(it.key()));
        }
    }

    double number(const QJsonObject &o, const QString &where, const QString &key, double fallback) const
    {
        const QJsonValue v = o.value(key);
        // Only a missing key is undefined. An explicit null is a value of its own and fails the
        // type check below, here and in boolean() and text().
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble())
            fail(where, u"\"%1\" must be a number"_s.arg(key));
        return v.toDouble();
    }

    bool boolean(const QJsonObject &o, const QString &where, const QString &key, bool fallback) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(where, u"\"%1\" must be true or false"_s.arg(key));
        return v.toBool();
    }

    // An empty string in the file is returned as it is; the fallback stands in for a missing key
    // alone.
    QString text(const QJsonObject &o, const QString &where, const QString &key, const QString &fallback = {}) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            fail(where, u"\"%1\" must be a text"_s.arg(key));
        return v.toString();
    }

    // Names match exactly, including case. A value that is not a string becomes an empty one in
    // toString(), matches no option and ends in the error. E can be any type with a fixed set of
    // names: page() uses bool for the orientation.
    template <typename E>
    E choice(const QJsonObject &o, const QString &where, const QString &key, E fallback,
             std::initializer_list<std::pair<const char16_t *, E>> options) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        const QString s = v.toString();
        for (const auto &[name, value] : options)
            if (s == QStringView(name))
                return value;
        fail(where, u"\"%1\" has the unknown value \"%2\""_s.arg(key, s));
    }

    // Missing and empty both give the fallback. Other texts follow QColor's own notation, where
    // eight hex digits put alpha first: "#80ff0000" is a half transparent red.
    QColor color(const QJsonObject &o, const QString &where, const QString &key, QColor fallback) const
    {
        const QString s = text(o, where, key);
        if (s.isEmpty())
            return fallback;
        if (s == u"transparent")
            return Qt::transparent;
        QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(where, u"\"%1\" is not a colour: \"%2\""_s.arg(key, s));
        return c;
    }

    // A missing "font" gives the FontStyle defaults, and a partial one changes just the keys it
    // names. Nothing is inherited from the band or report around the element.
    FontStyle font(const QJsonObject &o, const QString &where) const
    {
        FontStyle f;
        const QJsonValue v = o.value(u"font"_s);
        if (v.isUndefined())
            return f;
        if (!v.isObject())
            fail(where, u"\"font\" must be an object"_s);
        const QJsonObject fo = v.toObject();
        const QString at = where + u".font"_s;
        allowOnly(fo, at, {u"family", u"size", u"bold", u"italic", u"underline"});
        f.family = text(fo, at, u"family"_s, f.family);
        f.pointSize = number(fo, at, u"size"_s, f.pointSize);
        f.bold = boolean(fo, at, u"bold"_s, false);
        f.italic = boolean(fo, at, u"italic"_s, false);
        f.underline = boolean(fo, at, u"underline"_s, false);
        if (f.pointSize <= 0)
            fail(at, u"size must be positive"_s);
        return f;
    }

    // The key list is shared by the element types, so a key that belongs to another type is
    // accepted and stored: a label with a "function" passes. What a type cannot do without is
    // checked at the end, once its values are known.
    ElementDef element(const QJsonObject &o, const QString &where) const
    {
        allowOnly(o, where,
                  {u"type", u"name", u"left", u"top", u"width", u"height", u"length", u"visible", u"text",
                   u"font", u"color", u"align", u"autoSize", u"wordWrap", u"format", u"suppressRepeated",
                   u"blankWhenZero", u"pipeline", u"field", u"function", u"resetGroup", u"value",
                   u"orientation", u"weight", u"fullHeight", u"fill", u"outline", u"mode", u"report"});
        ElementDef e;
        e.type = choice<ElementType>(o, where, u"type"_s, ElementType::Label,
                                     {{u"label", ElementType::Label}, {u"field", ElementType::Field},
                                      {u"calc", ElementType::Calc}, {u"variable", ElementType::Variable},
                                      {u"system", ElementType::System}, {u"line", ElementType::Line},
                                      {u"shape", ElementType::Shape}, {u"image", ElementType::Image},
                                      {u"subReport", ElementType::SubReport}});
        // choice() has already answered Label for a missing type; this check makes that an error,
        // so Label is no silent default.
        if (!o.contains(u"type"_s))
            fail(where, u"\"type\" is missing"_s);
        e.name = text(o, where, u"name"_s);
        e.left = number(o, where, u"left"_s, 0);
        e.top = number(o, where, u"top"_s, 0);
        e.width = number(o, where, u"width"_s, 0);
        e.height = number(o, where, u"height"_s, 0);
        e.visible = boolean(o, where, u"visible"_s, true);
        e.text = text(o, where, u"text"_s);
        e.font = font(o, where);
        e.color = color(o, where, u"color"_s, Qt::black);
        e.align = choice<Align>(o, where, u"align"_s, Align::Left,
                                {{u"left", Align::Left}, {u"center", Align::Center}, {u"right", Align::Right}});
        e.autoSize = boolean(o, where, u"autoSize"_s, false);
        e.wordWrap = boolean(o, where, u"wordWrap"_s, false);
        e.format = text(o, where, u"format"_s);
        e.suppressRepeated = boolean(o, where, u"suppressRepeated"_s, false);
        e.blankWhenZero = boolean(o, where, u"blankWhenZero"_s, false);
        e.pipeline = text(o, where, u"pipeline"_s);
        e.field = text(o, where, u"field"_s);
        e.function = choice<CalcFunction>(o, where, u"function"_s, CalcFunction::Sum,
                                          {{u"sum", CalcFunction::Sum}, {u"count", CalcFunction::Count},
                                           {u"min", CalcFunction::Min}, {u"max", CalcFunction::Max},
                                           {u"average", CalcFunction::Average}});
        e.resetGroup = text(o, where, u"resetGroup"_s);
        // The JSON key is "value", not "system". The PageNumber fallback merely fills the member
        // for other element types, since a system element without the key fails below.
        e.system = choice<SystemValue>(o, where, u"value"_s, SystemValue::PageNumber,
                                       {{u"printDate", SystemValue::PrintDate},
                                        {u"printTime", SystemValue::PrintTime},
                                        {u"printDateTime", SystemValue::PrintDateTime},
                                        {u"pageNumber", SystemValue::PageNumber},
                                        {u"pageCount", SystemValue::PageCount},
                                        {u"pageOfPages", SystemValue::PageOfPages}});
        e.orientation = choice<LineOrientation>(o, where, u"orientation"_s, LineOrientation::Horizontal,
                                                {{u"horizontal", LineOrientation::Horizontal},
                                                 {u"vertical", LineOrientation::Vertical}});
        // "length" is the extent along the line and wins over the "width" or "height" read before:
        // a vertical line with height 10 and length 40 ends up 40 high. It has to come after the
        // orientation, which picks the member to write.
        if (o.contains(u"length"_s)) {
            const double length = number(o, where, u"length"_s, 0);
            (e.orientation == LineOrientation::Horizontal ? e.width : e.height) = length;
        }
        e.weight = number(o, where, u"weight"_s, 0.75);
        e.fullHeight = boolean(o, where, u"fullHeight"_s, false);
        e.fill = color(o, where, u"fill"_s, Qt::transparent);
        e.outline = boolean(o, where, u"outline"_s, true);
        e.imageMode = choice<ImageMode>(o, where, u"mode"_s, ImageMode::Stretch,
                                        {{u"stretch", ImageMode::Stretch}, {u"center", ImageMode::Center}});

        // A count needs no field to work on, so it is the one calc function that may leave it out.
        if ((e.type == ElementType::Field || e.type == ElementType::Calc) && e.field.isEmpty()
            && !(e.type == ElementType::Calc && e.function == CalcFunction::Count))
            fail(where, u"\"field\" is missing"_s);
        if (e.type == ElementType::System && !o.contains(u"value"_s))
            fail(where, u"\"value\" is missing"_s);
        // A sub-report is a full report definition and may hold sub-reports in turn. Passing true
        // bars page headers and footers at any depth below the top. Copies of the element share
        // the one child definition through the shared_ptr.
        if (e.type == ElementType::SubReport) {
            const QJsonValue child = o.value(u"report"_s);
            if (!child.isObject())
                fail(where, u"\"report\" must be an object"_s);
            e.child = std::make_shared<ReportDef>(report(child.toObject(), where + u".report"_s, true));
        }
        return e;
    }

    // The type comes from the caller because group headers and footers get theirs from their place
    // in the group, not from a key. An empty object gives a band of height 0 without elements,
    // which is what a group with no "header" or "footer" receives.
    BandDef band(const QJsonObject &o, const QString &where, BandType type) const
    {
        allowOnly(o, where, {u"type", u"name", u"height", u"visible", u"beforePrint", u"elements"});
        BandDef b;
        b.type = type;
        b.name = text(o, where, u"name"_s);
        b.height = number(o, where, u"height"_s, 0);
        b.visible = boolean(o, where, u"visible"_s, true);
        b.beforePrint = text(o, where, u"beforePrint"_s);
        const QJsonArray elements = o.value(u"elements"_s).toArray();
        for (int i = 0; i < elements.size(); ++i) {
            const QString at = u"%1.elements[%2]"_s.arg(where).arg(i);
            if (!elements[i].isObject())
                fail(at, u"must be an object"_s);
            b.elements.push_back(element(elements[i].toObject(), at));
        }
        return b;
    }

    // Reads bands, then groups, both kept in the order of the file, and last the links between
    // calcs and groups. child is true for a report reached through an element.
    ReportDef report(const QJsonObject &o, const QString &where, bool child) const
    {
        allowOnly(o, where, {u"name", u"pipeline", u"bands", u"groups"});
        ReportDef r;
        r.name = text(o, where, u"name"_s);
        r.pipeline = text(o, where, u"pipeline"_s);
        const QJsonArray bands = o.value(u"bands"_s).toArray();
        for (int i = 0; i < bands.size(); ++i) {
            const QString at = u"%1.bands[%2]"_s.arg(where).arg(i);
            const QJsonObject bo = bands[i].toObject();
            // An entry that is not an object turns into an empty one in toObject() and so fails
            // here as well.
            if (!bo.contains(u"type"_s))
                fail(at, u"\"type\" is missing"_s);
            const BandType type = choice<BandType>(bo, at, u"type"_s, BandType::Detail,
                                                   {{u"title", BandType::Title},
                                                    {u"pageHeader", BandType::PageHeader},
                                                    {u"detail", BandType::Detail},
                                                    {u"pageFooter", BandType::PageFooter},
                                                    {u"summary", BandType::Summary}});
            if (child && (type == BandType::PageHeader || type == BandType::PageFooter))
                fail(at, u"a sub-report has no page header or footer"_s);
            // Has to run before the push_back below, or the band would find itself. It keeps at
            // most one band per type, so ReportDef::band() has a single possible answer.
            if (r.band(type))
                fail(at, u"a second band of the same type"_s);
            r.bands.push_back(band(bo, at, type));
        }
        const QJsonArray groups = o.value(u"groups"_s).toArray();
        for (int i = 0; i < groups.size(); ++i) {
            const QString at = u"%1.groups[%2]"_s.arg(where).arg(i);
            const QJsonObject go = groups[i].toObject();
            allowOnly(go, at, {u"name", u"breakOn", u"keepTogether", u"preventOrphans", u"header", u"footer"});
            GroupDef g;
            g.name = text(go, at, u"name"_s);
            g.breakOn = text(go, at, u"breakOn"_s);
            // The name may stay empty, but a group without "breakOn" is refused.
            if (g.breakOn.isEmpty())
                fail(at, u"\"breakOn\" is missing"_s);
            g.keepTogether = boolean(go, at, u"keepTogether"_s, false);
            g.preventOrphans = boolean(go, at, u"preventOrphans"_s, false);
            g.header = band(go.value(u"header"_s).toObject(), at + u".header"_s, BandType::GroupHeader);
            g.footer = band(go.value(u"footer"_s).toObject(), at + u".footer"_s, BandType::GroupFooter);
            r.groups.push_back(std::move(g));
        }
        // Waits until the groups are read, because a band's calc may name any of them and group
        // headers and footers hold calcs too. A sub-report has been through its own report() call,
        // so its calcs can name its own groups but not those of the report around it.
        for (const ElementDef *e : calcs(r))
            if (!e->resetGroup.isEmpty() && !hasGroup(r, e->resetGroup))
                fail(where, u"calc \"%1\" resets on the unknown group \"%2\""_s.arg(e->name, e->resetGroup));
        return r;
    }

    static bool hasGroup(const ReportDef &r, const QString &name)
    {
        for (const GroupDef &g : r.groups)
            if (g.name == name)
                return true;
        return false;
    }

    // Collects calcs from bands, group headers and group footers without descending into
    // sub-reports. The pointers lead into r and hold only while its bands and groups stay
    // unchanged.
    static std::vector<const ElementDef *> calcs(const ReportDef &r)
    {
        std::vector<const ElementDef *> out;
        auto scan = [&](const BandDef &b) {
            for (const ElementDef &e : b.elements)
                if (e.type == ElementType::Calc)
                    out.push_back(&e);
        };
        for (const BandDef &b : r.bands)
            scan(b);
        for (const GroupDef &g : r.groups) {
            scan(g.header);
            scan(g.footer);
        }
        return out;
    }

    // The size is settled in three steps: the named paper, the turn to landscape, then "width" and
    // "height", each replacing its side. A4 in landscape with width 200 goes from 210 x 297 to 297
    // x 210 and ends as 200 x 210 mm.
    PageSetup page(const QJsonObject &o, const QString &where) const
    {
        allowOnly(o, where, {u"paper", u"orientation", u"width", u"height", u"margins"});
        PageSetup p;
        p.paper = text(o, where, u"paper"_s, u"A4"_s);
        p.landscape = choice<bool>(o, where, u"orientation"_s, false,
                                   {{u"portrait", false}, {u"landscape", true}});
        static const std::pair<const char16_t *, QPageSize::PageSizeId> papers[] = {
            {u"A3", QPageSize::A3}, {u"A4", QPageSize::A4}, {u"A5", QPageSize::A5},
            {u"Letter", QPageSize::Letter}, {u"Legal", QPageSize::Legal}};
        // A default QSizeF is invalid, which serves below as the sign that no paper name matched.
        QSizeF size;
        for (const auto &[name, id] : papers)
            if (p.paper == QStringView(name))
                size = QPageSize::size(id, QPageSize::Millimeter);
        // An unlisted paper name is fine when both sides are given; one side alone is not enough.
        if (!size.isValid() && !(o.contains(u"width"_s) && o.contains(u"height"_s)))
            fail(where, u"unknown paper \"%1\""_s.arg(p.paper));
        // Turns the named size alone. Explicit sides are applied afterwards and taken as written,
        // whatever the orientation.
        if (p.landscape && size.isValid())
            size.transpose();
        size.setWidth(number(o, where, u"width"_s, size.width()));
        size.setHeight(number(o, where, u"height"_s, size.height()));
        p.size = size;
        const QJsonObject m = o.value(u"margins"_s).toObject();
        allowOnly(m, where + u".margins"_s, {u"left", u"top", u"right", u"bottom"});
        p.marginLeft = number(m, where, u"left"_s, 6.35);
        p.marginTop = number(m, where, u"top"_s, 6.35);
        p.marginRight = number(m, where, u"right"_s, 6.35);
        p.marginBottom = number(m, where, u"bottom"_s, 6.35);
        // Exactly zero is refused too: A5 portrait is 210 mm high, so margins of 100 at the top
        // and 110 at the bottom fail.
        if (p.printableWidth() <= 0 || p.size.height() - p.marginTop - p.marginBottom <= 0)
            fail(where, u"margins leave no room on the paper"_s);
        return p;
    }

private:
    QString m_origin;
};

} // namespace

// The origin is used in error messages alone. Nothing partial comes back: the first problem found
// throws.
Layout parseLayout(const QByteArray &json, const QString &origin)
{
    const Reader reader(origin.isEmpty() ? QStringLiteral("(text)") : origin);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        reader.fail(u"offset %1"_s.arg(error.offset), error.errorString());
    if (!doc.isObject())
        reader.fail(u"top"_s, u"must be an object"_s);
    const QJsonObject o = doc.object();
    reader.allowOnly(o, u"top"_s,
                     {u"documentName", u"allowPrintToFile", u"defaultFileName", u"pageOfPages", u"page", u"report"});
    Layout layout;
    // Passing the member as its own fallback keeps the default that Layout sets; "pageOfPages"
    // below does the same.
    layout.documentName = reader.text(o, u"top"_s, u"documentName"_s, layout.documentName);
    layout.allowPrintToFile = reader.boolean(o, u"top"_s, u"allowPrintToFile"_s, false);
    layout.defaultFileName = reader.text(o, u"top"_s, u"defaultFileName"_s);
    layout.pageOfPagesFormat = reader.text(o, u"top"_s, u"pageOfPages"_s, layout.pageOfPagesFormat);
    // "page" is optional, as an empty object yields A4 portrait with default margins. "report" is
    // required.
    layout.page = reader.page(o.value(u"page"_s).toObject(), u"page"_s);
    if (!o.value(u"report"_s).isObject())
        reader.fail(u"top"_s, u"\"report\" is missing"_s);
    layout.report = reader.report(o.value(u"report"_s).toObject(), u"report"_s, false);
    return layout;
}

// The path doubles as the origin, so errors inside the file name it too.
Layout loadLayout(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Layout %1: cannot be read: %2"_s.arg(path, file.errorString()));
    return parseLayout(file.readAll(), path);
}

// Returns a pointer into bands, or null when the type is absent. Adding a band can invalidate it.
const BandDef *ReportDef::band(BandType type) const
{
    for (const BandDef &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

} // namespace report
