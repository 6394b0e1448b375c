#include "report/element.h"
#include <QBuffer>
#include <QImageReader>

namespace report {

Element::Element(const ElementDef *def) : m_def(def)
{
    m_visible = def->visible;
    m_text = def->text;
}

void Element::setText(const QString &text)
{
    m_text = text;
    m_value = QVariant();
    m_hasValue = false;
}

void Element::setValue(const QVariant &value)
{
    m_value = value;
    m_hasValue = true;
}

void Element::setPicture(const QImage &picture)
{
    // Handlers load the same logo for every page; keeping the image already
    // held lets the PDF store it once instead of once per page.
    if (picture.isNull() || picture != m_picture)
        m_picture = picture;
}

bool Element::loadPicture(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer);
    setPicture(reader.read());   // null when unreadable: prints nothing
    return !m_picture.isNull();
}

void Element::reset()
{
    m_sum = 0;
    m_count = 0;
    if (m_def->type == ElementType::Calc)
        m_value = QVariant();
    m_lastPrinted = QVariant();
    m_printedOnce = false;
}

} // namespace report
