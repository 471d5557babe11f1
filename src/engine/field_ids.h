// Field ids inside stored expressions, and their translations.
//
// A field id is a file code of two characters followed by a suffix of up to
// four (J_01, J_A1, the bare code J_ for the row-type field), padded with
// blanks to six where it is stored. Inside an expression an id is a token:
// a run of token characters (upper-case letters, digits, "_") that starts with
// a letter or "_", is 2 to 6 characters long, and begins exactly with the
// code of a declared engine file. Lower-case names are never ids, and a
// longer token that merely begins with a code is not one either. The scanner
// knows no string literals: ids inside quoted text are translated too.
//
// Everything here is pure: the declared codes are handed in (see
// engine_files.h for the ones of the running program).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The declared file codes, upper-cased; an empty code never matches.
using FileCodes = std::vector<std::string>;

// The character classes of the scanner.
bool is_id_first_char(char c);
bool is_id_token_char(char c);

// True when the token (no blanks) is a field id of one of the codes.
bool is_field_id(std::string_view token, const FileCodes& codes);

// The column of a field: "S" + the id without its padding; an empty id (or
// one of blanks only) is returned unchanged.
std::string field_column(std::string_view id);

// The text, trimmed at both ends, with every field id replaced by what
// `translate` gives for it; an empty text is returned unchanged.
using IdTranslation = std::function<std::string(std::string_view id)>;
std::string translate_ids(std::string_view text, const FileCodes& codes, const IdTranslation& translate);

// The first field id in the text, or "".
std::string first_field_id(std::string_view text, const FileCodes& codes);

// Every whole-token occurrence of `old_id` (right-trimmed) replaced by
// `new_id` (right-trimmed). The search runs from the right end; a match counts
// when the characters around it are not token characters.
std::string replace_field_id(std::string_view text, std::string_view old_id, std::string_view new_id);

// True when the trimmed id occurs in the text as a whole token.
bool contains_field_id(std::string_view text, std::string_view id);

// Every "S"+old_code replaced by "S"+new_code (column names retargeted).
std::string retarget_columns(std::string_view text, std::string_view old_code, std::string_view new_code);

// The inverse translation: references to columns of `code` ("S"+code...,
// code+"->S"+code...) back to field ids.
std::string columns_to_ids(std::string_view code, std::string_view text);

// A key text of file `key_code` rewritten over the current file's field
// variables: blanks removed, a trailing "S"+key_code (the row-type column)
// becomes the literal "T", then every "S"+key_code becomes current_code.
std::string key_over_current_file(std::string_view key, std::string_view key_code, std::string_view current_code);

// The field an index key begins with, padded to six, when the key (blanks
// removed, a leading H_DTOC( of a date key and a leading DESCEND( dropped)
// begins with "S"+code; else "".
std::string index_lead_field(std::string_view key, std::string_view code, const FileCodes& codes);

// The runtime type of a value of an engine field of type `type`: "T" and "F"
// give "C", and with mode "D" (the value as the record holds it) a memo "M"
// gives "C" too; other letters stay.
std::string runtime_type_of_field(std::string_view type, std::string_view mode);

}  // namespace engine
