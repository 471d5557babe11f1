// The workstation tool's side as a child program for the tests:
//   station_tool COMMAND_DIR STEM LETTER=DIR EXIT_CODE SECONDS
// answers the request STEM once (see station_tool_double.h), polling the
// command directory every 20 ms for at most SECONDS; exit status 0 when it
// answered, 1 when no request came.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/services/station_tool_double.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  services::testing::ToolDouble other;
  other.command_dir = argv[1];
  const std::string drive = argv[3];
  if (drive.size() < 3 || drive[1] != '=') return 2;
  other.drives[drive[0]] = drive.substr(2);
  other.exit_code = std::atoi(argv[4]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[5]));
  while (std::chrono::steady_clock::now() < until) {
    if (other.answer(argv[2])) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 1;
}
