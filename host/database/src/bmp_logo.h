#pragma once
#include <QByteArray>

namespace hostdb {

// A company logo as a Windows bitmap (24-bit BMP, bottom-up rows), drawn from
// a formula so the bytes are the same on every run.
QByteArray makeBmpLogo(int width, int height);

} // namespace hostdb
