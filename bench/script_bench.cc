// Scripts: the interpreter against the same expressions compiled once and
// evaluated in a C++ loop; run time against script length; peak memory
// against the number of rounds.
//   script_bench [ROUNDS]   (default 1,000,000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "framework/services/gcmd.h"
#include "framework/services/register.h"
#include "framework/services/script/prg_exec.h"
#include "framework/ui/register.h"
#include "xbase/compile.h"
#include "xbase/functions.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"
#include "xbase/variables.h"

namespace {

// Both runs use these same texts, so they differ only in how the lines are executed. V1 counts the
// rounds, V2 grows by 0 to 6 a round, and V3 is overwritten each time.
const char* const kBody[] = {"V1 := V1 + 1", "V2 := V2 + V1 % 7", "V3 := V1 * 2"};
const char* const kCondition = "V1 < N";
// Seven rounds add 21 to V2, so it stands at 999,999 after round 333,333 and first passes the
// limit at round 333,335. The reset is therefore rare, and the test is what costs time in each
// round.
const char* const kTest = "V2 > 1000000";
const char* const kReset = "V2 := 0";

std::string loop_script() {
  std::string s = "V1 := 0\r\nV2 := 0\r\n#WHILE ";
  s.append(kCondition).append("\r\n");
  for (const char* line : kBody) s.append(line).append("\r\n");
  s.append("#IF ").append(kTest).append("\r\n").append(kReset).append("\r\n#ENDIF\r\n#ENDDO\r\n");
  return s;
}

double run_script(const std::string& text) {
  const auto t = bench::Timer::now();
  std::string status;
  // A failed script is reported on stderr but its time is still returned, so a figure counts only
  // when no failure was printed.
  if (!services::script::PRG_EXEC(text, status)) std::fprintf(stderr, "the script failed (%s)\n", status.c_str());
  return bench::since(t);
}

// The loop's expressions compiled once, evaluated by C++.
double run_compiled() {
  // N is left out of this frame because the condition has to read the one main assigned.
  xb::PrivateFrame frame{"V1", "V2", "V3"};
  // Compiling comes before the clock starts, so only evaluation is timed here, while run_script
  // times the whole call on the text.
  const xb::Value condition(xb::compile(kCondition)), test(xb::compile(kTest)), reset(xb::compile(kReset));
  std::vector<xb::Value> body;
  for (const char* line : kBody) body.emplace_back(xb::compile(line));
  xb::rt().vars.assign("V1", xb::Value(0));
  xb::rt().vars.assign("V2", xb::Value(0));
  const auto t = bench::Timer::now();
  while (xb::eval(condition).logical()) {
    for (const xb::Value& b : body) xb::eval(b);
    if (xb::eval(test).logical()) xb::eval(reset);
  }
  return bench::since(t);
}

// A script of n distinct lines.
std::string long_script(int n) {
  std::string s;
  // The number makes each line's text distinct while only 50 variables are used: i = 53 gives "X3
  // := 53 + 1".
  for (int i = 0; i < n; ++i) s.append("X").append(std::to_string(i % 50)).append(" := ").append(std::to_string(i)).append(" + 1\r\n");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double rounds = argc > 1 ? std::atof(argv[1]) : 1e6;
  xb::Runtime runtime;
  xb::RuntimeScope scope(runtime);
  xb::Registry& r = *runtime.registry;
  xb::register_runtime_functions(r);
  ui::register_ui_functions(r);
  services::register_service_functions(r);
  xb::use_headless();
  services::GCMD_ESC(xb::Value(false));  // as inside general commands
  // The loop condition reads N, so it must be set before the first script runs.
  xb::PrivateFrame caller{"N"};
  runtime.vars.assign("N", xb::Value(rounds));

  const double script = run_script(loop_script());
  const double compiled = run_compiled();
  std::printf("loop of %.0f rounds (3 assignments and an #IF): script %.3f s, compiled in C++ %.3f s, ratio %.2f (goal <= 3)\n",
              rounds, script, compiled, script / compiled);

  run_script(long_script(1000));  // warm up
  const double t20 = run_script(long_script(20000));
  const double t40 = run_script(long_script(40000));
  // Time proportional to length gives a ratio near 2; quadratic growth would give about 4.
  std::printf("20,000 lines %.3f s, 40,000 lines %.3f s, ratio %.2f (goal <= 2.2)\n", t20, t40, t40 / t20);

  // Rounds go upward because a peak never falls; the first figure already includes the runs above.
  for (double n : {rounds / 10, rounds, rounds * 3}) {
    runtime.vars.assign("N", xb::Value(n));
    run_script(loop_script());
    std::printf("peak memory after %.0f rounds: %ld MB\n", n, bench::peak_mb());
  }
  return 0;
}
