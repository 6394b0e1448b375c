#pragma once
#include <QPixmap>

namespace errors {

// The error dialog's two pictures, painted at run time instead of being
// stored as bitmaps.
class ErrorPictures {
public:
    // 479 x 209: blue frame, wide blue band on the left carrying "Norda" in
    // white italics, white area on the right where the message stands.
    static QPixmap frame();
    // 48 x 49: white exclamation mark in a dark blue disc, transparent corners.
    static QPixmap exclamation();
};

} // namespace errors
