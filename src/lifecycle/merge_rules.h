// Merging what another writer put into a document: the three-way merge a save runs when the file
// changed since it was read, and the two-way merge of a copy (a sync service's conflict copy,
// `kvl merge`).
//
// Items have no identities, so the merge works on whole items: two items are the same item when
// their title, user, password and comment are equal and they were changed on the same calendar
// day (a file stores only the day, so an item in memory equals its read-back copy). A document is
// a multiset of such items: it may hold the same item twice.
#pragma once

#include <string>

#include "core/pass_list.h"

namespace kvl {

// What a merge took from the other side. Counts are of items; a change is told from a delete and
// an add by the title: a base item gone from a side, with a new item of the same title there.
struct MergeSummary {
  int added = 0;      // items that came only from theirs / the copy
  int changed = 0;    // items theirs changed (its base version gone, a new version of the same
                      // title present), taken into ours
  int deleted = 0;    // items ours held that theirs deleted, gone from the result
  int keptTwice = 0;  // items changed on both sides to different versions (of a copy: items of
                      // a title ours holds that differ from ours): both kept, theirs under the
                      // copy suffix
  bool documentDataTaken = false;     // the document's own data changed only on theirs: taken
  bool documentDataKeptOurs = false;  // the document's own data changed on both sides: ours stayed

  // Nothing to tell: nothing came from theirs and nothing of theirs was set aside.
  bool Empty() const;
  // Ours was changed: items or the user data came from theirs, so ours is to be saved.
  bool ChangedOurs() const;

  bool operator==(const MergeSummary&) const = default;
};

// Three-way: base is the document as this program read (or last wrote) it, ours the document in
// memory, theirs the document on disk now; theirsPath names theirs for the copy suffix. Changes
// ours in place (items and document data; ours' items keep their statuses, theirs' come with
// fresh ones) and says what came from theirs:
// - an item that either side deleted is deleted, unless the other side changed it (then the
//   changed one stays);
// - an item that either side added is added once;
// - an item changed on one side takes the change; changed on both sides to different versions,
//   both stay, theirs under the title UniqueCopyTitle gives it;
// - the document's own data (user name, hint, password checking, master password) changed on both
//   sides stays ours; changed only on theirs, theirs is taken;
// - the format and the strong costs are ours.
// Per item this is: result = items in all three + (ours - base) + (theirs - base), an item both
// sides added being added once. It is the same whichever side is ours, up to the suffix, and
// merging a document with an unchanged copy or with itself changes nothing.
MergeSummary MergeChanges(const TPassList& base, TPassList& ours, const TPassList& theirs,
                          const std::string& theirsPath);

// Two-way: the union of ours and copy's items, an item both hold being one item. An item of copy
// whose title ours holds with other contents is added under UniqueCopyTitle's title; an item ours
// holds under such a title already counts as held, so merging the same copy again, or a document
// with itself, changes nothing. The document data stay ours.
MergeSummary MergeCopy(TPassList& ours, const TPassList& copy, const std::string& copyPath);

// "Merged changes made elsewhere: 2 added, 1 changed, 1 deleted; 1 item changed on both sides was
// kept twice", parts of 0 left out, and a sentence when the document data kept ours. One text for
// Korvale's message and kvl's standard error.
std::string DescribeMerge(const MergeSummary& summary);

}  // namespace kvl
