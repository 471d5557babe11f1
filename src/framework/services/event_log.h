// The event log: the table hlog ("Lista evenimente"), one record per
// logged operation, opened when the operation starts ("<") and completed
// when it ends (">"), with who, where, when, which table and record, the
// record key and its update counter.
//
// Logging is off until start-up switches it on (H_LOGSTATE, after the
// application records are read) and is never switched off again. It is
// active only when, besides, the catalog has an hlog slot that is not
// read-only, and the run is not in consultation only (regime "R") while
// the log itself could be written. While inactive, H_LOGLOCK and H_LOG
// answer true and do nothing.
//
// A logged save takes H_LOGLOCK with its other locks, writes H_LOG("<")
// before its writes and H_LOG(">") after them, then H_LOGUNLOCK.
#pragma once

#include <cstddef>
#include <string>

#include "xbase/registry.h"
#include "xbase/value.h"

namespace services {

// H_LOGLOCK: opens hlog (shared) when needed and locks its current record
// ("R") or the whole table (anything else), with the lock retries. True
// when locked, or when logging is inactive. The work area is kept.
bool H_LOGLOCK(const std::string& kind = {});
void H_LOGUNLOCK();
void H_LOGCLOSE();

// H_LOG: `kind` "<" appends an entry for the running operation (X_OPER),
// numbered and appended under the log's file lock (taken for those steps
// when the caller holds only a record lock or none, and handed back);
// ">" completes the newest entry still open, wherever the log stands
// (reopening it when it was closed), so an operation logged inside another
// leaves the outer entry to the outer ">". A ">" with no entry open, or
// whose entry's record no longer holds its number, ends the program
// ("secventa de apelare h_log()").
// `key_flag` false leaves the record key out; true takes it whatever the
// operation. `alias` and `user_name`, when given, name the table instead of
// the caller's work area.
bool H_LOG(const std::string& kind, const xb::Value& key_flag = {}, const std::string& text = {},
           const xb::Value& alias = {}, const xb::Value& user_name = {});

// Drops, when it ends, the entries "<" opened since it was made that their
// ">" did not complete: a C++ operation left by a break or given up between
// its "<" and ">" keeps one, so that an outer ">" still finds its own.
class LogEntryGuard {
 public:
  LogEntryGuard();
  ~LogEntryGuard();
  LogEntryGuard(const LogEntryGuard&) = delete;
  LogEntryGuard& operator=(const LogEntryGuard&) = delete;

 private:
  std::size_t depth_;
};

// H_LOGSTATE: a true `on` switches logging on; a logical `view_print` sets
// whether views and prints are logged. Returns the on-state before.
bool H_LOGSTATE(const xb::Value& on = {}, const xb::Value& view_print = {});
bool H_LOGVPSTATE();

// Makes H_END write its message to the log (an entry "<" for an end with a
// code above 0) before the program stops.
void connect_log_to_end();

void register_event_log_functions(xb::Registry& r);

}  // namespace services
