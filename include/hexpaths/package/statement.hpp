// The problem statement of the task, kept once as structured text and
// rendered on demand as the package's LaTeX statement and as a
// self-contained HTML page, so that the two forms say the same sentences.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hexpaths {

// A sample shown in the HTML statement: its input and answer files' bytes
// and its picture (an SVG document, as render_svg writes it).
struct StatementSample {
  std::string input, answer, svg;
};

// True when `name` can title the problem: non-empty, no control character
// (bytes 0x00–0x1f and 0x7f). Complexity: O(size).
bool is_valid_problem_name(std::string_view name);

// `text` with the characters LaTeX treats as markup (\ { } # $ % & _ ~ ^)
// and those its default text font lacks (< > |) written as commands that
// print them. Complexity: O(size).
std::string latex_escaped(std::string_view text);

// `text` with & < > " ' written as character references, fit for HTML
// text and attribute values. Complexity: O(size).
std::string html_escaped(std::string_view text);

// The statement as the body of a LaTeX document, as problem packages take
// it: \problemname{name} (escaped), the task, the picture `picture` (a file
// beside the statement, included with graphicx, which every statement class
// loads; none when empty) centred after the task, the Input and Output
// sections. The bounds stand in the Input section as "$low \le x \le high$",
// the form BAPCtools' `constraints` reads.
// Constraints: is_valid_problem_name(name); picture has no LaTeX markup.
// Complexity: O(size of the text).
std::string statement_latex(std::string_view name, std::string_view picture = "");

// The statement as one self-contained HTML page (well-formed XML, no
// external file, no script): the name as title and heading, the same text
// as statement_latex with its formulas written out as HTML, then each
// sample's input, answer and picture (inline SVG).
// Constraints: is_valid_problem_name(name); each sample's svg is an SVG
// document. Complexity: O(size of the text and the samples).
std::string statement_html(std::string_view name, std::span<const StatementSample> samples);

}  // namespace hexpaths
