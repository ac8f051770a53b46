// hexpaths package: the data set as a problem package that judges import.
#include <ostream>

#include "case_input.hpp"
#include "commands.hpp"
#include "hexpaths/package.hpp"
#include "hexpaths/package_output.hpp"
#include "hexpaths/shown.hpp"

namespace hexpaths::commands {

int package(const PackageCommand& options, Streams io) {
  auto loaded = load_checked_cases(options.data, io, kFailed);
  if (const int* status = std::get_if<int>(&loaded)) return *status;
  std::vector<PackageCase> secret;
  for (const CheckedCase& c : std::get<std::vector<CheckedCase>>(loaded)) {
    // Package text files end their lines with LF alone.
    for (const auto& [file, bytes] : {std::pair{c.name + ".in", &c.input}, std::pair{c.name + ".ans", &c.answer}})
      if (bytes->find('\r') != std::string::npos) {
        io.err << "hexpaths: " << shown(options.data) << ": " << shown(file)
               << ": CR LF line ends; a problem package takes LF only\n";
        return kFailed;
      }
    secret.push_back({c.input, c.answer});
  }
  const std::vector<PackageFile> files = package_files({options.name, options.time_limit}, secret);
  const bool zip = options.output.size() > 4 && options.output.ends_with(".zip");
  try {
    if (zip)
      write_package_zip(files, options.output);
    else
      write_package_directory(files, options.output);
  } catch (const FileError& error) {
    io.err << "hexpaths: " << error.what() << '\n';
    return kFailed;
  }
  io.out << "wrote " << shown(options.output) << ": " << files.size() << " files, " << secret.size()
         << " secret cases\n";
  return finish_output(io);
}

}  // namespace hexpaths::commands
