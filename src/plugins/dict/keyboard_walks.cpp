#include "plugins/dict/keyboard_walks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "plugins/dict/guess_count.h"

namespace kvl::dict {
namespace {

struct Key {
  int x = 0, y = 0;
  bool shifted = false;
  bool present = false;
  bool leftEdge = false;  // the first key of its row, where walks in blocks mostly start or end
};

constexpr std::size_t kWalkRow = kMaxPasswordLength + 1;

struct Layout {
  std::array<Key, 256> keys{};
  bool halfStep = false;  // rows slanted by half a key (typing keys) or in a grid (keypad)
  double log10Starts = 0;
  double log10Degree = 0;
  double log10LeftEdge = 0;  // how many keys are at the left edge
  double log10Columns = 0;   // how many keys the longest row has: where else a walk can start
  // The guesses of every walk of 2..length keys with 1..turns turns, indexed [turns][length]:
  // summed once here, term by term in the order of the lengths and then the turns, so that a
  // long walk costs a lookup instead of a sum over every shorter walk (cubic in the length for
  // a zigzag, whose turns grow with it).
  std::vector<double> walkGuesses;

  const Key& KeyOf(char c) const { return keys[static_cast<unsigned char>(c)]; }

  double WalkGuesses(int length, int turns) const {
    return walkGuesses[static_cast<std::size_t>(std::min(turns, length - 1)) * kWalkRow +
                       static_cast<std::size_t>(length)];
  }

  bool Adjacent(const Key& a, const Key& b) const {
    if (!a.present || !b.present) return false;
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (halfStep) return (dy == 0 && dx == 2) || (dy == 1 && dx == 1);
    return (dx | dy) != 0 && dx <= 1 && dy <= 1;
  }
};

void SumWalks(Layout& layout) {
  constexpr int kLongest = static_cast<int>(kMaxPasswordLength);
  // terms[n][t]: the walks of n keys with t turns.
  std::vector<double> terms(kWalkRow * kWalkRow);
  const auto at = [](int row, int column) {
    return static_cast<std::size_t>(row) * kWalkRow + static_cast<std::size_t>(column);
  };
  for (int n = 2; n <= kLongest; ++n) {
    for (int t = 1; t <= n - 1; ++t) {
      terms[at(n, t)] =
          std::pow(10.0, Log10Choose(n - 1, t - 1) + layout.log10Starts + t * layout.log10Degree);
    }
  }
  layout.walkGuesses.assign(kWalkRow * kWalkRow, 0.0);
  for (int turns = 1; turns < kLongest; ++turns) {
    double sum = 0;
    for (int n = 2; n <= kLongest; ++n) {
      for (int t = 1; t <= std::min(turns, n - 1); ++t) sum += terms[at(n, t)];
      layout.walkGuesses[at(turns, n)] = sum;
    }
  }
}

// Each row is its keys' plain and shifted characters in pairs, shifts[r] the row's first key's
// column; a space leaves a character out (a key, or a shifted key, that types none). Texts are
// bytes of a password's narrow form: the French keys beyond ASCII are characters below U+0100,
// each the byte of its code point ("\xE9" for e acute).
Layout MakeLayout(const std::vector<std::string_view>& rows, const std::vector<int>& shifts,
                  std::string_view leftEdge, bool halfStep) {
  Layout layout;
  layout.halfStep = halfStep;
  std::vector<Key> places;  // one a key, whichever of its characters it has
  std::size_t columns = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    columns = std::max(columns, (rows[r].size() + 1) / 2);
    for (std::size_t k = 0; k < rows[r].size(); k += 2) {
      const char plain = rows[r][k];
      const char shifted = k + 1 < rows[r].size() ? rows[r][k + 1] : ' ';
      const int x = shifts[r] + static_cast<int>(k / 2) * (halfStep ? 2 : 1);
      for (char c : {plain, shifted}) {
        if (c == ' ') continue;
        layout.keys[static_cast<unsigned char>(c)] = {x, static_cast<int>(r),
                                                      c == shifted && shifted != plain, true};
      }
      if (plain != ' ' || shifted != ' ') places.push_back({x, static_cast<int>(r), false, true});
    }
  }
  int pairs = 0;
  for (const Key& a : places) {
    for (const Key& b : places) pairs += layout.Adjacent(a, b);
  }
  for (char c : leftEdge) layout.keys[static_cast<unsigned char>(c)].leftEdge = true;
  layout.log10LeftEdge = std::log10(static_cast<double>(leftEdge.size()) / 2);
  layout.log10Columns = std::log10(static_cast<double>(columns));
  const auto keyCount = static_cast<double>(places.size());
  layout.log10Starts = std::log10(keyCount);
  layout.log10Degree = std::log10(static_cast<double>(pairs) / keyCount);
  SumWalks(layout);
  return layout;
}

const std::array<Layout, 3>& Layouts() {
  static const std::array<Layout, 3> layouts{
      MakeLayout({"`~1!2@3#4$5%6^7&8*9(0)-_=+", "qQwWeErRtTyYuUiIoOpP[{]}\\|",
                  "aAsSdDfFgGhHjJkKlL;:'\"", "zZxXcCvVbBnNmM,<.>/?"},
                 {0, 3, 4, 5}, "1!qQaAzZ", true),
      // French: the digits are shifted; the key left of W is the one beside the left shift.
      // Its accented letters and the other keys beyond ASCII as the bytes of their code points.
      MakeLayout({"\xB2 &1\xE9"
                  "2\"3'4(5-6\xE8"
                  "7_8\xE7"
                  "9\xE0"
                  "0)\xB0=+",
                  "aAzZeErRtTyYuUiIoOpP^\xA8$\xA3", "qQsSdDfFgGhHjJkKlLmM\xF9%*\xB5",
                  "<>wWxXcCvVbBnN,?;.:/!\xA7"},
                 {0, 3, 4, 3}, "&1aAqQwW", true),
      MakeLayout({"  //**--", "778899++", "445566", "112233", "00  .."}, {0, 0, 0, 0, 0}, "7410",
                 false),
  };
  return layouts;
}

// The guesses for the shifted keys of a walk: which of its keys are the shifted ones.
double Log10Shifts(int length, int shifted) {
  const int unshifted = length - shifted;
  if (shifted == 0) return 0;
  return unshifted == 0 ? std::log10(2.0) : Log10ChangePlaces(length, std::min(shifted, unshifted));
}

class WalkFinder {
 public:
  WalkFinder(PasswordView password, const Layout& layout, std::vector<Match>& matches)
      : password_(password), pw_(password.Narrow()), layout_(layout), matches_(matches) {}

  // The longest run of neighbouring keys from each start, priced by its turns.
  void Runs() {
    for (std::size_t i = 0; i + 2 < pw_.size(); ++i) {
      std::size_t j = i;
      int turns = 0;
      int lastDx = 0, lastDy = 0;
      while (j + 1 < pw_.size() && layout_.Adjacent(KeyAt(j), KeyAt(j + 1))) {
        const int dx = KeyAt(j + 1).x - KeyAt(j).x, dy = KeyAt(j + 1).y - KeyAt(j).y;
        if (j == i || dx != lastDx || dy != lastDy) ++turns;
        lastDx = dx;
        lastDy = dy;
        ++j;
      }
      const int length = static_cast<int>(j - i + 1);
      if (length < 3) continue;
      Add(i, j + 1, std::log10(layout_.WalkGuesses(length, turns)));
    }
  }

  // Walks in blocks: a block of `size` keys one way (d), each next block starting one key over
  // (s) from the start of the block before, or, back and forth, from its end and going the other
  // way ("1qaz2wsx", "qweasdzxc", "zaq12wsx", "xsw2zaq1"). An attacker picks the start key,
  // the two ways, the block size, the block count and which of the two kinds: few guesses for
  // what looks like a long walk full of turns. Most such walks start (or end) at the left edge
  // of the keyboard, the first guesses; one from any other column ("wsxedcrfv", "3edc4rfv5tgb")
  // costs the choice of that column too, still far fewer than its blocks typed one by one.
  void Blocks() {
    for (std::size_t i = 0; i + 3 < pw_.size(); ++i) {
      if (!layout_.Adjacent(KeyAt(i), KeyAt(i + 1))) continue;
      const Step d = StepBetween(i, i + 1);
      for (std::size_t size = 2; i + 2 * size <= pw_.size(); ++size) {
        if (!Goes(i + size - 2, d)) break;  // the first block has ended
        for (const bool backAndForth : {false, true}) {
          std::size_t blocks = 1;
          Step s{};
          for (std::size_t at = i + size; at + size <= pw_.size(); at += size, ++blocks) {
            // A next block starts one key over from the block before, and goes d (or back).
            const std::size_t from = backAndForth ? at - 1 : at - size;
            if (!layout_.Adjacent(KeyAt(from), KeyAt(at))) break;
            const Step over = StepBetween(from, at);
            if (blocks == 1) {
              if (over == d || over == Opposite(d)) break;  // a longer block, or back over it
              s = over;
            } else if (over != s) {
              break;
            }
            const Step way = backAndForth && blocks % 2 == 1 ? Opposite(d) : d;
            bool along = true;
            for (std::size_t k = at; k + 1 < at + size && along; ++k) along = Goes(k, way);
            if (!along) break;
            AddBlocks(i, at + size, size, blocks + 1);
          }
        }
      }
    }
  }

 private:
  struct Step {
    int dx = 0, dy = 0;
    bool operator==(const Step&) const = default;
  };
  static Step Opposite(Step s) { return {-s.dx, -s.dy}; }

  const Key& KeyAt(std::size_t at) const { return layout_.KeyOf(pw_[at]); }
  Step StepBetween(std::size_t a, std::size_t b) const {
    return {KeyAt(b).x - KeyAt(a).x, KeyAt(b).y - KeyAt(a).y};
  }
  // Whether the key after at is its neighbour the way of step.
  bool Goes(std::size_t at, Step step) const {
    return at + 1 < pw_.size() && layout_.Adjacent(KeyAt(at), KeyAt(at + 1)) &&
           StepBetween(at, at + 1) == step;
  }

  void AddBlocks(std::size_t begin, std::size_t end, std::size_t size, std::size_t count) {
    const bool edge = KeyAt(begin).leftEdge || KeyAt(end - 1).leftEdge;
    const double sizeAndCount = static_cast<double>(size) * static_cast<double>(count);
    Add(begin, end,
        layout_.log10LeftEdge + (edge ? 0.0 : layout_.log10Columns) + 2 * layout_.log10Degree +
            std::log10(4.0 * sizeAndCount));
  }

  void Add(std::size_t begin, std::size_t end, double log10Guesses) {
    int shifted = 0;
    for (std::size_t k = begin; k < end; ++k) shifted += KeyAt(k).shifted;
    Match m;
    m.kind = PatternKind::Keyboard;
    m.begin = begin;
    m.end = end;
    m.log10Guesses = log10Guesses + Log10Shifts(static_cast<int>(end - begin), shifted);
    m.text = std::string(password_.Utf8(begin, end));
    matches_.push_back(std::move(m));
  }

  PasswordView password_;
  std::string_view pw_;  // the narrow form
  const Layout& layout_;
  std::vector<Match>& matches_;
};

}  // namespace

void FindKeyboardWalks(PasswordView password, std::vector<Match>& matches) {
  for (const Layout& layout : Layouts()) {
    WalkFinder finder(password, layout, matches);
    finder.Runs();
    finder.Blocks();
  }
}

bool IsKeyboardWalk(std::string_view text) {
  return std::any_of(Layouts().begin(), Layouts().end(), [text](const Layout& layout) {
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
      if (!layout.Adjacent(layout.KeyOf(text[k]), layout.KeyOf(text[k + 1]))) return false;
    }
    return true;
  });
}

}  // namespace kvl::dict
