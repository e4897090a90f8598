#pragma once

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
};

} // namespace screens
