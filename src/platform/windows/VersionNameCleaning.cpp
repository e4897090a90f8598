#include "platform/windows/VersionNameCleaning.h"

namespace platform::windows {

namespace {

constexpr std::size_t kMaxNameLength = 255;

// Characters that no Windows file name may hold.
constexpr std::wstring_view kForbidden = L"<>:\"/\\|?*";

// Unicode's White_Space property, spelt out so the answer does not hang on the C locale of the
// process (iswspace would).
bool isWhiteSpace(wchar_t c)
{
    switch (c) {
    case 0x0009: // tab, line feed, vertical tab, form feed, carriage return
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020: // space
    case 0x0085: // next line
    case 0x00A0: // no-break space
    case 0x1680: // ogham space mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0x202F: // narrow no-break space
    case 0x205F: // medium mathematical space
    case 0x3000: // ideographic space
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A; // en quad to hair space
    }
}

} // namespace

std::optional<std::wstring> cleanVersionName(std::wstring_view name)
{
    std::wstring cleaned(name);
    for (wchar_t &c : cleaned) {
        if (kForbidden.find(c) != std::wstring_view::npos)
            c = L'_';
    }
    while (!cleaned.empty() && isWhiteSpace(cleaned.back()))
        cleaned.pop_back();
    while (!cleaned.empty() && cleaned.back() == L'.')
        cleaned.pop_back();
    if (cleaned.size() > kMaxNameLength)
        cleaned.resize(kMaxNameLength);
    if (cleaned.empty())
        return std::nullopt;
    return cleaned;
}

} // namespace platform::windows
