// The statement's text and its two renderings. Verified by the package
// tests: the LaTeX and the HTML stripped to plain text say the same words,
// the HTML is well-formed (xmllint) and holds both samples, and the judge
// tools took both forms.
#include "hexpaths/package/statement.hpp"

#include <algorithm>
#include <cassert>

namespace hexpaths {
namespace {

// The statement's text, the one source of both forms. Formulas stand
// between $ signs in a small subset of LaTeX that both renderers know:
// single-letter variables, digits, spaces and ( ) , + - =, and the commands
// \le (less or equal) and \, (a thin space between digit groups).
enum class Kind { kParagraph, kItem, kSection, kPicture };
// One piece of the statement: its kind and a view of text that lives in the static table below.
struct Block {
  Kind kind;
  std::string_view text;
};

// Order matters: consecutive kItem blocks form one list, and the kPicture block marks where the
// LaTeX form places its picture.
constexpr Block kStatement[] = {
    {Kind::kParagraph,
     "A board is made of $n$ rows and $m$ columns of hexagonal cells. Rows are numbered $1$ to $n$ from top to "
     "bottom and columns $1$ to $m$ from left to right; the cell in row $x$ and column $y$ is written $(x, y)$. "
     "The columns are offset: every even column sits half a cell lower than the odd columns beside it, so that "
     "each cell touches two cells of the column to its right."},
    {Kind::kParagraph,
     "A token starts on the cell $(a, b)$ and must reach the cell $(c, d)$. In one move it goes from $(x, y)$ to "
     "one of these cells, when that cell is on the board:"},
    {Kind::kItem, "the cell below, $(x + 1, y)$;"},
    {Kind::kItem,
     "when $y$ is odd, one of the two touching cells of the next column, $(x - 1, y + 1)$ and $(x, y + 1)$;"},
    {Kind::kItem,
     "when $y$ is even, one of the two touching cells of the next column, $(x, y + 1)$ and $(x + 1, y + 1)$."},
    {Kind::kParagraph,
     "There is one exception: the cell $(n, y)$ of an even column $y$ hangs below the bottom edge of the board. A "
     "token can move onto it, but never moves off it."},
    {Kind::kParagraph,
     "Count the different sequences of moves that take the token from $(a, b)$ to $(c, d)$. The sequence of no "
     "moves counts when the two cells are the same. Since the count can be very large, give it modulo "
     "$1\\,000\\,000\\,007$."},
    // The LaTeX form shows the first sample's picture here; the HTML form
    // shows every sample's picture beside the sample.
    {Kind::kPicture, ""},
    {Kind::kSection, "Input"},
    {Kind::kParagraph,
     "The input has two lines. The first holds the integers $n$ and $m$ ($1 \\le n, m \\le 100$), the number of "
     "rows and of columns. The second holds the integers $a$, $b$, $c$ and $d$ ($1 \\le a, c \\le n$, "
     "$1 \\le b, d \\le m$): the start cell $(a, b)$ and the end cell $(c, d)$, rows first."},
    {Kind::kSection, "Output"},
    {Kind::kParagraph,
     "Output one integer: the number of ways to move the token from $(a, b)$ to $(c, d)$, modulo "
     "$1\\,000\\,000\\,007$."},
};

// Calls text(plain) and formula(math) for the runs of `source` outside and
// inside $ signs, in order.
template <typename Text, typename Formula>
void split_formulas(std::string_view source, Text text, Formula formula) {
  // Runs alternate, starting outside a formula. Example: "cell $(x, y)$ here" calls text("cell "),
  // formula("(x, y)"), then text(" here"); a leading $ gives an empty first text run.
  for (bool inside = false;; inside = !inside) {
    const std::size_t dollar = source.find('$');
    assert(dollar != std::string_view::npos || !inside);  // every formula closed
    const std::string_view run = source.substr(0, dollar);
    if (inside)
      formula(run);
    else
      text(run);
    // With no $ left, the run just handled was the rest of `source`.
    if (dollar == std::string_view::npos) return;
    source.remove_prefix(dollar + 1);
  }
}

// Plain runs are escaped for LaTeX; formulas are copied with their $ signs as they are, since the
// subset is valid LaTeX math.
std::string latex_text(std::string_view source) {
  std::string out;
  split_formulas(
      source, [&](std::string_view plain) { out += latex_escaped(plain); },
      [&](std::string_view math) {
        out += '$';
        out += math;
        out += '$';
      });
  return out;
}

// A formula of the subset above as HTML: variables in <var>, ≤ for \le, a
// thin space for \,, a minus sign for -.
std::string html_formula(std::string_view math) {
  std::string out;
  for (std::size_t i = 0; i < math.size(); ++i) {
    const char c = math[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out += "<var>";
      out += c;
      out += "</var>";
    } else if (math.substr(i, 3) == "\\le") {
      out += "\xE2\x89\xA4";  // U+2264
      // The index skips "le"; a single following space is copied and consumed here.
      i += 2;
      if (i + 1 < math.size() && math[i + 1] == ' ') {
        out += ' ';
        ++i;
      }
    } else if (math.substr(i, 2) == "\\,") {
      out += "\xE2\x80\x89";  // U+2009
      // The extra step skips the comma of the two-character command.
      ++i;
    } else if (c == '-') {
      out += "\xE2\x88\x92";  // U+2212
    } else {
      // Digits, spaces and the listed punctuation are copied unchanged; anything else breaks the
      // subset rule.
      assert((c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == ',' || c == '+' || c == '=');
      out += c;
    }
  }
  return out;
}

// Plain runs are escaped; each formula is rendered by html_formula.
std::string html_text(std::string_view source) {
  std::string out;
  split_formulas(
      source, [&](std::string_view plain) { out += html_escaped(plain); },
      [&](std::string_view math) { out += html_formula(math); });
  return out;
}

// `text` broken at spaces outside formulas into lines of at most `width`
// characters where words allow, each ended by a LF.
std::string wrapped(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t line_start = 0;
  while (!text.empty()) {
    // A word runs to the next space outside $ signs, so a formula with spaces inside is never
    // split across lines.
    std::size_t end = 0;
    for (bool math = false; end < text.size() && (math || text[end] != ' '); ++end)
      if (text[end] == '$') math = !math;
    const std::string_view word = text.substr(0, end);
    // Breaks before a word only when the current line already has text. Example with width 78: a
    // 75-character line and a 3-character word give 75 + 1 + 3 = 79 > 78, so a new line starts; a
    // word longer than the width stands alone on its line.
    if (out.size() > line_start && out.size() - line_start + 1 + word.size() > width) {
      out += '\n';
      line_start = out.size();
    } else if (out.size() > line_start) {
      out += ' ';
    }
    out += word;
    // Skips the word and its space, or just the word at the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  // Every result ends in LF; empty text gives a single LF.
  out += '\n';
  return out;
}

// The SVG document without its XML declaration, to stand inside HTML.
std::string_view inline_svg(std::string_view svg) {
  // Drops everything through the first LF. With no LF, npos + 1 wraps to 0 and nothing is removed.
  if (svg.starts_with("<?xml")) svg.remove_prefix(svg.find('\n') + 1);
  return svg;
}

}  // namespace

// Rejects an empty name and control bytes (below 0x20 and DEL); bytes 0x80 and above pass, so
// UTF-8 names are allowed.
bool is_valid_problem_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::string latex_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) switch (c) {
      case '\\':
        // The trailing {} ends the command name, so a letter that follows cannot join it.
        out += "\\textbackslash{}";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      case '{':
      case '}':
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
        // These characters print as themselves when preceded by a backslash.
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  return out;
}

// Both quote kinds are escaped, so the result can stand in an attribute value as well as in text.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  return out;
}

// `picture` is a graphics path passed to \includegraphics without escaping; when it is empty, no
// figure is written. Paragraphs and items are wrapped at 78 columns.
std::string statement_latex(std::string_view name, std::string_view picture) {
  assert(is_valid_problem_name(name));
  std::string out = "\\problemname{" + latex_escaped(name) + "}\n";
  bool in_list = false;
  for (const Block& block : kStatement) {
    if (in_list && block.kind != Kind::kItem) {
      out += "\\end{itemize}\n";
      in_list = false;
    }
    switch (block.kind) {
      case Kind::kParagraph:
        out += '\n' + wrapped(latex_text(block.text), 78);
        break;
      case Kind::kItem:
        if (!in_list) out += "\\begin{itemize}\n";
        in_list = true;
        // The \item prefix is wrapped with its text, so the first line counts it too.
        out += wrapped("\\item " + latex_text(block.text), 78);
        break;
      case Kind::kSection:
        out += "\n\\section*{" + latex_text(block.text) + "}\n";
        break;
      case Kind::kPicture:
        if (!picture.empty())
          out += "\n\\begin{center}\n\\includegraphics[width=0.6\\textwidth]{" + std::string(picture) +
                 "}\n\\end{center}\n";
        break;
    }
  }
  if (in_list) out += "\\end{itemize}\n";
  return out;
}

// Renders the same blocks as statement_latex, skips the picture block, then adds one numbered
// section per sample holding its input, answer and picture.
std::string statement_html(std::string_view name, std::span<const StatementSample> samples) {
  assert(is_valid_problem_name(name));
  const std::string title = html_escaped(name);
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<title>" +
      title +
      "</title>\n"
      "<style>\n"
      "body { font-family: serif; max-width: 50em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }\n"
      "pre { background: #f5f5f5; padding: 0.5em 0.75em; margin: 0.25em 0; }\n"
      "table.sample { border-collapse: collapse; width: 100%; }\n"
      "table.sample th { text-align: left; }\n"
      "table.sample td { vertical-align: top; width: 50%; padding-right: 1em; }\n"
      "figure { margin: 0.5em 0 1.5em; }\n"
      "figure svg { max-width: 100%; height: auto; }\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>" +
      title + "</h1>\n";
  bool in_list = false;
  for (const Block& block : kStatement) {
    if (in_list && block.kind != Kind::kItem) {
      out += "</ul>\n";
      in_list = false;
    }
    switch (block.kind) {
      case Kind::kParagraph:
        // Paragraphs are not wrapped here, since the browser reflows them.
        out += "<p>" + html_text(block.text) + "</p>\n";
        break;
      case Kind::kItem:
        if (!in_list) out += "<ul>\n";
        in_list = true;
        out += "<li>" + html_text(block.text) + "</li>\n";
        break;
      case Kind::kSection:
        out += "<h2>" + html_text(block.text) + "</h2>\n";
        break;
      case Kind::kPicture:
        break;
    }
  }
  if (in_list) out += "</ul>\n";
  out += "<h2 id=\"samples\">Samples</h2>\n";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Samples are numbered from 1 in the order given.
    const std::string number = std::to_string(i + 1);
    out += "<h3>Sample " + number +
           "</h3>\n"
           "<table class=\"sample\">\n"
           "<tr><th>Input</th><th>Output</th></tr>\n"
           "<tr><td><pre>" +
           html_escaped(samples[i].input) + "</pre></td><td><pre>" + html_escaped(samples[i].answer) +
           "</pre></td></tr>\n"
           "</table>\n"
           "<figure>\n";
    // The SVG is inserted as markup, not escaped, so it must already be valid inside HTML.
    out += inline_svg(samples[i].svg);
    out += "</figure>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace hexpaths
