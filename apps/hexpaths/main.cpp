// hexpaths: answers, checks and draws cases of the hexagonal path-counting
// task. Exit status: 0 success; 1 a failing pair or an unreadable or
// unwritable file; 2 a usage error or malformed input.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "commands.hpp"

int main(int argc, char** argv) {
  namespace commands = hexpaths::commands;
  CLI::App app{"Answers, checks and draws cases of the hexagonal path-counting task.", "hexpaths"};
  app.set_version_flag("--version", "hexpaths " HEXPATHS_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success; 1 a failing pair, or a file that cannot be read or written; 2 a usage error or "
      "a malformed or over-limit case.");

  std::string solve_file = commands::kStdin;
  CLI::App* solve = app.add_subcommand("solve", "Print the answer of one case, as its answer file holds it.");
  solve->add_option("FILE", solve_file, "Input file of the case; - or none for standard input.");

  std::string dir = ".";
  CLI::App* check = app.add_subcommand("check", "Check every N.in / N.out pair of a data set.");
  check->add_option("DIR", dir, "Directory of the data set.")->capture_default_str();

  std::string draw_file = commands::kStdin, output;
  CLI::App* draw = app.add_subcommand("draw", "Draw a case as an SVG picture.");
  draw->add_option("FILE", draw_file, "Input file of the case; - or none for standard input.");
  draw->add_option("-o,--output", output, "SVG file to write; standard output without it.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? commands::kSuccess : commands::kBadInput;
  }

  const commands::Streams io{std::cin, std::cout, std::cerr};
  if (*solve) return commands::solve(solve_file, io, ::isatty(STDERR_FILENO) == 1);
  if (*check) return commands::check(dir, io);
  return commands::draw(draw_file, output, io);
}
