#pragma once

// The cases of the version-name cleaning, shared by the native QtTest program and the
// cross-compiled one that runs under wine, where wchar_t is 16 bits wide as on Windows.

#include <optional>
#include <string>
#include <vector>

namespace versionnamecleaning {

struct Case {
    const char *name;
    std::wstring input;
    std::optional<std::wstring> expected; // nullopt: the name counts as absent
};

inline std::vector<Case> cases()
{
    const std::wstring x255(255, L'x');
    return {
        {"plain name unchanged", L"VOQ Guide", L"VOQ Guide"},
        {"letters outside ASCII unchanged", L"\u00c9quipe \u00fc\u4e2d",
         L"\u00c9quipe \u00fc\u4e2d"},
        {"each forbidden character", L"a<b>c:d\"e/f\\g|h?i*j", L"a_b_c_d_e_f_g_h_i_j"},
        {"only forbidden characters", L"<>:\"/\\|?*", L"_________"},
        {"leading and inner white space kept", L"  VOQ \t Guide", L"  VOQ \t Guide"},
        {"trailing white space of every kind", L"VOQ \t\r\n\v\f\u00a0\u2003\u3000", L"VOQ"},
        {"trailing full stops", L"VOQ Inc...", L"VOQ Inc"},
        {"leading and inner full stops kept", L".VOQ.Guide", L".VOQ.Guide"},
        {"full stops then white space", L"VOQ Inc.. \t", L"VOQ Inc"},
        // White space is stripped before the full stops, once each: what the full stops hid stays.
        {"white space before the last full stop stays", L"VOQ Inc. .", L"VOQ Inc. "},
        {"replaced character is not stripped", L"VOQ ?", L"VOQ _"},
        {"replaced character ends the stripping", L"VOQ. . /", L"VOQ. . _"},
        {"empty", L"", std::nullopt},
        {"only white space", L" \t ", std::nullopt},
        {"only full stops", L"...", std::nullopt},
        {"full stops then white space only", L"..  ", std::nullopt},
        {"white space then full stop is not empty", L" .", L" "},
        {"255 characters kept", x255, x255},
        {"longer cut to 255", std::wstring(300, L'x'), x255},
        // The cut comes last, so the characters at the cut are never stripped.
        {"cut may end in white space", std::wstring(254, L'x') + L"  y",
         std::wstring(254, L'x') + L" "},
        {"cut may end in a full stop", std::wstring(254, L'x') + L"..y",
         std::wstring(254, L'x') + L"."},
        {"stripping before the cut", std::wstring(250, L'x') + std::wstring(10, L' ') + L"...",
         std::wstring(250, L'x') + std::wstring(5, L' ')},
        {"forbidden characters replaced before the cut", std::wstring(254, L'x') + L"**",
         std::wstring(254, L'x') + L"_"},
    };
}

} // namespace versionnamecleaning
