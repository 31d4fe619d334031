#include "gui/PaneColours.h"

#include <algorithm>
#include <cmath>

namespace quillet {
namespace {

double Luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WithContrast(const QColor& colour, const QColor& paper, double ratio) {
  const QColor hsl = colour.toHsl();
  const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
  const bool darkPaper = Luminance(paper) < 0.18;  // the luminance of mid grey
  // Contrast grows steadily with the distance in lightness from the paper's
  // side: halve the range until the ratio is met.
  float paperSide = darkPaper ? 0.0f : 1.0f, farSide = darkPaper ? 0.9f : 0.1f;
  const auto at = [&](float lightness) { return QColor::fromHslF(hue, saturation, lightness); };
  if (ContrastRatio(at(farSide), paper) <= ratio) return at(farSide);
  for (int step = 0; step < 24; ++step) {
    const float middle = (paperSide + farSide) / 2;
    (ContrastRatio(at(middle), paper) < ratio ? paperSide : farSide) = middle;
  }
  return at(farSide).toRgb();
}

}  // namespace quillet
