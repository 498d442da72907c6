// Numbers of the program's icons (src/skins/skin_art.rc). They are numbers, not names, because
// Windows counts a program file's icons in resource order, where every named icon comes before
// every numbered one, sorted by name: as names, KVLDOC would become icon 0. The document type
// registration points at icon 1, the document icon.
#pragma once

#define MAINICON 1
#define KVLDOC 2
