// The journal file's bytes: building its header and record heads, reading a
// whole journal back, and writing it so that a process killed (or a machine
// stopped) at any point leaves a journal that undoes exactly what was
// changed.
//
//   header (29 bytes): workstation id padded to 15, application code,
//                      "dd/mm/yy", "hh:mm"
//   records: an 18-byte head (data length right-aligned in 6, "     0" for
//            "A" and "D"; alias padded to 4; record number right-aligned in
//            7; the operation "E", "A" or "D") followed, for "E", by the
//            before-image: the deletion flag and every field at its width
//   the end mark: a head position holding "#"; 18 "#" always follow the
//            last record.
//   the appended records' identities, after the end mark (where a reader
//            that stops at the end mark never looks, so a journal stays
//            what every earlier reader accepts): "VMJA", their count
//            right-aligned in 6, then per identity the alias padded to 4,
//            the record number right-aligned in 7 and 16 hex digits (the
//            FNV-1a hash of a record image, or 16 "-" for the mark that an
//            "A" entry was written with identities), then 16 hex digits
//            hashing the block. A newer block is written after the last
//            one; a reader takes the last whole one. A journal without any
//            is read as before: an "A" entry undoes whatever record has its
//            number.
//
// Write order: a record's head position already holds the end mark, so its
// data and the next end mark are written (and synced) first, and its head
// last (synced again); a reader that stops at the first "#" never sees half
// a record. A journal is created whole: its 47 bytes go to a scratch file,
// are synced, and the scratch file is renamed to the journal's name, so a
// journal never exists without its header. The directory is synced after
// the rename and after the erase.
//
// Every file call goes through the runtime's file system; a failure sets
// FERROR and ends the program through H_FILEERR ("Eroare DOS ...").
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services::journal {

inline constexpr std::size_t kHeader = 29;
inline constexpr std::size_t kHead = 18;
// Record numbers have 7 digits in a head.
inline constexpr std::uint32_t kMaxRecno = 10000000;

struct Record {
  std::string alias;
  std::uint32_t recno = 0;
  char op = 'E';
  std::string data;  // the before-image ("E" only)
};

// One identity of an appended record: the mark (no image) or the hash of
// an image the record was given.
struct Identity {
  std::string alias;
  std::uint32_t recno = 0;
  std::optional<std::uint64_t> image;
  bool operator==(const Identity&) const = default;
};
std::uint64_t image_hash(std::string_view bytes);
// The block after the end mark holding `ids` (empty: nothing).
std::string identities_bytes(const std::vector<Identity>& ids);

struct Header {
  std::string station;  // as stored, padded
  std::string code;
  std::string date;  // "dd/mm/yy"
  std::string time;  // "hh:mm"
};

std::string end_mark();
std::string header_bytes(const std::string& station, const std::string& code, const std::string& date,
                         const std::string& time);
std::string head_bytes(const Record& r);

// Reads a whole journal: its header and its records up to the end mark.
// Nothing when the bytes are damaged: a header or head cut short, data cut
// short, a head that is not one of ours (lengths and numbers not
// right-aligned digits, an unknown operation, data on "A"/"D" or none on
// "E"), or no end mark.
struct Contents {
  Header header;
  std::vector<Record> records;
  std::vector<Identity> identities;  // from the last whole block, if any
};
std::optional<Contents> parse(std::string_view bytes);

// ---- Durable writes ----

// Creates `file` holding `bytes`, whole or not at all (scratch file, sync,
// rename, directory sync).
void create_whole(const std::string& file, const std::string& bytes);
// Appends a record at `offset`, where the end mark stands, in the crash-safe
// order, with `after` (an identities block) written behind the new end mark
// together with its data; returns the new offset of the end mark.
std::int64_t append_record(const std::string& file, std::int64_t offset, const Record& r,
                           const std::string& after = {});
// Appends several records at once in the same order: a reader sees all of
// them or none; two syncs whatever their number.
std::int64_t append_records(const std::string& file, std::int64_t offset, const std::vector<Record>& rs,
                            const std::string& after = {});
// Writes `bytes` at `offset` past the end mark and syncs.
void write_after_end(const std::string& file, std::int64_t offset, const std::string& bytes);
// Reads the file (at most `limit` bytes); nothing when it cannot be opened.
std::optional<std::string> read_all(const std::string& file, std::size_t limit = SIZE_MAX);
// Erases a file and syncs its directory; false when it is still there.
bool erase(const std::string& file);

}  // namespace services::journal
