// The markers of an update script and the gates an update passes before it
// may run. Pure functions of the text and the database's version: nothing
// here runs the script or touches a table.
//
// A script reads, line by line (each line trimmed, none longer than
// kMaxScriptLine):
//   //Inceput update:<version>      the header
//   //V <database version>          opens the messages for databases at that
//                                   version (a prefix match: "//V 3.3" fits
//                                   V 3.30 to V 3.39, a bare "//V" fits all)
//   //#DO                           inside the matching block: may run
//   other lines of the block        messages, from their 3rd character
//   //Inceput script ... //Sfarsit script    the body
//   //Sfarsit update:<version>      the closing line; what follows is ignored
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updates {

struct UpdateScript {
  bool well_formed = false;  // header, body and closing line all there
  std::string version;       // the update's version, trimmed
  bool block_found = false;  // a "//V" block fits the database's version
  std::vector<std::string> messages;  // the block's messages (a blank line first)
  bool may_run = false;      // the block holds "//#DO"
  std::string body;          // the lines between the body markers, each after CR LF
};

UpdateScript parse_update_script(std::string_view text, std::string_view db_version);

enum class UpdateGate {
  Malformed,     // "Fisier update, structura eronata!"
  OlderUpdate,   // the database is at a later version
  SameVersion,   // the database is already at this version
  NoBlock,       // no block for the database's version
  NotAllowed,    // the block has no "//#DO": its messages and " Abandon "
  Ask,           // messages to show, then " Executati ?"
  Run,           // runs without a question
};

UpdateGate update_gate(const UpdateScript& script, std::string_view db_version);

// The dialog line of the gates that end the update before any message is
// shown (Malformed, OlderUpdate, SameVersion, NoBlock); "" for the others.
std::string update_gate_text(UpdateGate gate, std::string_view db_version, std::string_view update_version);

}  // namespace updates
