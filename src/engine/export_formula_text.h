// The stored form of an export formula (CMPE_GETOPER, CMPE_PUTOPER): two
// lists of at most 15 operand texts, one per export column.
//
// A list is written as its texts, each right-trimmed between "{" and "}",
// one after the other; trailing empty texts are left out and empty texts
// before a non-empty one are written "{}". The second list, when it is not
// empty, follows the first after ";" (so a text whose first list is empty
// begins with ";{"). Texts read back padded to 100 characters.
//
// Reading: the text is trimmed. List 1 is empty when the text begins with
// ";{"; it is the whole text when the text holds no "};{" (or only at its
// start); otherwise the text up to the "}" of the first "};{". List 2 is
// what follows that ";" (or the ";" at the start). A non-empty list that
// does not begin with "{" or "}" or does not end with "}" is malformed.
// A text holding "}{" inside an operand cannot be read back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr std::size_t kExportOperands = 15;
constexpr std::size_t kExportOperandWidth = 100;

using ExportOperands = std::array<std::string, kExportOperands>;

// List 1 or 2 of a stored text; nullopt when the list is malformed.
std::optional<ExportOperands> read_export_operands(std::string_view text, int list);
// The written form of one list.
std::string write_export_operands(const std::vector<std::string>& texts);
// Both lists: the first, then ";" and the second when it is not empty.
std::string write_export_formula(const std::vector<std::string>& first, const std::vector<std::string>& second);

}  // namespace engine
