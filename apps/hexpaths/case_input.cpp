#include "case_input.hpp"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

#include "hexpaths/cases/shown.hpp"

namespace hexpaths::commands {

std::variant<std::string, ReadFailure> read_text(const std::string& file, Streams io, bool regular_only) {
  if (file != kStdin) return read_file_bounded(file, kMaxCaseFileBytes, regular_only);
  if (io.in_fd >= 0) return read_fd_bounded(io.in_fd, kMaxCaseFileBytes);
  std::string bytes(kMaxCaseFileBytes + 1, '\0');
  io.in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(io.in.gcount()));
  if (io.in.bad()) return ReadFailure{ReadFailure::kUnreadable, "read error"};
  if (bytes.size() > kMaxCaseFileBytes)
    return ReadFailure{ReadFailure::kTooLarge, "more than " + std::to_string(kMaxCaseFileBytes) + " bytes"};
  return bytes;
}

std::optional<NamedCase> read_case_file(const std::string& file, Streams io, int& status) {
  const std::string name = file == kStdin ? "<stdin>" : shown(file);
  auto text = read_text(file, io, false);
  if (const auto* failure = std::get_if<ReadFailure>(&text)) {
    if (failure->kind == ReadFailure::kTooLarge) {
      io.err << "hexpaths: " << name << ": " << failure->reason << ", far more than a case file holds\n";
      status = kBadInput;
    } else {
      io.err << "hexpaths: cannot read " << name << ": " << failure->reason << '\n';
      status = kFailed;
    }
    return std::nullopt;
  }
  const auto result = read_case(std::get<std::string>(text));
  if (const auto* error = std::get_if<ReadError>(&result)) {
    io.err << "hexpaths: " << located(name, *error) << '\n';
    status = kBadInput;
    return std::nullopt;
  }
  return NamedCase{std::get<Case>(result), name};
}

int finish_output(Streams io) {
  // errno is that of the write that failed: nothing else here sets it.
  if (io.out.flush()) return kSuccess;
  io.err << "hexpaths: cannot write standard output: " << (errno != 0 ? std::strerror(errno) : "write failed") << '\n';
  return kFailed;
}

std::variant<std::vector<CheckedCase>, int> load_checked_cases(const std::string& dir, Streams io, int failure) {
  const auto listing = list_data_set(dir);
  if (const auto* error = std::get_if<DataSetError>(&listing)) {
    io.err << "hexpaths: cannot read " << shown(dir) << ": " << error->reason << '\n';
    return failure;
  }
  std::vector<CheckedCase> cases;
  int failing = 0;
  for (const DataSetEntry& entry : std::get<std::vector<DataSetEntry>>(listing)) {
    auto checked = check_pair(dir, entry);
    if (auto* problem = std::get_if<std::string>(&checked)) {
      io.err << "hexpaths: " << shown(dir) << ": " << *problem << '\n';
      ++failing;
    } else {
      cases.push_back(std::move(std::get<CheckedCase>(checked)));
    }
  }
  if (failing > 0) {
    io.err << "hexpaths: " << shown(dir) << ": the data set has " << failing << " failing pair"
           << (failing == 1 ? "" : "s") << "; see hexpaths check\n";
    return failure;
  }
  if (cases.empty()) {
    io.err << "hexpaths: " << shown(dir) << ": no cases (NAME.in with NAME.out or NAME.ans)\n";
    return failure;
  }
  return cases;
}

}  // namespace hexpaths::commands
