// Pending record writes of a table, kept in a small file beside it (the
// table's name with the extension .dbj, in the case of the table's), so a
// process killed in the middle of writing a record leaves something that
// completes it.
//
// The kernel copies a write page by page and stops between two pages when
// the process is being killed: a record that crosses a 4 KiB page of the
// table file can be left half new. Before such a record is written, its new
// image goes whole into the writer's slot of this file, then the slot's
// header (one 32-byte write inside the first page, which a kill cannot
// split) with a checksum; after the record is written the header is
// cleared. Whoever next holds that record (the station that locks it, or the
// next writable open) finds an intent whose writer is gone and writes the
// image again; an intent that is incomplete (its checksum fails) was never
// followed by the record write and is discarded.
//
// Layout: page 0 holds 128 slot headers of 32 bytes
//   magic u32 ("VMI1": a record image, "VMIR": a whole-table rebuild,
//   "VMIA": an append whose keys are not all in yet, "VMIB": a batch of
//   appends from the record named to the end of the table whose keys are
//   not all in yet, "VMIK": a change of a record's keys whose record is not
//   written yet),
//   record number u32, record length u32 (for a rebuild, an append or a
//   key change: the number of indexes its writer had open), 0 u32 (for
//   those: a hash of those indexes' names), table identity u64 (the
//   file's inode), checksum u64 (FNV-1a over the header's first 24 bytes
//   and the image);
// slot k's image follows at 4096 + k x record length (rounded up to 16).
// An append is announced before its record goes in and cleared once every
// index holds its keys: a writer killed in between leaves the record number,
// and the next writable open puts its keys into the orders it opens (readers
// step over it meanwhile). A key change is announced the same way before
// its index entries move (each index in one update: the new key in, the old
// one out) and cleared once its record is written (in exclusive use, by
// the writer's next intent or its close): the record on file then
// says which keys the indexes must hold, so a repairer puts the key of the
// record as it finds it back in (an entry of the new key left for a record
// still old is a leftover, dropped as such). A record that crosses a page
// is written through the same slot: its image intent replaces the
// announcement, whose index work is done by then.
// Each writing open owns one slot for its life: an open-file-description
// write lock on byte 2^40 + k of this file. A slot whose lock is free has no
// living writer. The table, memo and index files are untouched by all this,
// so other programs read and write them as before and ignore this file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xbase/table/file.h"

namespace xb::table {

// The indexes a writer had open, as its rebuild or append intent names
// them: how many, and a hash of their file names (without directory, upper
// case, sorted). A repairer clears such an intent only once its own orders
// include every one of them; until then later opens repair again.
struct OrderSet {
  std::uint32_t count = 0;
  std::uint32_t hash = 0;
};
OrderSet order_set(const std::vector<std::string>& index_paths);
// Whether the indexes at `index_paths` include the set `s` (a set of none,
// as intents written before sets were named hold, is included in any).
bool includes(const std::vector<std::string>& index_paths, OrderSet s);

// An intent left by a writer that is gone; its slot is held by this open
// until cleared or let go.
struct Orphan {
  int slot = -1;
  std::uint32_t recno = 0;   // 0: a whole-table rebuild was under way
  bool complete = false;     // the image is whole (checksum right)
  bool append = false;       // an append killed before its keys were all in
  bool key_change = false;   // a key change killed before its record was written
  bool batch = false;        // an append (above) of every record from recno on
  OrderSet orders;           // a rebuild's or an append's writer's indexes
  std::vector<char> image;
};

class IntentLog {
 public:
  // `table_path` is the table file; `identity` its inode.
  IntentLog(FileSystem& fs, const std::string& table_path, std::uint64_t identity, int record_length);
  ~IntentLog();
  IntentLog(const IntentLog&) = delete;
  IntentLog& operator=(const IntentLog&) = delete;

  static std::string path_for(const std::string& table_path);
  const std::string& path() const { return path_; }
  bool reserved() const { return slot_ >= 0; }
  // The table file was replaced (PACK, ZAP): intents name the new one.
  void rebind(std::uint64_t identity) { identity_ = identity; }

  // Claims this open's slot and the room for its image (creating the file).
  // 0, or the errno that stopped it (ENOSPC: a full disk); nothing is
  // claimed then.
  int reserve();
  // Writes the intent to put `image` (recno 0: a rebuild, no image) in
  // whole; reserve() has succeeded. 0 or errno.
  int begin(std::uint32_t recno, const char* image, OrderSet orders = {});
  // Announces the append of record `recno` (no image). 0 or errno.
  int begin_append(std::uint32_t recno, OrderSet orders);
  // Announces the append of records `first` to the end of the table, a
  // batch whose keys go in together (no image). 0 or errno.
  int begin_append_batch(std::uint32_t first, OrderSet orders);
  // Announces a change of record `recno`'s keys (no image). 0 or errno.
  int begin_key_change(std::uint32_t recno, OrderSet orders);
  // Clears this open's intent (a failure is left: replaying the intent
  // writes what was written).
  void end();
  // Leaves a key change whose record is written announced until this
  // open's next intent takes the slot over, or its close clears it: a
  // repairer finds its record keyed already. One write less a change.
  void end_later() { stale_ = slot_ >= 0; }

  // Intents whose writer is gone, for record `recno` (0: any). With
  // `claim`, each slot found is locked by this open until clear() or
  // let_go(); without, the slots are only looked at (read-only opens).
  std::vector<Orphan> orphans(std::uint32_t recno, bool claim);
  void clear(const Orphan& o);
  void let_go(const Orphan& o);

  // The images of complete intents for records first..last, whoever wrote
  // them, looked at without locks (a slot rewritten meanwhile fails its
  // checksum and is left out). For readers that hold no record lock: a
  // record a writer was killed in the middle of is read as its image. The
  // caller reads the record first, then asks (the intent is written before
  // the record, so one that tore it is seen).
  using Images = std::vector<std::pair<std::uint32_t, std::vector<char>>>;
  Images images(std::uint32_t first, std::uint32_t last);
  // images() and orphans(0, false) from one look at the file (a read-only
  // open's look for a killed writer made with the read of its first
  // records): the intents whose writer is gone go to `gone`.
  Images look(std::uint32_t first, std::uint32_t last, std::vector<Orphan>& gone);
  // The records of announced appends and key changes, whoever announced
  // them (living or gone), looked at without locks.
  std::vector<std::uint32_t> announced();
  // The first records of announced batches of appends, the same way.
  std::vector<std::uint32_t> announced_batches();

  // A clean close: when no other open holds a slot and no intent is
  // pending, the file goes (the last writer takes it with it). Never raises.
  void close_clean();

 private:
  // orphans() and images() over the file's first page, read by the caller.
  std::vector<Orphan> orphans_in(const std::uint8_t* page, std::uint32_t recno, bool claim);
  Images images_in(const std::uint8_t* page, long got, std::uint32_t first, std::uint32_t last);
  // The records named by the valid slots of either kind, without locks.
  std::vector<std::uint32_t> announced_records(std::uint32_t kind, std::uint32_t other_kind);
  // Opens the file when it is there (or creates it); false when it is not.
  bool open(bool create);
  // Whether the open file still is the one at path_ (a last writer may
  // have removed it meanwhile).
  bool still_there();
  std::int64_t image_offset(int slot) const;
  int announce(std::uint32_t magic, std::uint32_t recno, OrderSet orders);

  FileSystem& fs_;
  std::string path_;
  std::uint64_t identity_;
  int record_length_;
  File file_;
  int slot_ = -1;  // this open's slot, once reserved
  bool stale_ = false;  // the slot holds an intent whose work is done
  // A slot header write's result; a written one took the slot over.
  int written(int err) {
    if (err == 0) stale_ = false;
    return err;
  }
};

}  // namespace xb::table
