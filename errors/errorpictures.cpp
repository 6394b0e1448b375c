/*
 * Draws the two pictures of the error window in code, so no image files are needed. Each call
 * paints a new pixmap of fixed size and returns it.
 */
#include "errors/errorpictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace errors {

namespace {
const QColor kFrameBlue(0x1f, 0x4e, 0x9c);
const QColor kDiscBlue(0x0b, 0x2a, 0x6b);
constexpr int kFrameWidth = 479;   // px
constexpr int kFrameHeight = 209;  // px
constexpr int kBandWidth = 140;    // px, left band up to just before the icon
constexpr int kBorder = 3;         // px
} // namespace

QPixmap ErrorPictures::frame()
{
    QPixmap picture(kFrameWidth, kFrameHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.fillRect(0, 0, kFrameWidth, kBorder, kFrameBlue);
    painter.fillRect(0, kFrameHeight - kBorder, kFrameWidth, kBorder, kFrameBlue);
    painter.fillRect(kFrameWidth - kBorder, 0, kBorder, kFrameHeight, kFrameBlue);
    // The band covers the full height and the left edge, so no separate left border is drawn. It
    // is painted before the text, which is centred on it in white.
    painter.fillRect(0, 0, kBandWidth, kFrameHeight, kFrameBlue);

    QFont font(QStringLiteral("Arial"));
    // A size in pixels keeps the word in proportion to the band whatever the screen's resolution.
    font.setPixelSize(34);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, kBandWidth, kFrameHeight), Qt::AlignCenter, QStringLiteral("Norda"));
    return picture;
}

QPixmap ErrorPictures::exclamation()
{
    QPixmap picture(48, 49);
    // A new pixmap has undefined content, and the corners outside the disc must show what lies
    // behind.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDiscBlue);
    // The disc spans 1 to 47 across and 1.5 to 47.5 down, which leaves room for its smoothed edge
    // within 48 by 49.
    painter.drawEllipse(QRectF(1, 1.5, 46, 46));

    painter.setBrush(Qt::white);
    QPainterPath bar;
    // The bar narrows from 7 px at the top to 4 px at the bottom. Bar, dot and disc share the
    // centre line x = 24, so moving one means moving the others.
    bar.moveTo(20.5, 10);
    bar.lineTo(27.5, 10);
    bar.lineTo(26, 32);
    bar.lineTo(22, 32);
    bar.closeSubpath();
    painter.drawPath(bar);
    painter.drawEllipse(QRectF(20.5, 35, 7, 7));
    return picture;
}

} // namespace errors
