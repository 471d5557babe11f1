// The script message window: ten lines of progress in a window of the
// "HELP" palette, written line by line while a script or an export works.
//
// INITMSG stores the title (general commands store their name before a
// run). NEWMSG opens the window, ten blank lines under the title centred in
// max(60, title length) columns (no title row when the title is empty), and
// shows "Asteptati !" on the help row. PUTMSG writes a text, padded or cut
// to the inner width, on the next free line; when all ten are used the
// lines move up by one. ENDMSG closes the window and puts back the help row
// as NEWMSG found it. While the window is open and the script waits for a
// key without time limit (INKEY(0)), the help row NEWMSG found is shown for
// the wait and "Asteptati !" comes back after it; a row something else
// wrote meanwhile (a question, a message) is left as it is.
//
// Misuse: a second NEWMSG shows "Fereastra de mesaje este creata !" and
// PUTMSG without a window "Fereastra de mesaje NU ESTE creata !" (error
// messages, waiting for a key). Inside a script run they then abort the run
// with status "R"; outside a run NEWMSG keeps the open window and PUTMSG
// writes nothing.
//
// The window is module state of the runtime; it stays on the screen,
// inactive, from NEWMSG to ENDMSG or the run's abort.
#pragma once

#include <string>
#include <vector>

namespace services::script {

inline constexpr int kMessageLines = 10;

void INITMSG(const std::string& title);
void NEWMSG();
void PUTMSG(const std::string& text);
void ENDMSG();

// The lines as they stand (empty when no window is open); for tests.
std::vector<std::string> message_lines();

}  // namespace services::script
