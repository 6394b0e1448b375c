/*
 * Builds a bitmap file in memory: a 14-byte file header, a 40-byte info header, then the pixel
 * rows, with the header numbers written low byte first on any machine.
 */
#include "bmp_logo.h"

#include <QtEndian>

namespace hostdb {

namespace {

void putLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putLe16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray makeBmpLogo(int width, int height)
{
    // BMP rows end on a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const quint32 pixelBytes = quint32(rowBytes * height);
    QByteArray out;
    out.reserve(int(54 + pixelBytes));
    out.append("BM", 2);
    putLe32(out, 54 + pixelBytes);
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);          // BITMAPINFOHEADER
    putLe32(out, quint32(width));
    putLe32(out, quint32(height));
    putLe16(out, 1);
    putLe16(out, 24);
    putLe32(out, 0);           // no compression
    putLe32(out, pixelBytes);
    putLe32(out, 2835);        // 72 dpi
    putLe32(out, 2835);
    putLe32(out, 0);
    putLe32(out, 0);
    // A dark red band with a white disc on the left, a grey rule under it.
    const int cx = height / 2, cy = height / 2, r = height / 3;
    for (int y = 0; y < height; ++y) {           // bottom-up
        // The file's first row is the picture's lowest, so y = 0 draws the bottom line.
        const int top = height - 1 - y;
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            int red = 255, green = 255, blue = 255;
            // With height 100 the band covers rows 0 to 74, the rule rows 75 to 77, and the rest
            // stays white.
            if (top < height * 3 / 4) {
                red = 140 + (x * 60) / width;
                green = 20;
                blue = 30;
                const int dx = x - cx, dy = top - cy;
                if (dx * dx + dy * dy <= r * r)
                    red = green = blue = 255;
            } else if (top < height * 3 / 4 + 3) {
                red = green = blue = 128;
            }
            // BMP stores a pixel as blue, green, red.
            row[x * 3] = char(blue);
            row[x * 3 + 1] = char(green);
            row[x * 3 + 2] = char(red);
        }
        out.append(row);
    }
    return out;
}

} // namespace hostdb
