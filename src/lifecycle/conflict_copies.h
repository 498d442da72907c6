// Sync services' conflict copies of a document: when two machines wrote the document at once, the
// service keeps the losing version beside it under a name of its own. Korvale and kvl find them
// so that the user can merge them back instead of losing one side's changes unseen.
//
// The names, as the services make them (checked against their sources, help pages and users'
// reports):
// - Syncthing: NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.kvl, the tag before the last extension;
//   DEVICE is the first 7 characters of the device ID (base32: A-Z, 2-7). It never makes a
//   conflict copy of a conflict copy.
// - Dropbox: NAME (Anna's conflicted copy 2026-12-16).kvl, the person or computer first (its help
//   pages; its client is closed, so the rest is from what users report): a second copy of the
//   same day gets a number, " (1)", and a copy of a copy stacks a second tag. The tag is read as
//   any parenthesised text holding "conflicted copy", parentheses inside it balanced.
// - Nextcloud (and ownCloud since 2.5): NAME (conflicted copy 2026-12-16 101500).kvl, with the
//   user's name, cleared of parentheses, before the date when the server tells it; older clients
//   wrote NAME_conflict-20261216-101500.kvl (or NAME_conflict-USER-20261216-101500.kvl).
// - OneDrive for Windows: NAME-COMPUTER.kvl, then NAME-COMPUTER-2.kvl when that name is taken
//   (from users' reports; Microsoft's pages name no pattern). Unofficial Linux clients write the
//   host name as it is, often in lower case: those copies are not recognised (see below).
//
// OneDrive's pattern is the loose one: the computer's name cannot be known ahead, and NAME-X.kvl
// is also how people name their own documents (Bank-old.kvl, Bank-2.kvl). It is taken as a copy
// only when X looks like the Windows computer name OneDrive writes: 1 to 15 letters, digits and
// hyphens (the NetBIOS name, shown in upper case), not starting or ending with a hyphen, with an
// upper-case letter and no lower-case one (digits alone are far likelier a user's numbering than
// a computer's name), and optionally OneDrive's "-N" after it. So Bank-old.kvl, Bank-2.kvl and a
// dated backup Bank-2026-12-16.kvl are never copies; a document of the user's own named
// Bank-OLD.kvl would be.
//
// Everything but that computer name compares ASCII-case-insensitively, as Windows compares file
// names: BANK (conflicted copy 2026-12-16 101500).KVL is a copy of Bank.kvl. Bytes outside ASCII
// compare exactly. The document itself, in any case, is never its own copy, and neither is any
// file of another extension (the safe save's temporary NAME.kvl.~xxxxxxxx among them). Backups go
// to a dated folder of their own under the default pattern; a pattern that writes them beside the
// document with the date (Bank-2026-12-16.kvl, Bank (2026-12-16).kvl) is no service's name.
#pragma once

#include <string>
#include <vector>

namespace kvl {

// Which of namesInFolder (file names only, no folders) are sync services' conflict copies of the
// document named documentName, in the order of their names compared as above: a service's copies
// of one machine come oldest first, since their names carry the time in sortable form.
std::vector<std::string> FindConflictCopies(const std::string& documentName,
                                            const std::vector<std::string>& namesInFolder);

// The full paths of the conflict copies in the folder of documentPath (the folder the sync service
// shares, so the path of the file itself where documentPath is a link). Empty when the folder
// cannot be listed: finding copies is a help, never a reason for an open or save to fail.
std::vector<std::string> ConflictCopiesBeside(const std::string& documentPath);

}  // namespace kvl
