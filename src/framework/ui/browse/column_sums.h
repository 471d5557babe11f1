// Column sums and counts over a browse's filtered set (Ctrl T, Alt T, and
// the global keys F4 / Shift F4 through H_SUMCOL / H_CONTCOL).
//
// The sum window (a numeric column): 9 rows by 63 columns at top = max(browse
// bottom - 11, 4), left = max(browse left + (right - left) / 2 - 31, 2),
// titled H_PADL("Suma " + trimmed heading, 32) + "   Nr.articole      Media ";
// from the first record of the set to its end, each value is added to the
// total and to the positive, negative or zero figures; the figures are
// redrawn after every 100 records. Row r = top + 3: "TOTAL:" at L+2, the sum
// at L+19, the count at L+38, the mean (0 without records) at L+46; r+1 a
// line of 61 "-"; r+2 "d.c. pozitive", r+3 "     negative" with sum, count
// and mean; r+4 "     zero" with the count of zeros. Counts use "9999999";
// sums and means sum_picture(column picture).
//
// The count window (any other column): 5 rows by 41 columns at top =
// max(browse bottom - 6, 4), left = H_WLEFT(40); "Numar articole selectate: "
// and the count at window column 27 with "999,999,999".
//
// A key breaks the scan (with the browse's uninterruptible flag on, only
// Esc); a broken scan gives the invalid-key signal. Unless the breaking key
// was Esc, the figures are shown and "Apasati orice pentru continuare"
// waits for a key. The table's record is put back afterwards.
#pragma once

#include <string>
#include <string_view>

#include "framework/ui/browse/filtered_set.h"
#include "xbase/value.h"

namespace ui::browse {

struct ColumnTotals {
  double sum = 0, positive = 0, negative = 0;
  long count = 0, positives = 0, negatives = 0, zeros = 0;
  void add(double v);
};

// The picture of sums and means: only "9" and "." (or empty) with d
// decimals gives (15 - d - 1) nines, "." and d nines ("999999999999999"
// for d = 0); any other picture "999999999999.99".
std::string sum_picture(std::string_view column_picture);

struct BrowseRect {
  int top, left, bottom, right;
};

// The sum or count window for the column (value block, heading, picture)
// over the set. `uninterruptible`: only Esc breaks the scan.
void sum_window(FilteredSet& set, const xb::Value& value, const std::string& heading, const std::string& picture,
                const BrowseRect& browse, bool uninterruptible);
void count_window(FilteredSet& set, const BrowseRect& browse, bool uninterruptible);

// H_SUMCOL / H_CONTCOL: with a browse or a menu bar active, Ctrl T (532) or
// Alt T (276) into the keyboard buffer; elsewhere the invalid-key signal.
void H_SUMCOL();
void H_CONTCOL();

}  // namespace ui::browse
