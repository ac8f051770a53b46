// The picture of a case: the grid's hexagons in the column-offset layout,
// shaded by the number of paths reaching each cell, drawn once and written
// as an SVG document or as a one-page PDF file (for LaTeX statements, which
// include it with graphicx alone).
#pragma once

#include <cstdint>
#include <string>

#include "hexpaths/case.hpp"

namespace hexpaths {

// The picture has one hexagon per cell: grids up to this side are drawn.
inline constexpr std::int64_t kMaxDrawnSide = 100;

// An SVG drawing of case k: one hexagon (a <polygon class="cell">) per cell,
// even columns half a cell lower, so each cell touches exactly the cells its
// moves reach; cells shaded by the magnitude of their path count from the
// start (cells no path reaches left white); start outlined in green, end in
// red; the counts modulo the prime written in the cells of small grids; a
// caption with the size, both cells and the answer.
// Constraints: is_inside(k); k.n, k.m <= kMaxDrawnSide.
// Complexity: O(n × m) time and output.
std::string render_svg(const Case& k);

// The same picture as render_svg, step for step, as a PDF 1.4 file of one
// page, its size in points the SVG's in pixels; the text in the standard
// font Helvetica (not embedded, as every PDF reader has it).
// Constraints: as render_svg. Complexity: O(n × m) time and output.
std::string render_pdf(const Case& k);

}  // namespace hexpaths
