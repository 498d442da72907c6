#include "lifecycle/merge_rules.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/burn.h"
#include "lifecycle/copy_rules.h"

namespace kvl {
namespace {

// The day an item was changed on: all of its time a file keeps.
double DayOf(const TPassItem& item) {
  return std::floor(item.Modified);
}

bool SameItem(const TPassItem& a, const TPassItem& b) {
  return &a == &b || (a.Title == b.Title && a.User == b.User && a.Password == b.Password &&
                      a.Comment == b.Comment && DayOf(a) == DayOf(b));
}

// All an item holds in one order, the title's bytes first, so that the items of one title lie
// together.
int CompareItems(const TPassItem& a, const TPassItem& b) {
  if (&a == &b) return 0;
  for (auto field :
       {&TPassItem::Title, &TPassItem::User, &TPassItem::Password, &TPassItem::Comment}) {
    if (const int c = (a.*field).compare(b.*field); c != 0) return c;
  }
  const double da = DayOf(a);
  const double db = DayOf(b);
  return da < db ? -1 : da > db ? 1 : 0;
}

// Titles title order holds equal: the same length and the same bytes, a to z folded.
bool SameInTitleOrder(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The positions [first, last) of the items whose titles title order holds equal to title; a list
// keeps its items in title order.
std::pair<int, int> TitleRange(const TPassList& list, std::string_view title) {
  const auto bound = [&](bool upper) {
    int lo = 1;
    int hi = list.ItemCount() + 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      const std::string& t = list.GetItem(mid)->Title;
      if (upper ? !TitleLess(title, t) : TitleLess(t, title)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  };
  return {bound(false), bound(true)};
}

bool HoldsTitle(const TPassList& list, std::string_view title) {
  const auto [first, last] = TitleRange(list, title);
  for (int i = first; i < last; ++i) {
    if (list.GetItem(i)->Title == title) return true;
  }
  return false;
}

// An item of a list and its position there.
struct Placed {
  const TPassItem* item;
  int position;
};

// A list read run by run in title order: each run the items whose titles title order holds equal.
class RunReader {
 public:
  explicit RunReader(const TPassList& list) {
    items_.reserve(static_cast<std::size_t>(list.ItemCount()));
    for (int i = 1; i <= list.ItemCount(); ++i) items_.push_back(list.GetItem(i));
  }

  // The next item; null at the end.
  const TPassItem* Head() const { return next_ < items_.size() ? items_[next_] : nullptr; }

  // Whether the next run is the next item alone.
  bool HeadAlone() const {
    return next_ + 1 >= items_.size() ||
           !SameInTitleOrder(items_[next_ + 1]->Title, items_[next_]->Title);
  }

  void Skip() {
    Prefetch();
    ++next_;
  }

  // The items of the next run when its titles equal title in title order, else none.
  void Take(std::string_view title, std::vector<Placed>& run) {
    run.clear();
    while (next_ < items_.size() && SameInTitleOrder(items_[next_]->Title, title)) {
      run.push_back({items_[next_], static_cast<int>(next_) + 1});
      Skip();
    }
  }

 private:
  // The items lie where they were allocated, in no order a walk by title follows: asking for
  // those a few steps ahead keeps the walk from waiting on memory at every item.
  void Prefetch() const {
#if defined(__GNUC__)
    if (next_ + 16 < items_.size()) __builtin_prefetch(items_[next_ + 16]);
    if (next_ + 8 < items_.size()) {
      const TPassItem& ahead = *items_[next_ + 8];
      __builtin_prefetch(ahead.Title.data());
      __builtin_prefetch(ahead.Password.data());
    }
#endif
  }

  std::vector<const TPassItem*> items_;
  std::size_t next_ = 0;
};

// What one title's items on the three sides add up to, for the counts and the suffix.
struct TitleTally {
  int goneOnlyFromTheirs = 0;  // base items ours still holds and theirs does not
  int goneOnlyFromOurs = 0;
  int goneFromBoth = 0;
  int oursNew = 0;   // ours' items of neither base nor theirs
  int oursHeld = 0;  // ours' items of the title
  std::size_t firstIncoming = 0;
  int incoming = 0;  // theirs' items the result takes
};

// Walks the three documents run by run in title order, so that unchanged items cost one
// comparison each and a merge takes linear time; the runs that differ are sorted, which keeps
// titles held by many items from making it quadratic.
class Merger {
 public:
  Merger(const TPassList& base, TPassList& ours, const TPassList& theirs, std::string theirsPath,
         bool copy)
      : base_(base),
        ours_(ours),
        theirs_(theirs),
        theirsPath_(std::move(theirsPath)),
        suffix_(CopySuffix(theirsPath_)),
        copy_(copy) {}

  MergeSummary Run() {
    Plan();
    Apply();
    return summary_;
  }

 private:
  struct Incoming {
    const TPassItem* item;
    bool suffixed;
  };

  void Plan() {
    RunReader base(base_);
    RunReader ours(ours_);
    RunReader theirs(theirs_);
    for (;;) {
      // The common case: the next item is alone in its run on every side, and theirs left it as
      // the base had it (or, for a copy, as ours has it), so ours' item is the result.
      const TPassItem* b = base.Head();
      const TPassItem* o = ours.Head();
      const TPassItem* t = theirs.Head();
      if (copy_ && o != nullptr && t != nullptr && SameItem(*o, *t) && ours.HeadAlone() &&
          theirs.HeadAlone()) {
        ours.Skip();
        theirs.Skip();
        continue;
      }
      if (!copy_ && b != nullptr && o != nullptr && t != nullptr && SameItem(*b, *t) &&
          o->Title == b->Title && base.HeadAlone() && ours.HeadAlone() && theirs.HeadAlone()) {
        base.Skip();
        ours.Skip();
        theirs.Skip();
        continue;
      }
      const std::string* least = nullptr;
      for (const TPassItem* head : {b, o, t}) {
        if (head == nullptr) continue;
        if (least == nullptr ||
            (!SameInTitleOrder(head->Title, *least) && TitleLess(head->Title, *least))) {
          least = &head->Title;
        }
      }
      if (least == nullptr) break;
      const std::string_view title = *least;
      base.Take(title, runBase_);
      ours.Take(title, runOurs_);
      theirs.Take(title, runTheirs_);
      PlanRun();
    }
  }

  // One run of titles equal in title order, item by item in CompareItems' order.
  void PlanRun() {
    const auto less = [](const Placed& a, const Placed& b) {
      return CompareItems(*a.item, *b.item) < 0;
    };
    for (auto* run : {&runBase_, &runOurs_, &runTheirs_}) std::sort(run->begin(), run->end(), less);
    std::size_t b = 0, o = 0, t = 0;
    TitleTally tally;
    const std::string* tallied = nullptr;
    while (b < runBase_.size() || o < runOurs_.size() || t < runTheirs_.size()) {
      const TPassItem* least = nullptr;
      for (const TPassItem* head : {b < runBase_.size() ? runBase_[b].item : nullptr,
                                    o < runOurs_.size() ? runOurs_[o].item : nullptr,
                                    t < runTheirs_.size() ? runTheirs_[t].item : nullptr}) {
        if (head != nullptr && (least == nullptr || CompareItems(*head, *least) < 0)) least = head;
      }
      if (tallied != nullptr && *tallied != least->Title) {
        Settle(tally);
        tally = TitleTally{};
      }
      if (tallied == nullptr || *tallied != least->Title) {
        tally.firstIncoming = incoming_.size();
        tallied = &least->Title;
      }
      const auto count = [least](const std::vector<Placed>& run, std::size_t& at) {
        const std::size_t from = at;
        while (at < run.size() && SameItem(*run[at].item, *least)) ++at;
        return static_cast<int>(at - from);
      };
      const std::size_t oursFrom = o;
      const std::size_t theirsFrom = t;
      const int inBase = count(runBase_, b);
      const int inOurs = count(runOurs_, o);
      const int inTheirs = count(runTheirs_, t);
      PlanItem(*least, inBase, inOurs, inTheirs, oursFrom, theirsFrom, tally);
    }
    if (tallied != nullptr) Settle(tally);
  }

  // One item that the sides hold inBase, inOurs and inTheirs times.
  void PlanItem(const TPassItem& item, int inBase, int inOurs, int inTheirs, std::size_t oursFrom,
                std::size_t theirsFrom, TitleTally& tally) {
    // Kept: the copies all three hold, and what each side added; an addition both sides made
    // once.
    int result =
        std::min({inBase, inOurs, inTheirs}) + std::max({0, inOurs - inBase, inTheirs - inBase});
    if (copy_ && result > inOurs) result -= std::min(result - inOurs, HeldUnderCopyTitle(item));
    for (int k = result; k < inOurs; ++k) removed_.push_back(runOurs_[oursFrom + k].position);
    // Taken as theirs has it, time of day included.
    for (int k = inOurs; k < result; ++k) incoming_.push_back({runTheirs_[theirsFrom].item, false});
    const int goneFromTheirs = std::max(0, inBase - inTheirs);
    const int goneFromOurs = std::max(0, inBase - inOurs);
    const int goneFromBoth = std::min(goneFromTheirs, goneFromOurs);
    tally.goneOnlyFromTheirs += goneFromTheirs - goneFromBoth;
    tally.goneOnlyFromOurs += goneFromOurs - goneFromBoth;
    tally.goneFromBoth += goneFromBoth;
    tally.oursNew += std::max(0, inOurs - std::max(inBase, inTheirs));
    tally.oursHeld += inOurs;
    tally.incoming += std::max(0, result - inOurs);
  }

  // How many of ours' items hold item under a title the copy suffix made of its title: copies an
  // earlier merge of the same document made.
  int HeldUnderCopyTitle(const TPassItem& item) const {
    int held = 0;
    std::string title = item.Title;
    for (;;) {
      std::string longer = ShortText(title + suffix_);
      if (longer == title) break;
      title = std::move(longer);
      const auto [first, last] = TitleRange(ours_, title);
      bool titleHeld = false;
      for (int i = first; i < last; ++i) {
        const TPassItem& mine = *ours_.GetItem(i);
        if (mine.Title != title) continue;
        titleHeld = true;
        held += mine.User == item.User && mine.Password == item.Password &&
                mine.Comment == item.Comment && DayOf(mine) == DayOf(item);
      }
      if (!titleHeld) break;
    }
    return held;
  }

  // Counts one title's items and picks those of theirs that take the suffix. A side changed as
  // many base items of the title as it let go and has new ones for; a base item both let go
  // was changed on both sides while both have changes left for it. Theirs' other changes replace
  // base items ours still held first: those that replace nothing changed an item ours deleted.
  void Settle(const TitleTally& tally) {
    if (copy_) {
      const bool clash = tally.oursHeld > 0;
      (clash ? summary_.keptTwice : summary_.added) += tally.incoming;
      for (int k = 0; k < tally.incoming && clash; ++k) {
        incoming_[tally.firstIncoming + k].suffixed = true;
      }
      return;
    }
    const int theirsChanges =
        std::min(tally.incoming, tally.goneOnlyFromTheirs + tally.goneFromBoth);
    const int oursChanges = std::min(tally.oursNew, tally.goneOnlyFromOurs + tally.goneFromBoth);
    const int twice = std::min({theirsChanges, oursChanges, tally.goneFromBoth});
    summary_.keptTwice += twice;
    summary_.changed += theirsChanges - twice;
    summary_.added += tally.incoming - theirsChanges;
    summary_.deleted +=
        tally.goneOnlyFromTheirs - std::min(tally.goneOnlyFromTheirs, theirsChanges - twice);
    for (int k = 0; k < twice; ++k) incoming_[tally.firstIncoming + k].suffixed = true;
  }

  void Apply() {
    ours_.DelItems(std::move(removed_));

    std::vector<TPassItem> added;
    added.reserve(incoming_.size());
    std::unordered_set<std::string_view> addedTitles;
    for (const Incoming& in : incoming_) {
      added.push_back(*in.item);
      if (!in.suffixed) addedTitles.insert(added.back().Title);
    }
    const auto taken = [&](std::string_view title) {
      return addedTitles.count(title) != 0 || HoldsTitle(ours_, title);
    };
    for (std::size_t k = 0; k < incoming_.size(); ++k) {
      if (!incoming_[k].suffixed) continue;
      added[k].Title = UniqueCopyTitle(taken, std::move(added[k].Title), theirsPath_);
      addedTitles.insert(added[k].Title);
    }
    addedTitles.clear();
    ours_.AddItems(std::move(added));
  }

  const TPassList& base_;
  TPassList& ours_;
  const TPassList& theirs_;
  const std::string theirsPath_;
  const std::string suffix_;
  const bool copy_;
  std::vector<Placed> runBase_, runOurs_, runTheirs_;
  std::vector<int> removed_;  // positions in ours
  std::vector<Incoming> incoming_;
  MergeSummary summary_;
};

// The user data: what the user data dialogs change together.
bool SameUserData(const TPassList& a, const TPassList& b) {
  return a.UserName == b.UserName && a.PassHint == b.PassHint && a.NeedCheck == b.NeedCheck &&
         a.MasterPassword == b.MasterPassword;
}

std::string Counted(int n, const char* what) {
  return std::to_string(n) + " " + what;
}

}  // namespace

bool MergeSummary::Empty() const {
  return !ChangedOurs() && !documentDataKeptOurs;
}

bool MergeSummary::ChangedOurs() const {
  return added != 0 || changed != 0 || deleted != 0 || keptTwice != 0 || documentDataTaken;
}

MergeSummary MergeChanges(const TPassList& base, TPassList& ours, const TPassList& theirs,
                          const std::string& theirsPath) {
  if (&ours == &theirs) return {};
  MergeSummary summary = Merger(base, ours, theirs, theirsPath, false).Run();
  if (!SameUserData(theirs, base) && !SameUserData(theirs, ours)) {
    if (SameUserData(ours, base)) {
      ours.UserName = theirs.UserName;
      ours.PassHint = theirs.PassHint;
      ours.NeedCheck = theirs.NeedCheck;
      Burn(ours.MasterPassword);  // the assignment may free its buffer
      ours.MasterPassword = theirs.MasterPassword;
      summary.documentDataTaken = true;
    } else {
      summary.documentDataKeptOurs = true;
    }
  }
  return summary;
}

MergeSummary MergeCopy(TPassList& ours, const TPassList& copy, const std::string& copyPath) {
  if (&ours == &copy) return {};
  const TPassList none;
  return Merger(none, ours, copy, copyPath, true).Run();
}

std::string DescribeMerge(const MergeSummary& summary) {
  std::vector<std::string> parts;
  if (summary.added != 0) parts.push_back(Counted(summary.added, "added"));
  if (summary.changed != 0) parts.push_back(Counted(summary.changed, "changed"));
  if (summary.deleted != 0) parts.push_back(Counted(summary.deleted, "deleted"));
  if (summary.documentDataTaken) parts.emplace_back("the user data");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  if (summary.keptTwice != 0) {
    const bool one = summary.keptTwice == 1;
    text += (text.empty() ? "" : "; ") +
            Counted(summary.keptTwice, one ? "item changed on both sides was kept twice"
                                           : "items changed on both sides were kept twice");
  }
  if (!text.empty() || !summary.documentDataKeptOurs) {
    text = "Merged changes made elsewhere: " + (text.empty() ? std::string("none") : text);
  }
  if (summary.documentDataKeptOurs) {
    text += (text.empty() ? "" : ". ") +
            std::string("The user data was changed here and elsewhere; the one here was kept");
  }
  return text;
}

}  // namespace kvl
