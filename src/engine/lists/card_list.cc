/*
 * Prints the records of the current work area as framed cards set side by side. card_list sorts
 * the fields into three parts by their mark, computes the card geometry and returns a print object
 * with a body block; nothing prints until that block runs. The block walks the area from its
 * current record, gathers up to per_row cards and writes them line by line across the row. It
 * holds a plain pointer to the area, which must still be open by then.
 */
#include "engine/lists/card_list.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/card_layout.h"
#include "engine/engine_files.h"
#include "engine/field_ids.h"
#include "engine/lists/list_fields.h"
#include "framework/services/company.h"
#include "print/job.h"
#include "print/list_driver.h"
#include "print/print_object.h"
#include "xbase/blanks.h"
#include "xbase/io/printer.h"
#include "xbase/table/areas.h"

namespace engine {

namespace {

using xb::Value;

constexpr int kContinuousPaper = 9999;

struct CardPlan {
  std::vector<ListField> header, left, right;
  CardGeometry geometry;
  std::vector<int> page_groups;  // the columns whose change starts a page
};

std::vector<CardField> card_fields(const std::vector<ListField>& fields) {
  std::vector<CardField> out;
  for (const ListField& f : fields) {
    out.push_back({xb::trim(f.field.screen_label()), f.field.type(), f.field.width(), f.field.decimals()});
  }
  return out;
}

// Labels, types and widths are taken just as in card_fields, because the geometry was computed
// from those.
std::vector<CardEntry> card_entries(xb::table::WorkArea& area, const std::vector<ListField>& fields,
                                    const CardPart& part) {
  std::vector<CardEntry> out;
  for (const ListField& f : fields) {
    const CardField field{xb::trim(f.field.screen_label()), f.field.type(), f.field.width(), f.field.decimals()};
    out.push_back({field.label, card_value(list_key_text(f.field, list_field_value(area, f)), field, part)});
  }
  return out;
}

std::vector<std::string> card_of_record(xb::table::WorkArea& area, const CardPlan& plan, const std::string& company,
                                        const std::string& period) {
  return card_lines(plan.geometry, company, period, card_entries(area, plan.header, plan.geometry.header),
                    card_entries(area, plan.left, plan.geometry.left),
                    card_entries(area, plan.right, plan.geometry.right));
}

// The raw field texts joined, compared only for equality. Without page columns the key is empty
// for every record, so only the first row starts a page.
std::string card_group_key(xb::table::WorkArea& area, const std::vector<int>& columns) {
  std::string key;
  for (int c : columns) key += area.raw(c);
  return key;
}

void card_down(const print::PrintObject& o, int rows) {
  xb::io::PrinterDevice& p = xb::io::printer();
  p.pos(p.prow() + rows, print::H_PGOFFSET(o));
}

// Prints the rows of cards from the current record to the end.
void print_card_rows(print::PrintObject& o, xb::table::WorkArea& area, const CardPlan& plan, int per_row) {
  const std::string company = xb::trim(services::X_SOCDATA("").str_or());
  const std::string period = list_period_name();
  std::optional<CardSpacing> spacing;
  bool first_row = true;
  std::string group;
  while (!area.eof()) {
    // Taken before the loop below moves the area. A record with another key waits for the next
    // row: with three cards per row and keys A, A, B the first row holds two cards.
    const std::string row_group = card_group_key(area, plan.page_groups);
    const bool group_starts = first_row || row_group != group;
    group = row_group;
    std::vector<std::vector<std::string>> cards;
    for (; !area.eof() && static_cast<int>(cards.size()) < per_row &&
           card_group_key(area, plan.page_groups) == row_group;
         area.skip(1)) {
      cards.push_back(card_of_record(area, plan, company, period));
    }
    // With per_row below 1 no record would be skipped and the outer loop would not end; card_list
    // also refuses such a definition.
    if (cards.empty()) break;
    const int height = static_cast<int>(cards.front().size());
    if (!spacing) {
      // Done on the first row, when a card's height is known. The margins must be read before
      // set_margins replaces them. The wider of the two margin pairs counts: 3 + 3 against 5 + 4
      // with width 80 gives a room of 89.
      const int room = std::max(o.left_even() + o.right_even(), o.left_odd() + o.right_odd()) + o.width();
      const int length = o.page_length() <= 0 ? kContinuousPaper : o.page_length();
      spacing = card_spacing(plan.geometry.width, height, room, length);
      o.set_margins(spacing->margin, o.right_odd(), spacing->margin, o.right_even());
      o.set_width(spacing->print_width);
      o.set_top_row(spacing->top_row);
      o.set_bottom_margin(spacing->bottom_margin);
    }
    const int vgap = spacing->vertical_gap;
    if (group_starts) {
      print::H_NEWPG(o, Value(), false, Value(false));
      // The line loop moves down one row before each line, hence the - 1: with a gap of 2 the
      // first line lands two rows below where H_NEWPG left the printer.
      card_down(o, vgap - 1);
    } else if (print::H_NEWPG(o, Value(2 * vgap + height - 1), false, Value(false))) {
      card_down(o, vgap);
    } else {
      card_down(o, 2 * vgap);
    }
    // Goes on both sides of a card, so a gap of 3 puts 6 blanks between neighbours. A negative gap
    // counts as 0, since the cast would turn it into a huge length.
    const std::string side(static_cast<std::size_t>(std::max(spacing->gap, 0)), ' ');
    for (int line = 0; line < height; ++line) {
      std::string text;
      for (const std::vector<std::string>& card : cards) {
        text += side;
        text += card[static_cast<std::size_t>(line)];
        text += side;
      }
      card_down(o, 1);
      print::H_PDEVOUT(Value(xb::rtrim(text)));
    }
    first_row = false;
  }
}

}  // namespace

std::optional<PreparedList> card_list(const ListDefinition& def) {
  if (def.cards < 1) return std::nullopt;
  xb::table::WorkArea* area = xb::table::work_areas().find(current_slot());
  if (!area) return std::nullopt;
  xb::table::work_areas().make_current(area->number());
  auto plan = std::make_shared<CardPlan>();
  for (const ListField& f : list_fields(std::atoi(def.number.c_str()))) {
    if (f.mark == 'X') plan->header.push_back(f);
    else if (f.mark == '1') plan->left.push_back(f);
    else if (f.mark == '2') plan->right.push_back(f);
  }
  plan->geometry = card_geometry(card_fields(plan->header), card_fields(plan->left), card_fields(plan->right));
  for (std::size_t level = 0; level < 2; ++level) {
    if (!def.page_breaks[level] || def.groups[level].empty()) continue;
    // A group field the area does not have gives a negative index and breaks no page.
    const int column = area->field_index(field_column(def.groups[level]));
    if (column >= 0) plan->page_groups.push_back(column);
  }
  print::NewPrint p;
  p.code = Value(current_code() + def.number);
  p.name = Value(current_entry().plural());
  p.header = Value(false);
  p.page_length = Value(0);
  p.top_row = Value(0);
  p.bottom_margin = Value(0);
  p.left_odd = Value(0);
  p.left_even = Value(0);
  print::PrintObject o = print::H_NEWPRINT(p);
  // A first width, which enters the room computed in print_card_rows and is then replaced there:
  // cards 38 wide, two per row, give 80.
  o.set_width((plan->geometry.width + 2) * def.cards);
  if (def.options.starts_with('8')) o.set_line_density(8, "");
  const int per_row = def.cards;
  xb::table::WorkArea* a = area;
  const Value body(xb::make_block([plan, a, per_row](std::span<const Value> args) {
    std::optional<print::PrintObject> object = print::PrintObject::of(args.empty() ? Value() : args[0]);
    if (object && plan->geometry.width > 0) print_card_rows(*object, *a, *plan, per_row);
    return Value();
  }));
  return PreparedList{o, body};
}

bool print_card_list(const ListDefinition& def) {
  if (std::optional<PreparedList> list = card_list(def)) print::X_LIST(list->object.value(), Value(), list->body, Value());
  return true;
}

}  // namespace engine
