// The running program's file, and the shell's default action, which starts in its folder.
#pragma once

#include <string>

namespace kvl::win {

// The running program's full file name, and its folder (up to the last "\").
std::string ProgramFile();
std::string ProgramFolder();

// The shell's default action on a web address, a "mailto:" address or a file (a program started
// with arguments), with the program's folder as the working folder. What the shell answers is not
// looked at.
void ShellOpen(const std::string& target, const std::string& arguments = {});

}  // namespace kvl::win
