// Termination requests: a signal only notes itself; the next key wait hands
// it to the program's handler, or ends with 128 + the signal; a second
// signal while the first waits ends the process at once.
#include "xbase/term/termination.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "support/test_runtime.h"
#include "xbase/error.h"
#include "xbase/runtime.h"
#include "xbase/term/term.h"

namespace xb {
namespace {

int end_code_of_wait() {
  try {
    keyboard().inkey(0.0);
  } catch (const ProgramEnd& end) {
    return end.code;
  }
  return -1;
}

TEST(Termination, TheNextKeyWaitHandsTheRequestToTheProgram) {
  testing::TestRuntime t;
  std::vector<int> seen;
  rt().state<TerminationHandler>().end = [&seen](int signal) {
    seen.push_back(signal);
    throw ProgramEnd{1};
  };
  request_termination(SIGTERM);
  request_termination(SIGHUP);  // the first request stands
  EXPECT_EQ(end_code_of_wait(), 1);
  EXPECT_EQ(seen, std::vector<int>{SIGTERM});
  EXPECT_EQ(take_termination(), 0);  // handled once
  rt().state<TerminationHandler>().end = nullptr;
  request_termination(SIGHUP);
  EXPECT_EQ(end_code_of_wait(), 128 + SIGHUP);
}

TEST(Termination, SignalsAreNotedAndASecondOneEndsAtOnce) {
  testing::TestRuntime t;
  install_termination_signals();
  ::raise(SIGTERM);  // the process lives on
  EXPECT_EQ(end_code_of_wait(), 128 + SIGTERM);
  remove_termination_signals();

  const pid_t child = ::fork();
  if (child == 0) {
    install_termination_signals();
    ::raise(SIGHUP);
    ::raise(SIGHUP);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

}  // namespace
}  // namespace xb
