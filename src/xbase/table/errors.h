// The one narrow path by which the table layer reports failures: every
// error goes through the runtime's error block with the subsystem "DBF",
// the classic generic and sub codes, the DOS-style OS code and the file name.
#pragma once

#include <string>

#include "xbase/error.h"

namespace xb::table {

inline constexpr const char* kSubsystem = "DBF";

// Classic sub codes of the table driver.
namespace sub {
inline constexpr int kOpen = 1001;
inline constexpr int kCreate = 1004;
inline constexpr int kRead = 1010;
inline constexpr int kWrite = 1011;
inline constexpr int kCorrupt = 1012;
inline constexpr int kDataType = 1020;
inline constexpr int kDataWidth = 1021;
inline constexpr int kUnlocked = 1022;
inline constexpr int kShared = 1023;
inline constexpr int kAppendLock = 1024;
inline constexpr int kReadOnly = 1025;
inline constexpr int kLock = 1038;
inline constexpr int kNoOrder = 1050;
inline constexpr int kKeyExpr = 1051;
}  // namespace sub

// An error of this layer. `err` is an errno value (0 for none).
Error table_error(ErrorCode code, int sub_code, std::string file, std::string description, int err = 0);

// A damaged file: names the file and what is wrong. Goes through the error
// block (which may end the program or break); never returns.
[[noreturn]] void corrupt(const std::string& file, const std::string& what);

// A read or write that failed at the operating system.
[[noreturn]] void io_failure(bool writing, const std::string& file, int err);

// Raised on a value of the wrong type or too wide for its field.
[[noreturn]] void data_error(bool too_wide, const std::string& file, const std::string& field);

}  // namespace xb::table
