// Korvale's side of starting Mintor, the password generator beside it.
#pragma once

#include <windows.h>

#include <string>

namespace kvl {

// The generator's full file name; the main window sets it once at creation (its folder followed
// by "\Mintor.exe").
void SetGeneratorPath(const std::string& path);
const std::string& GeneratorPath();

// Starts Mintor with window (the window that asks) as its argument, in decimal: Mintor disables
// that window while it runs and gives it back at close. Korvale does not wait for it. When there
// is no file at the generator path, says so in a message box instead.
void StartGenerator(HWND window);

}  // namespace kvl
