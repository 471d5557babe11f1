// Low-level files with numeric handles: FCREATE, FOPEN, FREAD, FWRITE,
// FSEEK, FCLOSE and the end-of-file test.
//
// A handle is the number of the descriptor behind it. The running runtime
// owns every handle it hands out and closes those still open when it ends; a
// handle of one runtime is unknown to another. Every routine sets FERROR
// (file_error.h): 0 on success, else the DOS-style code; failures return the
// classic failure value (-1 handle, 0 bytes, false), never throw.
//
// Sharing follows the classic open modes with open-file-description locks,
// so it holds between processes, between two runtimes of one process and
// between two handles of one runtime, and agrees with the table layer:
//   byte 0x7FFFFFFF  read lock for every open, write lock for exclusive
//                    (16) and deny-read (48) opens - the byte tables lock
//                    the same way for shared and exclusive use;
//   byte 0x7FFFFFFE  read lock held by every open that may write;
//   byte 0x7FFFFFFD  read lock held by every deny-write (32) open.
// A writer fails when another open holds the deny-write byte and a
// deny-write open fails when another holds the writer byte (each takes its
// own byte first and then tests the other's, so of two racing opens at least
// one sees the other). A conflict fails the open with FERROR 32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb::io {

// Access in the low two bits of an open mode...
inline constexpr int kOpenRead = 0;
inline constexpr int kOpenWrite = 1;
inline constexpr int kOpenReadWrite = 2;
// ...sharing in the next ones.
inline constexpr int kShareCompatible = 0;  // treated as deny-none
inline constexpr int kShareExclusive = 16;
inline constexpr int kShareDenyWrite = 32;
inline constexpr int kShareDenyRead = 48;
inline constexpr int kShareDenyNone = 64;

// FCREATE attributes: 1 read-only (the file is made without write rights;
// this handle may still write), 2 hidden and 4 system (no meaning here).
inline constexpr int kAttrReadOnly = 1;

// Bytes locked for sharing.
inline constexpr std::int64_t kShareLockByte = 0x7FFFFFFF;
inline constexpr std::int64_t kWriterLockByte = 0x7FFFFFFE;
inline constexpr std::int64_t kDenyWriteLockByte = 0x7FFFFFFD;

// Opens an existing file (its name matched without case when it does not
// exist as written). Returns the handle or -1.
int file_open(const std::string& path, int mode);
// Creates or truncates a file, opened for reading and writing, shared.
// An existing file another open holds exclusively is neither truncated nor
// opened (FERROR 32). Returns the handle or -1.
int file_create(const std::string& path, int attributes = 0);
// Reads up to n bytes at the handle's position. Returns the bytes (possibly
// fewer at the end of the file); on failure an empty text with FERROR set.
std::string file_read(int handle, std::size_t n);
// Writes the bytes at the handle's position; returns how many were written
// (fewer on failure, FERROR set). Writing nothing truncates the file at the
// position, as the classic runtime does.
std::size_t file_write(int handle, std::string_view bytes);
// Moves the position (origin 0 start, 1 current, 2 end); returns the new
// position, or -1 on failure.
std::int64_t file_seek(int handle, std::int64_t offset, int origin);
bool file_close(int handle);
// True when the position is at or past the end (and for unknown handles).
bool file_eof(int handle);
// The descriptor behind an open handle of the running runtime, or -1.
int file_descriptor(int handle);

// Who else holds a file open (any process, any runtime, any handle): used
// before erasing, renaming or replacing a file, which the classic runtime
// refuses while another open holds it.
enum class Holder { None, Shared, Exclusive };
Holder file_holder(const std::string& path);

}  // namespace xb::io
