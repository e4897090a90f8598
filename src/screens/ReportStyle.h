#pragma once

#include <QRgb>

namespace screens {

// The report's sizes in logical pixels, shared by the page and by the printed and PDF document,
// so that paper shows what the screen shows.
struct ReportStyle {
    ReportStyle() = delete;

    static constexpr int kSectionMargin = 10; // around each section, so 20 between two
    static constexpr int kHeadingPixelSize = 22;
    static constexpr int kBorderWidth = 3;
    static constexpr int kBorderRadius = 10;
    static constexpr int kNotesPadding = 10;
    static constexpr int kNotesPixelSize = 16;
    // The line under a step's title that says who last changed it: smaller than the notes, in
    // the grey of the printed report's date and of "No notes yet.".
    static constexpr int kBylinePixelSize = 13;
    static constexpr QRgb kQuietColor = 0xFF616161;
};

} // namespace screens
