// A line with its gap behaves as a plain string whatever the place of the
// gap: every operation checked against std::string, the gap moved back and
// forth by inserts and erases at changing places.
#include "xbase/term/text_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace xb {
namespace {

void expect_same(const TextLine& line, const std::string& model, int step) {
  ASSERT_EQ(line.size(), model.size()) << step;
  ASSERT_EQ(line.str(), model) << step;
  ASSERT_TRUE(line == model) << step;
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(line[i], model[i]) << step << " at " << i;
}

TEST(TextLine, EveryOperationAsAPlainStringWhereverTheGapIs) {
  std::mt19937 random(38);
  TextLine line("start of the line");
  std::string model = "start of the line";
  for (int step = 0; step < 3000; ++step) {
    const std::size_t at = random() % (model.size() + 1);
    const std::size_t n = random() % 5;
    switch (random() % 10) {
      case 0: line.insert(at, n, 'x'); model.insert(at, n, 'x'); break;
      case 1: line.insert(at, "ab c"); model.insert(at, "ab c"); break;
      case 2: line.erase(at, n); model.erase(at, n); break;
      case 3: line += "tail"; model += "tail"; break;
      case 4: line.append(n, '-'); model.append(n, '-'); break;
      case 5: line.resize(at, ' '); model.resize(at, ' '); break;
      case 6: line.resize(model.size() + n, '.'); model.resize(model.size() + n, '.'); break;
      case 7:
        if (at < model.size()) {
          line[at] = 'Q';
          model[at] = 'Q';
        }
        break;
      case 8: {
        const TextLine other(model.substr(0, n));
        line += other;
        model += model.substr(0, n);
        break;
      }
      default:
        ASSERT_EQ(line.substr(at, n + 3), model.substr(at, n + 3)) << step;
        ASSERT_EQ(line.find(' ', at), model.find(' ', at)) << step;
        ASSERT_EQ(line.rfind(' ', at), model.rfind(' ', at)) << step;
        ASSERT_EQ(line.rfind(' '), model.rfind(' ')) << step;
        {
          std::string part = "|";
          line.append_to(part, at, n + 3);
          ASSERT_EQ(part, "|" + model.substr(at, n + 3)) << step;
        }
        {
          // In place unless the gap falls inside.
          const std::string_view in_place = line.view(at, n + 3);
          if (!in_place.empty()) {
            ASSERT_EQ(in_place, model.substr(at, n + 3)) << step;
          }
          // The rest cut into pieces (an empty one first) taken at once.
          std::vector<std::size_t> ends{at};
          while (ends.back() < model.size()) ends.push_back(std::min(model.size(), ends.back() + n + 1));
          std::vector<TextLine> pieces(ends.size());
          line.pieces(at, ends.data(), ends.size(), pieces.data());
          for (std::size_t k = 0; k < ends.size(); ++k) {
            const std::size_t from = k == 0 ? at : ends[k - 1];
            ASSERT_EQ(pieces[k].str(), model.substr(from, ends[k] - from)) << step << " piece " << k;
            ASSERT_EQ(pieces[k].capacity(), ends[k] - from) << step << " piece " << k;
          }
        }
        break;
    }
    if (model.size() > 400) {
      line.erase(0, 300);
      model.erase(0, 300);
    }
    expect_same(line, model, step);
  }
  std::string joined = "<";
  line.append_to(joined);
  EXPECT_EQ(joined, "<" + model);
  line.clear();
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(line.rfind('x'), TextLine::npos);
}

// What a line holds beyond its bytes stays small: a made line, a piece and a
// copy are exactly sized; typing into a huge line opens a bounded gap;
// cutting it short from the end or erasing its front a piece at a time
// gives the room back (the way a huge line is cut into wrapped rows).
TEST(TextLine, AHugeLineHoldsLittleMoreThanItsBytes) {
  std::string model(2 << 20, 'x');
  for (std::size_t i = 0; i < model.size(); i += 7) model[i] = ' ';
  TextLine line(model);
  EXPECT_EQ(line.capacity(), model.size());
  line.insert(1 << 20, "typed");
  model.insert(1 << 20, "typed");
  EXPECT_LE(line.capacity(), model.size() + (64 << 10));
  const TextLine copy = line;
  EXPECT_EQ(copy.capacity(), model.size());
  EXPECT_TRUE(copy == model);
  const TextLine piece = line.piece(100, 78);
  EXPECT_EQ(piece.capacity(), 78u);
  EXPECT_TRUE(piece == model.substr(100, 78));

  for (std::size_t n = model.size(); n > 1000; n = n > 100000 ? n - 100000 : 1000) line.resize(n);
  line.resize(1000);
  model.resize(1000);
  expect_same(line, model, 0);
  EXPECT_LT(line.capacity(), 1000u + (256 << 10));

  std::string front_model(2 << 20, 'y');
  TextLine front(front_model);
  front.insert(10, "z");
  front_model.insert(10, "z");
  std::size_t taken = 0;
  while (front_model.size() - taken > 100000) {
    front.erase(0, 77);
    taken += 77;
  }
  front_model.erase(0, taken);
  expect_same(front, front_model, 1);
  EXPECT_LT(front.capacity(), 2 * front_model.size() + (256 << 10));
  front.shrink_to_fit();
  EXPECT_EQ(front.capacity(), front_model.size());
  expect_same(front, front_model, 2);
}

// Rows cut off the front of a huge line one by one (as wrapping it does),
// now and then a piece put back at its front: the rows and the line keep
// every byte (the pages the front held serve the rows' blocks).
TEST(TextLine, RowsCutOffTheFrontOfAHugeLineKeepEveryByte) {
  std::string model(3 << 19, ' ');
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>('!' + (i * 7 + i / 4099) % 90);
  TextLine line(model);
  std::vector<TextLine> rows;
  std::size_t taken = 0;
  for (int cut = 1; model.size() - taken > 300000; ++cut) {
    rows.push_back(line.piece(0, 78));
    line.erase(0, 78);
    taken += 78;
    if (cut % 500 == 0) {
      // The last row read goes back to the front (a wrap stopping there).
      line.insert(0, rows.back().str());
      rows.pop_back();
      taken -= 78;
      line.insert(30, "k");
      model.insert(taken + 30, "k");
    }
  }
  ASSERT_TRUE(line == model.substr(taken));
  std::string joined;
  for (const TextLine& r : rows) r.append_to(joined);
  ASSERT_EQ(joined, model.substr(0, taken));
  line.insert(line.size() / 2, std::string(100000, 'm'));
  model.insert(taken + (model.size() - taken) / 2, std::string(100000, 'm'));
  EXPECT_TRUE(line == model.substr(taken));
}

}  // namespace
}  // namespace xb
