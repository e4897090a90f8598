#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// Turns a CompanyName or ProductName from the executable's version information into a folder
// name: each of < > : " / \ | ? * becomes '_', then trailing white space goes, then trailing full
// stops go, then the result is cut to its first 255 characters. The steps run in exactly that
// order, so "Inc. ." keeps its inner space ("Inc. ") and a cut may end in white space. A name
// that is empty afterwards is absent, and its folder level is left out.
//
// Plain standard C++ so that every platform compiles and tests it; on Windows a character is a
// UTF-16 code unit, which is also what the file system's 255-unit name limit counts.
std::optional<std::wstring> cleanVersionName(std::wstring_view name);

} // namespace platform::windows
