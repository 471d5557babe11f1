// The dialogs of an update: the choice of the source, the gates that end it
// (each with " Abandon "), the update's messages and the question whether
// to run it. Each returns what the user chose and changes nothing.
#pragma once

#include <string>
#include <vector>

namespace updates {

enum class SourceChoice { MakerPage, Alternative, Cancelled };

// The source dialog shown when H_UPD_LINK is set.
SourceChoice ask_update_source(const std::string& alternative);

// A warning dialog: the title line, "", the lines, "" and " Abandon ".
void show_update_refusal(const std::string& title, const std::vector<std::string>& lines);

// The block's messages under the title centred in w (the longest of title
// and messages, at most 60), then "" and " Abandon " (warning palette);
// with `ask`, in the normal palette, then "", " Executati ?" and the
// buttons " DA " and " NU ": true only for " DA ".
bool show_update_messages(const std::string& title, const std::vector<std::string>& messages, bool ask);

}  // namespace updates
