// Running an outside program and collecting what it says: an argument
// vector (never a shell), an optional text on its standard input, its
// standard output and error captured, its exit status, and a bounded wait
// after which it is killed. Environment variables may be added or replaced
// for the child alone.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ProcessRun {
  std::vector<std::string> argv;                            // argv[0] is looked up in PATH
  std::vector<std::pair<std::string, std::string>> env;     // added or replaced
  std::string input;                                        // written to standard input, then closed
  std::chrono::milliseconds limit{10000};
};

struct ProcessResult {
  bool started = false;   // false: the program could not be run
  bool timed_out = false; // killed after the limit
  int status = -1;        // exit status; -1 when it died of a signal or never ran
  std::string out;
  std::string err;
};

ProcessResult run_process(const ProcessRun& run);

}  // namespace platform
