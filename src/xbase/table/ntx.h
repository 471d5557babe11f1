// One open NTX index: its B-tree, walked and updated copy-on-write.
//
// Keys are fixed-size byte strings compared with memcmp; equal keys are kept
// in record-number order. The object owns its descriptor.
//
// Every change made inside one outermost write Access (one insert, one
// remove, or several: a record's old key out and its new key in) builds its
// pages in memory and reaches the file when the scope ends. An update that
// changes one leaf alone (no split, no merge, no entry of an upper page)
// writes that leaf where it is, in one write of one page, which a kill
// cannot split; then the header, with a new change counter. Any other update
// is written copy-on-write: its pages go to free pages or past the end of
// the file, and one write of the header's root switches the tree from the
// old version to the new one. Only then do the replaced pages join the free
// list, which later updates take from before growing the file. A process
// killed at any moment leaves the old tree or the new one (at worst a few
// pages that belong to neither); a failed write (a full disk) leaves the old
// one. A scope left by an exception writes nothing.
//
// An update its writer declares repairable entry by entry (write_leaves_apart:
// a key change announced in the table's intent file, whose repair puts the
// record's key back as the record holds it) writes each leaf it changes in
// place too, one after another: a kill in between leaves some of its entries
// in and some not (an entry added is written before one taken out), never a
// tree out of shape.
//
// Sharing: every operation runs inside an Access scope. In shared mode the
// outermost scope takes the index lock (byte 1 000 000 000 of the file: a
// read lock to walk, a write lock to change) and re-reads the header; when
// the change counter, root or free list moved since the last look, the page
// cache is dropped and every cursor is re-found by its (key, record) pair, so
// pages another station split or freed are never used. A walk or seek of
// its own (first, last, next, prev, the seeks) first reads the header
// without the lock: when nothing moved, the cached pages are the live tree's
// (a writer writes only pages outside it before its header switch) and no
// lock is needed; the lock is taken only to read a page from the file, and
// when the header moved by then the operation starts again under the lock.
// The header's 16-bit counter goes round after 65,536 updates: an open that
// has not looked at the header for a tenth of a second reads its pages again
// rather than trust an unchanged counter.
//
// While the table's file lock is held by this open's work area (shared use,
// set_table_held), no station changes the index: another station updates
// it only holding the record whose keys change or the file lock (both
// inside the file lock's range), and rebuilds it in place only holding the
// file lock (INDEX ON writes a new file). So the
// header is looked at once after the lock is taken (as above, the pause
// rule included); until the lock goes, walks and seeks use the cached pages
// without looking again and read a missing page without the index lock.
// Exclusive and
// read-only opens cache freely (the cache is bounded, so memory stays flat
// with the size of the index).
//
// Damage (pages outside the file, a bad page, a walk that does not end, keys
// out of order) is reported through the error block naming the file.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xbase/table/file.h"
#include "xbase/table/ntx_format.h"

namespace xb::table {

class Ntx {
 public:
  // `held` (shared use): the header is read under the index's read lock,
  // which stays held as one read Access until end_opening() (or the first
  // write Access, which ends it first), so that the checks that follow an
  // open look at the index under the same hold as its header: an opener
  // reads the header once. The opener ends it before anything it may wait
  // for (see WorkArea::add_index).
  Ntx(File file, bool shared, bool held = false);
  // Puts the pages this open freed and kept for its next updates on the
  // file's free list.
  ~Ntx();
  Ntx(const Ntx&) = delete;
  Ntx& operator=(const Ntx&) = delete;

  const std::string& path() const { return file_.path(); }
  // Hands the written pages to the disk.
  void sync() const { file_.sync(); }
  const ntx::Header& header() const { return header_; }
  int key_size() const { return header_.key_size; }

  // A locked (shared mode) look at the index for the scope's lifetime. The
  // outermost write scope is one update: its changes reach the file together
  // when it ends normally (a write failure is raised from the destructor),
  // and are dropped when it ends by an exception.
  class Access {
   public:
    // `optimistic` (a read of Ntx's own): no lock while the cache serves.
    Access(Ntx& ntx, bool write, bool optimistic = false);
    ~Access() noexcept(false);
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

   private:
    Ntx& ntx_;
    bool outer_;
    int exceptions_;
  };

  // A position in the index: the current entry and the pages leading to it.
  struct Cursor {
    std::vector<std::pair<std::uint32_t, int>> path;  // (page, position) from the root
    std::string key;
    std::uint32_t recno = 0;
    std::uint64_t stamp = 0;  // the index view it was built on
    bool on = false;          // false: not on an entry
  };

  // Moves to the first / last entry; false when the index is empty.
  bool first(Cursor& c);
  bool last(Cursor& c);
  // Moves to the next / previous entry; false (cursor off) past the end.
  bool next(Cursor& c);
  bool prev(Cursor& c);
  // Moves to the first entry whose key begins with bytes >= `key` (only the
  // first key.size() bytes take part); false when there is none.
  bool seek(Cursor& c, std::string_view key);
  // Moves to the last entry whose first key.size() bytes are <= `key`.
  bool seek_last(Cursor& c, std::string_view key);
  // Moves to the first entry >= (key, recno); `exact` tells whether it is
  // that very entry.
  bool seek_entry(Cursor& c, std::string_view key, std::uint32_t recno, bool& exact);
  // True when some entry has exactly this key.
  bool contains_key(std::string_view key);
  // The keys on the root page: a cheap sample of what the index holds.
  std::vector<std::string> root_keys();

  // Whether the table's file lock is held by this open's work area (see
  // above). Set once the lock is taken, cleared before it goes.
  void set_table_held(bool held);
  // Ends the hold an open with `held` took (nothing otherwise).
  void end_opening();
  bool opening() const { return opening_; }

  // Inside a write Access: this update may write the leaves it changes in
  // place one by one (see above). For updates whose every entry the table's
  // intent file repairs on its own; the scope's end forgets it.
  void write_leaves_apart() { leaves_apart_ = true; }

  // Adds an entry (keys shorter than the key size are padded with blanks).
  // An entry already present is left alone.
  void insert(std::string_view key, std::uint32_t recno);
  // insert() of many entries, which come in (key, record) order, in the
  // scope's one update: each leaf they go to is read and written once for
  // as many of them as it has room for (ntx_bulk.cc). A page that fills as
  // a run of them goes past its last entry stays full, the run going on in
  // a new page (median splits would leave every such page half empty).
  void insert_sorted(const std::vector<std::pair<std::string, std::uint32_t>>& entries);
  // Removes an entry; false when it was not there.
  bool remove(std::string_view key, std::uint32_t recno);

  // Replaces the whole tree with the given entries, which must come in
  // (key, record) order: next() gives each in turn and false at the end.
  void rebuild(std::uint64_t count, const std::function<bool(std::string& key, std::uint32_t& recno)>& next);

  // Writes a new, empty index file with this header (root and free list
  // are set here). The file must be open for writing.
  static void write_empty(const File& file, ntx::Header header);

 private:
  struct Item {
    std::uint32_t child = 0;
    std::uint32_t recno = 0;
    std::string key;
  };
  struct Node {
    std::uint32_t offset = 0;
    std::vector<Item> items;
    std::uint32_t right = 0;  // rightmost child
  };
  using Page = std::array<std::uint8_t, ntx::kPageSize>;

  // The open's hold ended before a write Access (see the constructor).
  Ntx& ready_for(bool write);
  void begin(bool write, bool optimistic);
  void end(bool keep);
  void lock_index(bool write);
  void unlock_index();
  // Whether the header on file is the one this open knows (one read), and
  // was seen so shortly before that its counter cannot have gone round.
  bool header_unchanged();
  // A lock-free read scope about to read a page from the file: takes the
  // read lock; when the header moved meanwhile, raises Moved (the cache is
  // dropped) and the operation runs again under the lock.
  struct Moved {};
  void lock_for_page();
  // Runs a read operation in its own scope, optimistic first; `c` is put
  // back as it was before a second try.
  template <class Fn>
  auto reading(Cursor* c, Fn&& fn);
  void write_header();
  // Writes the update's pages and switches the root to them; abandon()
  // forgets them.
  void commit();
  // The update's changed leaves written where they are, when it changes
  // only leaves (and only one, unless leaves_apart_); false otherwise.
  bool commit_in_place();
  void abandon();
  // Puts a copy of each page of the path from the root into the update, so
  // that each one moves when its child does.
  void touch_path(const std::vector<std::pair<std::uint32_t, int>>& path);
  void check_header();
  const std::uint8_t* page(std::uint32_t offset);
  void check_page(std::uint32_t offset, const std::uint8_t* p);
  int count(const std::uint8_t* p) const;
  std::uint32_t child(const std::uint8_t* p, int i) const;
  std::uint32_t item_recno(const std::uint8_t* p, int i) const;
  const char* item_key(const std::uint8_t* p, int i) const;
  int compare_entry(const std::uint8_t* p, int i, std::string_view key, std::uint32_t recno) const;

  // Re-finds a cursor built on an older view; `exact` as in seek_entry.
  bool revalidate(Cursor& c, bool& exact);
  void set_current(Cursor& c);
  void descend_first(Cursor& c, std::uint32_t page);
  void descend_last(Cursor& c, std::uint32_t page);
  template <class Compare>
  bool descend_to(Cursor& c, Compare compare, bool last, bool* exact);
  void check_order(const Cursor& c, const std::string& before, std::uint32_t before_recno, bool forward);

  Node load(std::uint32_t offset);
  void store(const Node& n);
  void encode(const Node& n, std::uint8_t* out) const;
  std::uint32_t allocate();
  void release(std::uint32_t offset);
  std::uint32_t child_of(const Node& n, std::size_t k) const { return k < n.items.size() ? n.items[k].child : n.right; }
  void set_child(Node& n, std::size_t k, std::uint32_t page) {
    if (k < n.items.size()) n.items[k].child = page;
    else n.right = page;
  }
  void fix_underflow(std::vector<std::pair<std::uint32_t, int>>& path, std::size_t level);
  // insert(); `full_left`: a page that overflows by the entry going in last
  // is split just before that entry, not at its median.
  void insert_entry(std::string_view key, std::uint32_t recno, bool full_left);
  std::string padded(std::string_view key) const;

  File file_;
  bool shared_;
  ntx::Header header_;
  std::int64_t size_ = 0;
  // The update being built: new versions of pages (under the offset the
  // tree knows them by, or a number above the file for a new page) and the
  // pages it takes out of the tree.
  std::unordered_map<std::uint32_t, std::unique_ptr<Page>> pending_;
  std::vector<std::uint32_t> released_;
  // Pages freed by this open's updates, taken first by its next ones: out
  // of the tree and known to no one else, they need no write to be freed or
  // taken. They join the file's free list when they grow many and when the
  // index is closed (a process killed before leaves them unused). In shared
  // mode they are kept only under the spares lock (ntx_format.h), which
  // keeps another station's rebuild from cutting them off the file; an open
  // that cannot take it gives them back at once.
  std::vector<std::uint32_t> spare_;
  void give_back_spare();
  bool keeps_spares();
  bool spares_locked_ = false;
  // The links of free pages as this open last wrote them (page -> next),
  // while the header is the one it wrote: taking those pages back needs no
  // read of their links. Forgotten when the header moves.
  std::unordered_map<std::uint32_t, std::uint32_t> links_;
  std::uint32_t next_new_ = 0;
  std::uint32_t root_before_ = 0;
  bool is_new(std::uint32_t id) const { return id > kNewPages; }
  static constexpr std::uint32_t kNewPages = 0xF0000000u;
  static constexpr std::uint32_t kFirstNewPage = 0xFFFFFC00u;
  // Pages read, bounded: leaves go first (oldest first), the upper levels
  // that every seek passes through stay.
  std::unordered_map<std::uint32_t, std::unique_ptr<Page>> cache_;
  std::deque<std::uint32_t> leaves_;
  // The leaves this open's updates wrote stay in the cache too, but only the
  // latest few: a long run of appends leaves page after page behind it that
  // it never comes back to, and must not keep the new index in memory. The
  // set holds the cached ones, the queue their order (with offsets since
  // replaced, dropped now and then).
  // A leaf rewritten in place of one read from the file (a key changed
  // where a seek had been) counts as read instead: it replaces that page
  // one for one, and reading it again at its next change would cost a call.
  std::unordered_set<std::uint32_t> written_;
  std::deque<std::uint32_t> written_order_;
  void cache_written(std::uint32_t offset, std::unique_ptr<Page> p, bool as_read);
  void uncache(std::uint32_t offset) {
    cache_.erase(offset);
    written_.erase(offset);
  }
  void drop_cache() {
    cache_.clear();
    leaves_.clear();
    written_.clear();
    written_order_.clear();
  }
  std::uint64_t stamp_ = 1;
  double header_seen_ = 0;  // the runtime clock's monotonic time of the last look
  bool table_held_ = false;  // the table's file lock is held (shared use)
  bool held_view_ = false;   // and the header was looked at since it was taken
  int depth_ = 0;  // nesting of Access scopes
  bool opening_ = false;  // the open's hold is the outermost scope
  bool locked_ = false;    // the scope holds the index lock
  bool unlocked_ = false;  // a read scope running on the cache without it
  bool writing_ = false;
  bool changed_ = false;
  bool leaves_apart_ = false;
};

}  // namespace xb::table
