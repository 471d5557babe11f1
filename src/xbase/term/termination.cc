#include "xbase/term/termination.h"

#include <signal.h>

#include "xbase/error.h"
#include "xbase/runtime.h"

namespace xb {

namespace {

// What the handler may touch: plain flags, nothing else.
volatile sig_atomic_t g_requested = 0;
void (*volatile g_last_resort)() = nullptr;

constexpr int kSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previous[2] = {};
bool g_installed = false;

extern "C" void note_termination(int sig) {
  if (g_requested != 0) {
    // Asked twice while busy: give up waiting for the program.
    if (void (*restore)() = g_last_resort) restore();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_requested = sig;
}

}  // namespace

void terminate_program(int signal) {
  if (const TerminationHandler& h = rt().state<TerminationHandler>(); h.end) h.end(signal);
  throw ProgramEnd{128 + signal};
}

void install_termination_signals() {
  if (g_installed) return;
  g_requested = 0;
  struct sigaction sa {};
  sa.sa_handler = note_termination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) {
    ::sigaction(kSignals[i], nullptr, &g_previous[i]);
    // A signal the starter chose to ignore (nohup) stays ignored.
    if (g_previous[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &sa, nullptr);
  }
  g_installed = true;
}

void remove_termination_signals() {
  if (!g_installed) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

void request_termination(int signal) noexcept {
  if (g_requested == 0) g_requested = signal;
}

int take_termination() noexcept {
  const int sig = g_requested;
  g_requested = 0;
  return sig;
}

void set_termination_last_resort(void (*restore)()) noexcept { g_last_resort = restore; }

}  // namespace xb
