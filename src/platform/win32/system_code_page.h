// The system's own tables of Windows code pages, from which classic documents' page is read.
#pragma once

#include <memory>

#include "core/code_page.h"

namespace kvl {

// The ANSI code page of the system locale: the page of every program that runs without our
// manifest's UTF-8, and so the one classic documents were written in on this system. GetACP()
// gives it no longer: with the manifest it answers UTF-8.
unsigned SystemLocaleAnsiCodePage();

// The system's table of codePage; null for a page the system lacks, or whose characters take
// more than two bytes.
std::unique_ptr<CodePageTable> WindowsCodePageTable(unsigned codePage);

}  // namespace kvl
