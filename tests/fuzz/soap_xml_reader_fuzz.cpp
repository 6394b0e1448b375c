// The XML record reader on any input, with an oracle: a document either ends
// in soap::XmlError or reads as a record that, written and read again, is
// equal to itself.
//
// Input: one byte choosing the class (0: the class registered for the root
// element; n: the n-th registered class), then the XML document.
#include "registration.h"

#include <soap/typeregistry.h>
#include <soap/xmlreader.h>
#include <soap/xmlwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const std::vector<const soap::TypeInfo *> &classes()
{
    static const std::vector<const soap::TypeInfo *> list = [] {
        services::registerModules();
        std::vector<const soap::TypeInfo *> result;
        for (const soap::TypeRecord &record : soap::RemTypeRegistry().records())
            if (record.isClass)
                result.push_back(record.type);
        return result;
    }();
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto &types = classes();
    const QByteArray xml(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::unique_ptr<soap::Remotable> record;
    try {
        record = data[0] == 0 ? soap::XmlReader::fromXml(xml)
                              : soap::XmlReader::fromXml(xml, *types[(data[0] - 1) % types.size()]);
    } catch (const soap::XmlError &) {
        return 0;
    }
    const QByteArray written = soap::XmlWriter::toXml(*record);
    try {
        const auto again = soap::XmlReader::fromXml(written, record->typeInfo());
        if (!again->equals(*record)) {
            std::fprintf(stderr, "read back differs:\n%s\n", written.constData());
            std::abort();
        }
    } catch (const soap::XmlError &e) {
        std::fprintf(stderr, "our own output does not read back: %s\n%s\n", e.what(), written.constData());
        std::abort();
    }
    return 0;
}
