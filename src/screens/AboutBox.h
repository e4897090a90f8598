#pragma once

#include <QString>

class QWidget;

namespace screens {

// "About VOQ Guide": the program's name and version, its licence, and the Qt it is built with
// and runs on, with Qt's licence.
class AboutBox {
public:
    AboutBox() = delete;

    static constexpr auto kTitle = "About VOQ Guide";

    // The box's text, plain.
    static QString text();
    // Shows it as an alert over `context`'s stack.
    static void show(QWidget *context);
};

} // namespace screens
