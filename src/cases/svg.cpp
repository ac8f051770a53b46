// Verified by rendering pictures with rsvg-convert and looking at them, and
// by the tests: well-formed XML (xmllint), one hexagon per cell, only
// elements and attributes that common SVG sanitizers keep (DOMjudge's among
// them).
#include "hexpaths/cases/svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hexpaths/count/count.hpp"

namespace hexpaths {
namespace {

// Grids up to this side get their counts written in the cells.
constexpr std::int64_t kLabelledSide = 16;
constexpr double kMargin = 12;
constexpr double kCaptionHeight = 40;

template <typename... Args>
void append(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
}

// A ramp from pale yellow (few paths) through green to dark blue (most).
std::string shade(double t) {
  static constexpr double stops[][3] = {{255, 247, 188}, {120, 198, 121}, {35, 132, 67}, {8, 48, 107}};
  t = std::clamp(t, 0.0, 1.0) * 3;
  const int i = std::min(2, static_cast<int>(t));
  const double f = t - i;
  const auto channel = [&](int c) { return std::lround(stops[i][c] + f * (stops[i + 1][c] - stops[i][c])); };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(0), channel(1), channel(2));
}

struct Layout {
  double radius;  // centre to corner of a flat-topped hexagon
  double half_height() const { return radius * std::sqrt(3.0) / 2; }
  double centre_x(std::int64_t y) const { return kMargin + radius + static_cast<double>(y - 1) * 1.5 * radius; }
  double centre_y(std::int64_t x, std::int64_t y) const {
    return kMargin + half_height() * (static_cast<double>(2 * x - 1) + (y % 2 == 0 ? 1 : 0));
  }
};

void append_hexagon(std::string& out, const Layout& layout, std::int64_t x, std::int64_t y,
                    std::string_view attributes) {
  const double cx = layout.centre_x(y), cy = layout.centre_y(x, y), r = layout.radius, h = layout.half_height();
  append(out,
         "<polygon points=\"{:.2f},{:.2f} {:.2f},{:.2f} {:.2f},{:.2f} {:.2f},{:.2f} {:.2f},{:.2f} {:.2f},{:.2f}\" "
         "{}/>\n",
         cx - r, cy, cx - r / 2, cy - h, cx + r / 2, cy - h, cx + r, cy, cx + r / 2, cy + h, cx - r / 2, cy + h,
         attributes);
}

}  // namespace

std::string render_svg(const Case& k) {
  assert(is_inside(k) && k.n <= kMaxDrawnSide && k.m <= kMaxDrawnSide);
  const std::vector<std::uint32_t> counts = count_all(k.n, k.m, k.a, k.b);
  const std::vector<double> magnitudes = count_all_approximately(k.n, k.m, k.a, k.b);
  const double largest = std::log(*std::max_element(magnitudes.begin(), magnitudes.end()));
  const auto index = [&](std::int64_t x, std::int64_t y) { return static_cast<std::size_t>((x - 1) * k.m + y - 1); };

  // Both sides fit the box that a 100 × 100 grid fills, about 900 × 1040.
  const double fit_width = 900.0 / (1.5 * static_cast<double>(k.m) + 0.5);
  const double fit_height = 1040.0 / (std::sqrt(3.0) * (static_cast<double>(k.n) + 0.5));
  const Layout layout{std::clamp(std::min(fit_width, fit_height), 5.0, 40.0)};
  const std::string caption =
      fmt::format("{} \xC3\x97 {} grid, start ({}, {}) in green, end ({}, {}) in red, answer {}", k.n, k.m, k.a, k.b,
                  k.c, k.d, counts[index(k.c, k.d)]);
  const double caption_width = 7.6 * static_cast<double>(caption.size());  // 14 px sans-serif
  const double width = 2 * kMargin + std::max(layout.radius * (1.5 * static_cast<double>(k.m) + 0.5), caption_width);
  const double grid_bottom = kMargin + layout.half_height() * static_cast<double>(2 * k.n + 1);
  const double height = grid_bottom + kCaptionHeight;

  std::string out;
  out.reserve(static_cast<std::size_t>(k.n * k.m) * 120 + 1024);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  append(out,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" viewBox=\"0 0 {:.0f} {:.0f}\" "
         "font-family=\"sans-serif\">\n",
         std::ceil(width), std::ceil(height), std::ceil(width), std::ceil(height));
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  const std::string grid_line = layout.radius < 10 ? "0.5" : "1";
  for (std::int64_t y = 1; y <= k.m; ++y)
    for (std::int64_t x = 1; x <= k.n; ++x) {
      const double magnitude = magnitudes[index(x, y)];
      const std::string fill =
          magnitude > 0 ? shade(largest > 0 ? std::log(magnitude) / largest : 0) : std::string("#ffffff");
      append_hexagon(out, layout, x, y,
                     fmt::format("class=\"cell\" fill=\"{}\" stroke=\"#9e9e9e\" stroke-width=\"{}\"", fill, grid_line));
    }

  if (k.n <= kLabelledSide && k.m <= kLabelledSide) {
    for (std::int64_t y = 1; y <= k.m; ++y)
      for (std::int64_t x = 1; x <= k.n; ++x) {
        if (magnitudes[index(x, y)] == 0) continue;
        const std::string label = std::to_string(counts[index(x, y)]);
        const double size =
            std::min(0.5 * layout.radius, 1.6 * layout.radius / (0.6 * static_cast<double>(label.size())));
        const bool dark = std::log(magnitudes[index(x, y)]) > 0.55 * largest;
        // The baseline sits 0.35 em below the centre, which centres digits
        // (about 0.7 em tall) on it; no dominant-baseline, which
        // sanitizers of uploaded pictures drop.
        append(out,
               "<text x=\"{:.2f}\" y=\"{:.2f}\" font-size=\"{:.2f}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n",
               layout.centre_x(y), layout.centre_y(x, y) + 0.35 * size, size, dark ? "#ffffff" : "#000000", label);
      }
  }

  const double stroke = std::max(3.0, layout.radius / 6);
  append_hexagon(out, layout, k.c, k.d,
                 fmt::format("class=\"end\" fill=\"none\" stroke=\"#d7301f\" stroke-width=\"{:.2f}\"", stroke * 1.6));
  append_hexagon(out, layout, k.a, k.b,
                 fmt::format("class=\"start\" fill=\"none\" stroke=\"#1a9850\" stroke-width=\"{:.2f}\"", stroke));

  append(out, "<text x=\"{:.2f}\" y=\"{:.2f}\" font-size=\"14\">{}</text>\n", kMargin,
         grid_bottom + kCaptionHeight / 2 + 5, caption);
  out += "</svg>\n";
  return out;
}

}  // namespace hexpaths
