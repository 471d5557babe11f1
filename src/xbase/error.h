// Run-time errors, breaks and the orderly end of the program.
//
// Three kinds of unwinding, kept apart on purpose:
//   Break          BEGIN SEQUENCE / BREAK: carries a value to the nearest
//                  protected block (xb::protect).
//   ErrorException an error nobody handled: the error block was absent, or it
//                  let the error through. A protected block receives it as a
//                  break whose value is the error object, as the classic
//                  runtime does.
//   ProgramEnd     what H_END throws once it has done its work. Nothing but
//                  main() catches it; its code becomes the exit status.
// None of them derives from std::exception, so no generic handler swallows
// one by accident.
#pragma once

#include <string>
#include <utility>

#include "xbase/value.h"

namespace xb {

// The classic generic error codes.
enum class ErrorCode : int {
  None = 0,
  Arg = 1,
  Bound = 2,
  StrOverflow = 3,
  NumOverflow = 4,
  ZeroDiv = 5,
  NumErr = 6,
  Syntax = 7,
  Complexity = 8,
  Mem = 11,
  NoFunc = 12,
  NoMethod = 13,
  NoVar = 14,
  NoAlias = 15,
  NoVarMethod = 16,
  BadAlias = 17,
  DupAlias = 18,
  Create = 20,
  Open = 21,
  Close = 22,
  Read = 23,
  Write = 24,
  Print = 25,
  Unsupported = 30,
  Limit = 31,
  Corruption = 32,
  DataType = 33,
  DataWidth = 34,
  NoTable = 35,
  NoOrder = 36,
  Shared = 37,
  Unlocked = 38,
  ReadOnly = 39,
  AppendLock = 40,
  Lock = 41,
};

// DOS-style operating-system error numbers, the ones the program tests.
namespace os_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskFull = 112;
}  // namespace os_code

// Maps an errno value to the DOS-style number the program expects.
int os_code_from_errno(int err);

// One run-time error, as the error block sees it.
struct Error {
  ErrorCode gen_code = ErrorCode::None;
  int sub_code = 0;
  std::string subsystem = "BASE";
  int os_code = 0;
  int severity = 2;  // 0 warning, 1 catastrophic... as the classic runtime numbers: 2 = error
  std::string description;
  std::string operation;
  std::string filename;
  ArrayPtr args;  // the operands, when any
  bool can_retry = false;
  bool can_default = false;
  bool can_substitute = false;
  int tries = 0;
  Value cargo;

  static Error generic(ErrorCode code, std::string subsystem, int sub_code, std::string description) {
    Error e;
    e.gen_code = code;
    e.subsystem = std::move(subsystem);
    e.sub_code = sub_code;
    e.description = std::move(description);
    return e;
  }

  // One line for logs and messages: "BASE/1081  Argument error: +".
  std::string summary() const;
};

// The error object handed to error blocks and put in breaks. Its messages are
// the classic ones: genCode, subCode, osCode, subSystem, description,
// operation, filename, args, canRetry, canDefault, canSubstitute, severity,
// tries, cargo (each readable, and assignable with a leading '_').
class ErrorObject final : public Object {
 public:
  explicit ErrorObject(Error e) : error(std::move(e)) {}
  std::string class_name() const override { return "ERROR"; }
  Value send(std::string_view message, std::span<const Value> args) override;
  Error error;
};

// The Error inside a value that is an error object, or nullptr.
const Error* error_of(const Value& v);

struct Break {
  Value value;
};

struct ErrorException {
  Error error;
};

struct ProgramEnd {
  int code = 0;
};

// ---- Raising errors through the running runtime's error block ------------
//
// The error block receives the error object and answers:
//   true  on an error that can be retried       -> Retry
//   false on an error that can be defaulted     -> Default (fail quietly;
//                                                  opens then set NETERR)
//   any value on an error that can be substituted -> Substitute (the value
//                                                  replaces the failed result)
// It may also break (xb::Break) or end the program (xb::ProgramEnd); those
// pass through. With no error block, or an answer that fits none of the
// above, the error is thrown as an ErrorException.

enum class ErrorAction { Retry, Default, Substitute };

struct ErrorOutcome {
  ErrorAction action;
  Value value;  // the substitute
};

ErrorOutcome raise(Error e);

// For errors whose result can be replaced (division by zero, argument
// errors): returns the substitute value. Sets can_substitute itself.
Value raise_value(Error e);

// For operations that can be retried or given up (opens, locks, writes):
// true = try again, false = give up quietly. Sets can_retry and can_default.
bool raise_retry(Error e);

// For errors the operation cannot go on from: the error block is consulted
// (it may end the program or break); if it returns, the error is thrown.
[[noreturn]] void raise_fatal(Error e);

// Throws the error as unhandled, without consulting the error block.
[[noreturn]] void throw_error(Error e);

}  // namespace xb
