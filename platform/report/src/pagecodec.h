#pragma once
#include "report/page.h"
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace report {

// Turns a page's display list into a compact byte string and back, without
// loss. Fonts, colours and pictures repeat on every page: the codec keeps one
// table of each and a page refers to their entries by index, so a logo
// printed on every page is held once. Encoded pages are only readable by the
// codec that wrote them.
class PageCodec {
public:
    QByteArray encode(const Page &page);
    // Throws report::Error when the bytes are not a page of this codec.
    Page decode(QByteArrayView bytes) const;
    void clear();

private:
    quint32 fontIndex(const FontStyle &font);
    quint32 colorIndex(const QColor &color);
    quint32 imageIndex(const QImage &image);

    std::vector<FontStyle> m_fonts;
    std::vector<QColor> m_colors;
    std::vector<QImage> m_images;
    quint32 m_lastFont = 0;       // the last entry found: runs of one style are the rule
    quint32 m_lastColor = 0;
};

} // namespace report
