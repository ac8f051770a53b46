// Verified by rendering pictures with rsvg-convert and looking at them, by
// building a package's LaTeX statement with the PDF (pdflatex through
// BAPCtools), and by the tests: the SVG the same bytes as before the PDF
// writer shared its drawing, well-formed XML (xmllint), one hexagon per
// cell, only elements and attributes that common SVG sanitizers keep
// (DOMjudge's among them); the PDF's cross-references and drawing steps.
#include "hexpaths/cases/svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

struct Rgb {
  int r, g, b;
};

std::string hex(Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

// A ramp from pale yellow (few paths) through green to dark blue (most).
Rgb shade(double t) {
  static constexpr double stops[][3] = {{255, 247, 188}, {120, 198, 121}, {35, 132, 67}, {8, 48, 107}};
  t = std::clamp(t, 0.0, 1.0) * 3;
  const int i = std::min(2, static_cast<int>(t));
  const double f = t - i;
  const auto channel = [&](int c) {
    return static_cast<int>(std::lround(stops[i][c] + f * (stops[i + 1][c] - stops[i][c])));
  };
  return {channel(0), channel(1), channel(2)};
}

struct Layout {
  double radius;  // centre to corner of a flat-topped hexagon
  double half_height() const { return radius * std::sqrt(3.0) / 2; }
  double centre_x(std::int64_t y) const { return kMargin + radius + static_cast<double>(y - 1) * 1.5 * radius; }
  double centre_y(std::int64_t x, std::int64_t y) const {
    return kMargin + half_height() * (static_cast<double>(2 * x - 1) + (y % 2 == 0 ? 1 : 0));
  }
};

// The picture as drawing steps, in painting order, y growing downwards;
// the SVG and PDF writers below turn the same steps into their own syntax.
struct Hexagon {
  double cx, cy, radius;
  const char* role;         // "cell", "start" or "end"
  std::optional<Rgb> fill;  // none: outline only
  Rgb stroke;
  double stroke_width;
  bool exact_width;  // the width as a short number (0.5, 1) rather than with two decimals

  // The six corners, from the left one clockwise.
  std::array<std::pair<double, double>, 6> corners() const {
    const double r = radius, h = radius * std::sqrt(3.0) / 2;
    return {{{cx - r, cy},
             {cx - r / 2, cy - h},
             {cx + r / 2, cy - h},
             {cx + r, cy},
             {cx + r / 2, cy + h},
             {cx - r / 2, cy + h}}};
  }
};
struct Label {
  double x, y;  // the baseline's start, or its middle when centred
  double size;
  bool centred;             // the labels in the cells; the caption is not
  std::optional<Rgb> fill;  // none: the default, black
  std::string text;         // UTF-8; only digits when centred
};
struct Scene {
  double width, height;
  std::vector<std::variant<Hexagon, Label>> steps;
};

Scene draw(const Case& k) {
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
  Scene scene{std::ceil(width), std::ceil(grid_bottom + kCaptionHeight), {}};
  scene.steps.reserve(static_cast<std::size_t>(2 * k.n * k.m + 3));

  const double grid_line = layout.radius < 10 ? 0.5 : 1;
  for (std::int64_t y = 1; y <= k.m; ++y)
    for (std::int64_t x = 1; x <= k.n; ++x) {
      const double magnitude = magnitudes[index(x, y)];
      const Rgb fill = magnitude > 0 ? shade(largest > 0 ? std::log(magnitude) / largest : 0) : kWhite;
      scene.steps.push_back(Hexagon{layout.centre_x(y), layout.centre_y(x, y), layout.radius, "cell", fill,
                                    Rgb{0x9e, 0x9e, 0x9e}, grid_line, true});
    }

  if (k.n <= kLabelledSide && k.m <= kLabelledSide) {
    for (std::int64_t y = 1; y <= k.m; ++y)
      for (std::int64_t x = 1; x <= k.n; ++x) {
        if (magnitudes[index(x, y)] == 0) continue;
        std::string label = std::to_string(counts[index(x, y)]);
        const double size =
            std::min(0.5 * layout.radius, 1.6 * layout.radius / (0.6 * static_cast<double>(label.size())));
        const bool dark = std::log(magnitudes[index(x, y)]) > 0.55 * largest;
        // The baseline sits 0.35 em below the centre, which centres digits
        // (about 0.7 em tall) on it; no dominant-baseline, which
        // sanitizers of uploaded pictures drop.
        scene.steps.push_back(Label{layout.centre_x(y), layout.centre_y(x, y) + 0.35 * size, size, true,
                                    dark ? kWhite : kBlack, std::move(label)});
      }
  }

  const double stroke = std::max(3.0, layout.radius / 6);
  scene.steps.push_back(Hexagon{layout.centre_x(k.d), layout.centre_y(k.c, k.d), layout.radius, "end", std::nullopt,
                                Rgb{0xd7, 0x30, 0x1f}, stroke * 1.6, false});
  scene.steps.push_back(Hexagon{layout.centre_x(k.b), layout.centre_y(k.a, k.b), layout.radius, "start", std::nullopt,
                                Rgb{0x1a, 0x98, 0x50}, stroke, false});
  scene.steps.push_back(Label{kMargin, grid_bottom + kCaptionHeight / 2 + 5, 14, false, std::nullopt, caption});
  return scene;
}

void append_svg(std::string& out, const Hexagon& hexagon) {
  out += "<polygon points=\"";
  const char* separator = "";
  for (const auto& [x, y] : hexagon.corners()) {
    append(out, "{}{:.2f},{:.2f}", separator, x, y);
    separator = " ";
  }
  append(out, "\" class=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"", hexagon.role,
         hexagon.fill ? hex(*hexagon.fill) : std::string("none"), hex(hexagon.stroke));
  if (hexagon.exact_width)
    append(out, "{}\"/>\n", hexagon.stroke_width);
  else
    append(out, "{:.2f}\"/>\n", hexagon.stroke_width);
}

void append_svg(std::string& out, const Label& label) {
  if (label.centred)
    append(out, "<text x=\"{:.2f}\" y=\"{:.2f}\" font-size=\"{:.2f}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n",
           label.x, label.y, label.size, hex(label.fill.value_or(kBlack)), label.text);
  else
    append(out, "<text x=\"{:.2f}\" y=\"{:.2f}\" font-size=\"{}\">{}</text>\n", label.x, label.y, label.size,
           label.text);
}

// `text` as a PDF string in the WinAnsi encoding of the standard fonts:
// ( ) \ escaped, the UTF-8 multiplication sign as its code 0xD7.
std::string pdf_string(std::string_view text) {
  std::string out = "(";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\xC3\x97") {
      out += "\\327";
      ++i;
      continue;
    }
    assert(static_cast<unsigned char>(text[i]) < 0x80);
    if (text[i] == '(' || text[i] == ')' || text[i] == '\\') out += '\\';
    out += text[i];
  }
  return out + ")";
}

std::string pdf_colour(Rgb c, const char* op) {
  return fmt::format("{:.3f} {:.3f} {:.3f} {}\n", c.r / 255.0, c.g / 255.0, c.b / 255.0, op);
}

}  // namespace

std::string render_svg(const Case& k) {
  assert(is_inside(k) && k.n <= kMaxDrawnSide && k.m <= kMaxDrawnSide);
  const Scene scene = draw(k);
  std::string out;
  out.reserve(scene.steps.size() * 120 + 1024);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  append(out,
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" viewBox=\"0 0 {:.0f} {:.0f}\" "
         "font-family=\"sans-serif\">\n",
         scene.width, scene.height, scene.width, scene.height);
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (const auto& step : scene.steps) std::visit([&](const auto& item) { append_svg(out, item); }, step);
  out += "</svg>\n";
  return out;
}

std::string render_pdf(const Case& k) {
  assert(is_inside(k) && k.n <= kMaxDrawnSide && k.m <= kMaxDrawnSide);
  const Scene scene = draw(k);
  // PDF's y grows upwards from the bottom edge; one unit is a point.
  const auto up = [&](double y) { return scene.height - y; };
  std::string content = pdf_colour(kWhite, "rg") + fmt::format("0 0 {:.0f} {:.0f} re f\n", scene.width, scene.height);
  for (const auto& step : scene.steps) {
    if (const auto* hexagon = std::get_if<Hexagon>(&step)) {
      if (hexagon->fill) content += pdf_colour(*hexagon->fill, "rg");
      content += pdf_colour(hexagon->stroke, "RG") + fmt::format("{:.2f} w 1 j\n", hexagon->stroke_width);
      const char* op = "m";
      for (const auto& [x, y] : hexagon->corners()) {
        append(content, "{:.2f} {:.2f} {}\n", x, up(y), op);
        op = "l";
      }
      content += hexagon->fill ? "b\n" : "s\n";
    } else {
      const auto& label = std::get<Label>(step);
      // Helvetica's digits are all 0.556 em wide, so a centred label of
      // digits starts half its width left of the centre.
      const double x =
          label.centred ? label.x - 0.556 * label.size * static_cast<double>(label.text.size()) / 2 : label.x;
      content += pdf_colour(label.fill.value_or(kBlack), "rg");
      append(content, "BT /F1 {:.2f} Tf {:.2f} {:.2f} Td {} Tj ET\n", label.size, x, up(label.y),
             pdf_string(label.text));
    }
  }

  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {:.0f} {:.0f}] /Resources << /Font << /F1 5 0 R >> "
                  ">> /Contents 4 0 R >>",
                  scene.width, scene.height),
      fmt::format("<< /Length {} >>\nstream\n{}endstream", content.size(), content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
  };
  // The header's second line holds bytes above 127, marking the file as
  // binary for programs that guess.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    offsets.push_back(out.size());
    append(out, "{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = out.size();
  append(out, "xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1);
  for (const std::size_t offset : offsets) append(out, "{:010} 00000 n \n", offset);
  append(out, "trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", offsets.size() + 1, xref);
  return out;
}

}  // namespace hexpaths
