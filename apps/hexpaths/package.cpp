// hexpaths package: the data set as a problem package that judges import.
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/cases/shown.hpp"
#include "hexpaths/package/package_data_set.hpp"
#include "hexpaths/package/package_output.hpp"

namespace hexpaths::commands {

int package(const PackageCommand& options, Streams io) {
  // Any word other than "2025-09" means legacy; the --format check admits only these two words.
  const PackageFormat format = options.format == "2025-09" ? PackageFormat::k2025_09 : PackageFormat::kLegacy;
  const auto written =
      package_data_set({options.data, {options.name, options.time_limit, format}, options.output, options.force});
  // On failure, nothing is printed to standard output.
  if (!written) return fail(io, written.failure());
  const PackageOutput kind = package_output(options.output);
  // Only a warning: the package is already written and the exit status is unchanged.
  if (!is_short_name(kind.base))
    io.err << "hexpaths: warning: " << shown(kind.base)
           << " is not a short name of lowercase letters and digits ([a-z0-9]+), as the package format asks of a "
           << (kind.zip ? "zip file's base name" : "package's directory")
           << "; problemtools refuses such a directory\n";
  // The counts come from package_data_set's result; edge cases left out by --no-edge-cases are not
  // counted in it.
  io.out << "wrote " << shown(options.output) << ": " << written->files << " files, " << written->secret_cases
         << " secret cases\n";
  return finish(io);
}

}  // namespace hexpaths::commands
