// Reading an update file into its script text (the layout and limits are in
// update_format.h). Nothing here runs or changes anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace updates {

// The script text of an update file's bytes; nullopt when the bytes break
// the layout or a limit.
std::optional<std::string> read_update_bytes(std::string_view bytes);

// One block (8-byte length, then the zlib stream) inflated; nullopt unless
// it inflates to exactly the length it declares, within kMaxBlockText.
std::optional<std::string> ZIPUNCOMPRESS(std::string_view block);

// Reads the file at `path` into `text`: false when it cannot be read, is
// larger than kMaxUpdateFile or breaks the layout (then `text` is empty).
bool X_UUP(const std::string& path, std::string& text);

}  // namespace updates
