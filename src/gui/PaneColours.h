// Colours of the script pane under any palette: each Transact-SQL colour
// keeps its hue and its contrast with the paper, on light and dark paper
// alike.
#pragma once

#include <QColor>

namespace quillet {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on
// white), by their relative luminance as the web's accessibility rules
// define it.
double ContrastRatio(const QColor& a, const QColor& b);

// A colour of hue and saturation of colour whose contrast with paper is as
// near to ratio as lightness allows: darker than paper on light paper,
// lighter on dark paper, but never so near black or white that the hue is
// lost (HSL lightness between 0.1 and 0.9).
QColor WithContrast(const QColor& colour, const QColor& paper, double ratio);

// The most contrast a colour is given on paper other than the white it was
// designed on: the accessibility rules' enhanced level. Dark ink on white
// reaches 12:1 in a clear blue; light ink on dark grey only in white.
inline constexpr double kMostContrast = 7.0;

}  // namespace quillet
