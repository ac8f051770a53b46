#include "case_input.hpp"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

#include "hexpaths/shown.hpp"

namespace hexpaths::commands {

std::variant<Text, ReadFailure> read_text(const std::string& file, Streams io, bool regular_only) {
  std::variant<std::string, ReadFailure> read;
  if (file != kStdin) {
    read = read_file_bounded(file, kMaxFileBytes, regular_only);
  } else if (io.in_fd >= 0) {
    read = read_fd_bounded(io.in_fd, kMaxFileBytes);
  } else {
    std::string bytes(kMaxFileBytes + 1, '\0');
    io.in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(io.in.gcount()));
    if (io.in.bad())
      read = ReadFailure{ReadFailure::kUnreadable, "read error"};
    else if (bytes.size() > kMaxFileBytes)
      read = ReadFailure{ReadFailure::kTooLarge, "more than " + std::to_string(kMaxFileBytes) + " bytes"};
    else
      read = std::move(bytes);
  }
  if (auto* failure = std::get_if<ReadFailure>(&read)) return std::move(*failure);
  return Text{file == kStdin ? "<stdin>" : shown(file), std::move(std::get<std::string>(read))};
}

std::string located(const std::string& name, const ReadError& error) {
  std::string text = name;
  if (error.line > 0) text += ':' + std::to_string(error.line);
  return text + ": " + error.message;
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
  const auto result = read_case(std::get<Text>(text).bytes);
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

}  // namespace hexpaths::commands
