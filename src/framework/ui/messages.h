// The bottom row as message line, the three signals, and the batch
// messages.
//
// H_MESHLP, H_MESWAR and H_MESERR write a text centred on the bottom row in
// the help, warning or error colour (slots 11, 12, 13); a warning sounds the
// warning signal and an error the error signal. Without a wait the text
// stays on the row. With a wait of 0 " ..." follows the trimmed text and the
// call waits for a key (mouse moves do not count, a click does); with n it
// waits up to n seconds; then the row is put back. The result is the
// character of the key ("" for keys that are no character, " " without a
// wait).
//
// Signals: H_BEEPKEY (invalid key: a flash of the bottom row and 150 Hz for
// one tick), H_BEEPWAR (flash and 300 Hz for five ticks), H_BEEPERR (no
// flash, 349 Hz for three ticks then 300 Hz for five). Silent, or with the
// environment variable BEEP=OFF, a signal makes no sound and pauses 0.1 s
// in the key reader instead: function and global keys typed meanwhile run,
// any other key is put back for the loop.
//
// Batch mode (the PRIVATE logical APELBAT true) collects warnings and
// errors instead of showing them.
#pragma once

#include <optional>
#include <string>

#include "xbase/value.h"

namespace ui {

std::string H_MESHLP(const std::string& text, std::optional<double> wait = std::nullopt);
std::string H_MESWAR(const std::string& text, std::optional<double> wait = std::nullopt);
std::string H_MESERR(const std::string& text, std::optional<double> wait = std::nullopt);

bool H_BEEPKEY(bool silent = false);
bool H_BEEPWAR(bool silent = false);
bool H_BEEPERR(bool silent = false);

// H_SETBAT: returns the batch flag as it was (false when APELBAT is not
// visible); a logical `batch` sets it (off clears the stop flag, the
// collected messages and the block), a logical `stop` sets the stop flag,
// a block becomes the batch block.
bool H_SETBAT(const xb::Value& batch, const xb::Value& stop, const xb::Value& block);
// H_GETBAT: the batch flag, the stop flag and the block.
bool H_GETBAT(xb::Value* batch, xb::Value* stop, xb::Value* block);
// H_MESBAT: adds a text beginning with "*** " or "*   " and returns the
// collection; any other text ends the program (code 1).
xb::Value H_MESBAT(const std::string& text);
// H_ERRBAT: 0 nothing collected, 1 a message begins with "***", else 2;
// also assigned to X_RET.
int H_ERRBAT();

// The operation exists only in the Windows program: an error message that
// waits for a key, and false.
bool windows_only_operation();

}  // namespace ui
