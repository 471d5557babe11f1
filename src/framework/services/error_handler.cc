#include "framework/services/error_handler.h"

#include <optional>

#include "framework/services/end.h"
#include "framework/services/error_site.h"
#include "framework/services/netuse.h"
#include "framework/ui/guards.h"
#include "framework/ui/input.h"
#include "framework/ui/messages.h"
#include "xbase/names.h"
#include "xbase/runtime.h"
#include "xbase/table/areas.h"
#include "xbase/term/term.h"

namespace services {

namespace {

constexpr double kLockWait = 10.0;  // seconds of lock retries before the question
constexpr double kLockStep = 0.5;
// Lock failures of one file no further apart than this are one run of
// retries (the operation trying again at once after our wait).
constexpr double kSameRun = 2.0;

struct ErrorHandlerState {
  std::function<bool(const xb::Error&)> printer_answer;
  // The run of lock failures being retried.
  std::string lock_file;
  double lock_last = -1e9;
  double lock_count = kLockWait;
  // Live UnhandledErrorCatch guards.
  int catch_depth = 0;
};

ErrorHandlerState& handler_state() { return xb::rt().state<ErrorHandlerState>(); }

bool is_create_or_open(const xb::Error& e) {
  return e.gen_code == xb::ErrorCode::Create || e.gen_code == xb::ErrorCode::Open;
}

bool& neterr() { return xb::table::work_areas().neterr; }

xb::Value fail_quietly() {
  neterr() = true;
  return xb::Value(false);
}

// One more try of a lock, or the question once the wait is used up.
// nullopt: the user abandoned and the operation may not fail quietly.
std::optional<xb::Value> lock_retry(const xb::Error& e) {
  ErrorHandlerState& st = handler_state();
  xb::Clock& clock = xb::rt().clock();
  const std::string message = "Incerc sa blochez fisierul " + e.filename;
  if (st.lock_file != e.filename || clock.monotonic() - st.lock_last > kSameRun) {
    st.lock_file = e.filename;
    st.lock_count = kLockWait;
  }
  if (st.lock_count > 0) {
    st.lock_count -= kLockStep;
    ui::BottomRowKeeper bottom_row;
    ui::H_MESHLP(message);
    ui::H_IDLE("<");
    xb::keyboard().inkey(kLockStep);
    ui::H_IDLE(">");
    st.lock_last = clock.monotonic();
    return xb::Value(true);
  }
  const bool again = WAIT_FOR_LAN(message);
  st.lock_count = kLockWait;
  st.lock_last = clock.monotonic();
  if (again) return xb::Value(true);
  st.lock_file.clear();
  if (e.can_default) return fail_quietly();
  return std::nullopt;
}

bool printer_retry(const xb::Error& e) {
  ErrorHandlerState& st = handler_state();
  if (st.printer_answer) return st.printer_answer(e);
  return WAIT_FOR_LAN(" Imprimanta NEOPERATIONALA ! ");
}

std::string upper(const std::string& s) { return xb::upper_name(s); }

}  // namespace

std::string escaped_text(std::string_view text, bool keep_high) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 0x20 && b < 0x7F) || (keep_high && b >= 0x80)) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string fatal_error_text(const xb::Error& e) {
  // What the error says may come from a damaged file: only printable
  // characters reach the screen and the console. The file is named as it
  // lies on disk.
  std::string text;
  const auto part = [&text](const char* before, const std::string& what) {
    text += before;
    text += what;
  };
  if (!e.subsystem.empty()) part(" ", escaped_text(e.subsystem) + "/" + std::to_string(e.sub_code));
  if (!e.description.empty()) part("  ", escaped_text(e.description));
  if (!e.operation.empty()) part(": ", escaped_text(e.operation));
  if (!e.filename.empty()) part(": ", escaped_text(e.filename, true));
  if (is_create_or_open(e)) part("  (Eroare DOS ", std::to_string(e.os_code) + ")");
  return text;
}

xb::Value H_ERROR(const xb::Value& error_object) {
  xb::CallFrame frame("H_ERROR");
  const xb::Error* found = xb::error_of(error_object);
  if (!found) return xb::Value(false);
  const xb::Error e = *found;
  using xb::ErrorCode;
  namespace os = xb::os_code;
  constexpr int kNetworkAccessDenied = 65;

  if (e.gen_code == ErrorCode::ZeroDiv) return xb::Value(0);
  if (e.gen_code == ErrorCode::Open && e.can_default) {
    if (neterr()) return xb::Value(false);
    if (e.os_code == os::kAccessDenied || e.os_code == os::kSharingViolation || e.os_code == kNetworkAccessDenied) {
      return fail_quietly();
    }
  }
  if (e.gen_code == ErrorCode::AppendLock && e.can_default) return fail_quietly();
  if (e.gen_code == ErrorCode::Lock && e.can_retry) {
    if (std::optional<xb::Value> answer = lock_retry(e)) return *answer;
  }
  if (is_create_or_open(e)) {
    if (e.os_code == os::kFileNotFound) H_END(1, "Fisierul " + upper(e.filename) + " NU exista !");
    if (e.os_code == os::kPathNotFound) H_END(1, "Subdirectorul " + upper(e.filename) + " NU exista !");
    if (e.gen_code == ErrorCode::Open && e.os_code == os::kTooManyOpenFiles) {
      H_END(1, "SET XBRT=Fnn sau FILES=nn insuficient !");
    }
    if (e.os_code == os::kAccessDenied) H_END(1, "Acces nepermis in retea. (" + e.filename + ")");
  }
  if (e.gen_code == ErrorCode::Print && e.can_retry) {
    if (printer_retry(e)) return xb::Value(true);
    throw xb::Break{error_object};
  }
  if (handler_state().catch_depth > 0) throw UnhandledError{e};
  const std::string site = current_error_site();
  H_END(3, fatal_error_text(e) + (site.empty() ? std::string() : " (" + site + ")"));
}

UnhandledErrorCatch::UnhandledErrorCatch() { ++handler_state().catch_depth; }
UnhandledErrorCatch::~UnhandledErrorCatch() { --handler_state().catch_depth; }

void install_error_handler() {
  xb::rt().error_block = xb::Value(xb::make_block([](std::span<const xb::Value> args) {
    // The block's own frame, so that the routine lines of a fatal end start
    // at the routine where the error arose (H_END, H_ERROR, this block).
    xb::CallFrame frame("(b)H_BEGIN");
    return H_ERROR(args.empty() ? xb::Value() : args[0]);
  }));
}

void set_printer_error_answer(std::function<bool(const xb::Error&)> answer) {
  handler_state().printer_answer = std::move(answer);
}

void register_error_handler_functions(xb::Registry& r) {
  r.add("H_ERROR", [](xb::Args& a) { return H_ERROR(a[0]); });
}

}  // namespace services
