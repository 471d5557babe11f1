// The workstation tool's side of a request, played by the tests: reads the
// command file NS.CMD in the command directory, maps its "EXE=" path back
// through the drive letters it is given, reads the batch file, runs what it
// understands of the command (the `dir "..." /b >file` form lists a file)
// or takes the exit code it is told, and writes marker + code + " " CR LF
// into the result file named on the batch file's last line. It can answer
// with another marker or in two writes. Used in-process on the virtual
// clock and by the child program station_tool_main.cc.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace services::testing {

struct ToolDouble {
  std::string command_dir;
  std::map<char, std::string> drives;  // letter -> directory
  int exit_code = 0;
  bool other_marker = false;
  bool two_writes = false;

  std::string batch;  // the last batch text read
  std::string command_file;
  std::string pending;  // the second half of a two-write answer
  std::string result_path;

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void write(const std::string& path, const std::string& text, bool append = false) {
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << text;
  }

  // A workstation path back to a local one.
  std::string local(std::string path) const {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    if (path.size() >= 2 && path[1] == ':') {
      auto d = drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
      if (d != drives.end()) return d->second + path.substr(2);
    }
    return path;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }

  // Answers the request NS when its command file is there; true then.
  bool answer(const std::string& stem) {
    const std::string cmd = command_dir + "/" + stem + ".CMD";
    if (!std::filesystem::exists(cmd)) return false;
    command_file = read(cmd);
    std::filesystem::remove(cmd);
    std::string exe;
    for (const std::string& l : lines(command_file)) {
      if (l.rfind("EXE=", 0) == 0) exe = l.substr(4);
    }
    batch = read(local(exe));
    const std::vector<std::string> b = lines(batch);
    if (b.size() < 2) return true;
    const std::string& last = b.back();
    const std::size_t code_at = last.find("%ERRORLEVEL%");
    const std::size_t to = last.find(" >", code_at);
    if (last.rfind("echo ", 0) != 0 || code_at == std::string::npos || to == std::string::npos) return true;
    std::string marker = last.substr(5, code_at - 5);
    result_path = local(last.substr(to + 2));
    const std::string& command = b[b.size() - 3];
    int code = exit_code;
    if (command.rfind("dir \"", 0) == 0) code = list(command);
    if (other_marker) marker = "ALT" + marker;
    const std::string text = marker + std::to_string(code) + " \r\n";
    if (two_writes) {
      write(result_path, text.substr(0, text.size() / 2));
      pending = text.substr(text.size() / 2);
    } else {
      write(result_path, text);
    }
    return true;
  }

  // The second write of a two-write answer.
  void finish() { write(result_path, pending, true); }

  // `dir "path" /b >list`: the name when the file is there (code 0), an
  // empty list otherwise (code 1).
  int list(const std::string& command) {
    const std::size_t close = command.find('"', 5);
    const std::size_t to = command.find(" /b >", close);
    if (close == std::string::npos || to == std::string::npos) return 2;
    const std::string path = local(command.substr(5, close - 5));
    const std::string list_file = local(command.substr(to + 5));
    // The workstation's names match without case.
    const std::filesystem::path p(path);
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    std::string found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
      if (e.is_regular_file() && lower(e.path().filename().string()) == lower(p.filename().string())) {
        found = e.path().filename().string() + "\r\n";
      }
    }
    write(list_file, found);
    return found.empty() ? 1 : 0;
  }
};

}  // namespace services::testing
