// The runtime's printer device: where SET PRINTER TO, DEVPOS/DEVOUT/@ SAY
// with SET DEVICE TO PRINTER, EJECT and the print routines send their bytes.
//
// A destination name is one of:
//   "NUL" (any case)          a null sink: bytes are counted, never written;
//   "|command"                the rest run through /bin/sh -c, its standard
//                             input a pipe from us; closing waits for the
//                             command and keeps its exit status;
//   "PRN", "LPT1".."LPT9"     (any case) the platform's ports: the command
//                             set with set_port_command() (none set: the
//                             name is an ordinary file);
//   anything else             a file, opened directly (never through a
//                             shell), replaced or appended to. A file
//                             replaced is written beside under a temporary
//                             name (file_beside.h) and renamed in by
//                             close(), unless a write was given up (then it
//                             is removed and close() gives -1).
// Opening closes the previous destination first.
//
// Position: PROW/PCOL count rows and every byte written (escape bytes too);
// SETPRC sets them without output. Moving to row r, column c (SET MARGIN
// added to c): to a later row, CR LF per row then blanks; to an earlier
// row, a form feed then CR LF per row then blanks; on the same row to an
// earlier column, CR then blanks; to a later column, blanks. EJECT writes
// chr(12) and sets both to 0. Raw writes go straight through.
//
// A failed open or write (ENOENT, EACCES, ENOSPC, EIO, EPIPE...) raises the
// generic error 25 (Print) with its OS code, "can retry", through the error
// block: true tries the same operation again, false gives it up (the bytes
// are lost, the position still moves); a break or a program end pass
// through. Bytes are buffered and written in blocks; close() and flush()
// write what is pending.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "xbase/io/file_beside.h"
#include "xbase/registry.h"
#include "xbase/term/term.h"

namespace xb::io {

class PrinterDevice final : public DeviceSink {
 public:
  PrinterDevice() = default;
  ~PrinterDevice() override;
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // Opens `name` (see above). False when the open failed and was given up
  // (the device is then closed).
  bool open(const std::string& name, bool append = false);
  // Writes what is pending and closes. A pipe's command is waited for: its
  // exit status is the result (-1 when it died of a signal); a file written
  // beside gives -1 when it could not be put in place; 0 otherwise.
  int close();
  bool is_open() const { return kind_ != Kind::None; }
  bool is_null() const { return kind_ == Kind::Null; }
  const std::string& name() const { return name_; }
  // The exit status of the last pipe closed.
  int last_exit_status() const { return last_status_; }
  // What the last pipe's command wrote on its standard output and error
  // (at most 64 KB): kept for a failure message, never shown on the
  // terminal, which the full-screen display owns.
  const std::string& last_output() const { return last_output_; }

  // DeviceSink: position (with SET MARGIN) and text.
  void pos(int row, int col) override;
  void out(std::string_view bytes) override;
  // Bytes as they are, counted in the column.
  void raw(std::string_view bytes) { out(bytes); }
  void eject();
  void setprc(int row, int col) {
    row_ = row;
    col_ = col;
  }
  int prow() const { return row_; }
  int pcol() const { return col_; }
  void flush();
  // Drops what is pending, unwritten; a file written beside its name (one
  // being replaced) is then not put in place when closed.
  void discard() {
    buffer_.clear();
    write_given_up_ = true;
  }

 private:
  enum class Kind { None, Null, File, Pipe };
  void emit(std::string_view bytes);
  bool open_once(const std::string& name, bool append, int& err);

  Kind kind_ = Kind::None;
  std::string name_;
  int fd_ = -1;
  pid_t child_ = -1;
  int output_fd_ = -1;  // the pipe command's output, an unlinked temporary file
  std::unique_ptr<FileBeside> beside_;  // a file replaced: its temporary
  bool write_given_up_ = false;
  std::string last_output_;
  std::string buffer_;
  std::string spare_;  // the room of the block written last
  int row_ = 0;
  int col_ = 0;
  int last_status_ = 0;
};

// The running runtime's printer device; the first use installs it as the
// terminal's device sink.
PrinterDevice& printer();

// The command a port name (PRN, LPT1-LPT9) is printed through, given the
// upper-cased port name; empty: the port is a file. Process-wide; the
// platform layer sets it at start.
void set_port_command(std::function<std::string(const std::string& port)> command);
// True for PRN and LPT1-LPT9, any case.
bool is_port_name(std::string_view name);
// True for NUL, any case, blanks around ignored.
bool is_null_name(std::string_view name);

// SET PRINTER TO name [ADDITIVE]: "" closes the printer device.
void set_print_file(const std::string& name, bool append);

// PROW, PCOL, SETPRC, EJECT, __PRINTERRAW (raw bytes).
void register_printer_functions(Registry& r);

}  // namespace xb::io
