/*
 * Holds the fixed text and colours the guide's pages show: three named shades, a six-entry colour
 * table for the steps, the HTML for each of the six steps, the main description and the two state
 * texts. Each accessor builds its value in a function-local static on its first call and returns a
 * const reference to it, so every caller shares one copy that lives until the program ends and is
 * built only once. colors() calls the three named shades, so they are built no later than the
 * table. Nothing here changes after it is built.
 */
#include "content/ContentsManager.h"

namespace content {

// The named colours are darker shades of plain ones (step 5's blue, a yellow, step 1's green);
// what the pages rely on are the exact values, so they are held as such.

const QRgb &ContentsManager::color_define()
{
    // A darker shade of the blue of step 5.
    static const QRgb value = 0xFF0D47A1;
    // The same value as kPrimaryColor in Theme.h; changing only one of them makes the define
    // step's colour differ from the theme's primary colour.
    return value;
}

// Returned, like every accessor here, by reference to a local static, so a reference a caller
// keeps stays valid for the rest of the run.
const QRgb &ContentsManager::color_frame()
{
    // A darker shade of yellow (0xFFFFEB3B).
    static const QRgb value = 0xFFFBC02D;
    // Only this darker value is held; the lighter one appears nowhere but in the comment above.
    return value;
}

const QRgb &ContentsManager::color_ideate()
{
    // A darker shade of the green of step 1.
    static const QRgb value = 0xFF43A047;
    return value;
}

// Slot k is the colour of step k+1 (0 discover, 1 define, 2 frame, 3 ideate, 4 translate, 5
// implement), the same order as steps_msgs(), so colors()[k] and steps_msgs()[k] belong to the
// same step.
const std::array<QRgb, 6> &ContentsManager::colors()
{
    // Calls the three named accessors, so their statics are initialised first if they are not yet;
    // the language runs this initialiser once, even when several threads call in at the same time.
    static const std::array<QRgb, 6> value{
        kDiscoverColor, color_define(),  color_frame(),
        color_ideate(), kTranslateColor, kImplementColor,
    };
    // The count 6 is part of the array's type, so a seventh step means changing the type here and
    // in the declaration, not only adding an entry.
    return value;
}

// Six HTML strings, one per step in order; index k is step k+1, as the number in each heading
// shows (index 0 begins "1- Discover").
const QStringList &ContentsManager::steps_msgs()
{
    // Each entry has a bold 22px heading "n- Verb the noun", an 18px paragraph naming whether the
    // stage uses divergent or convergent thinking, and three bullets whose first word is bold.
    // Entries at indices 1, 3, 4 and 5 end in an empty 18px paragraph holding a line break,
    // leaving a blank line under the list; indices 0 and 2 have none. Sizes are set inline on each
    // span, so a new size means editing every string.
    static const QStringList value{
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>1- Discover the "
            "needs</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to discover the "
            "truly unmet needs of patients and other stakeholders using divergent "
            "thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Unlearn</strong> your "
            "biases</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Explore </strong>the problem "
            "domain</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Identify </strong>needs in the "
            "domain</span></li>\n"
            "</ul>\n"
            "    "),
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>2- Define the "
            "problem</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to select the "
            "problem and formulate the problem statement using convergent thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Select</strong> a need worth "
            "solving</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Analyze</strong> your need "
            "systematically</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Articulate</strong> your "
            "problem-need statement</span></li>\n"
            "</ul>\n"
            "<p><span style=\"font-size: 18px;\"><br></span></p>\n"
            "    "),
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>3- Frame the context</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to consider the "
            "context of our project and come up with the proposal using convergent "
            "thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Specify </strong>the scope, "
            "requirements, and focus</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Indicate </strong>the ethical and "
            "regulatory context</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Communicate </strong>the problem as "
            "a project proposal</span></li>\n"
            "</ul>\n"
            "    "),
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>4- Ideate the "
            "concept</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to explore various "
            "ideas to try to come up with ideas worth testing using divergent thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Brainstorm </strong>to generate a "
            "testable idea&nbsp;</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Choose </strong>a testable idea of "
            "interest</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Confirm </strong>the testable "
            "idea&nbsp;</span></li>\n"
            "</ul>\n"
            "<p><span style=\"font-size: 18px;\"><br></span></p>\n"
            "    "),
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>5- Translate the "
            "design</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to form a "
            "prototype based on our ideation and test it to get feedback using convergent "
            "thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Prototype </strong>as a sketch, "
            "proof-of-concept, etc</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Test </strong>the prototype in "
            "context</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Iterate </strong>with key "
            "stakeholders</span></li>\n"
            "</ul>\n"
            "<p><span style=\"font-size: 18px;\"><br></span></p>\n"
            "    "),
        QStringLiteral(
            "<p><span style=\"font-size: 22px;\"><strong>6- Implement the "
            "intervention</strong></span></p>\n"
            "<p><span style=\"font-size: 18px;\">In this stage we are supposed to finally put the "
            "intervention to test in its intended setting and evaluate its impact using "
            "convergent thinking</span></p>\n"
            "<ul>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Integrate </strong>the intervention "
            "in its targeted setting</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Evaluate </strong>the intervention "
            "used pre-defined criteria</span></li>\n"
            "    <li><span style=\"font-size: 18px;\"><strong>Adjourn </strong>and reflect upon "
            "the intervention</span></li>\n"
            "</ul>\n"
            "<p><span style=\"font-size: 18px;\"><br></span></p>\n"
            "    "),
    };
    // The list is handed out as a const reference; a caller that needs to change it must take its
    // own copy.
    return value;
}

// The description: what the tool is for, four bullets on how it focuses on unmet needs, and its
// two parts, the current state and the desired state, which current_state_msg() and
// desired_state_msg() then explain.
const QString &ContentsManager::main_description()
{
    // Its heading is 24px, one size above the 22px headings of the step and state texts, with the
    // same 18px body text; &quot; stands for each quote mark the reader sees.
    static const QString value = QStringLiteral(
        "<p><span style=\"font-size: 24px;\"><strong>VOQ Description</strong></span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>The QuenditorTM (VOQ)</strong> is a tool "
        "created by the ZAQ to help guide researchers through the translational process. It is "
        "not &quot;one size fits all&quot; or a checklist for translation, but requires critical "
        "thinking to assist in focusing on unmet health NEEDS by:</span></p>\n"
        "<ul>\n"
        "    <li><span style=\"font-size: 18px;\">Engaging with people to identify "
        "issues.</span></li>\n"
        "    <li><span style=\"font-size: 18px;\">Defining a focused problem or research "
        "question based on verified needs.</span></li>\n"
        "    <li><span style=\"font-size: 18px;\">Ideating multiple approaches through "
        "participatory and co-design strategies</span></li>\n"
        "    <li><span style=\"font-size: 18px;\">Prototyping and testing with stakeholder "
        "feedback for iterative improvement</span></li>\n"
        "</ul>\n"
        "<p><span style=\"font-size: 18px;\">VOQ is a <strong>systematic approach</strong> to "
        "iteratively discover, define and frame needs in order to design test and implement "
        "novel interventions in collaborative multidisciplinary teams.</span></p>\n"
        "<p><span style=\"font-size: 18px;\">The VOQ has two main parts. The first part involves "
        "understanding the current state. The second part involves acting to reach the desired "
        "state.</span></p>\n"
        "    ");
    return value;
}

// The first of the two parts: a definition, how the statement is worded (in the negative), two
// example sentences and the strategy; desired_state_msg() keeps the same layout.
const QString &ContentsManager::current_state_msg()
{
    // Its two examples are the negative forms of the two in desired_state_msg(), matching them
    // apart from the negation, so editing one pair without the other breaks that pairing.
    static const QString value = QStringLiteral(
        "<p><span style=\"font-size: 22px;\"><strong>Understand (Current "
        "State):</strong></span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Definition:</strong> The current state "
        "refers to how a problem/issue/process is existing now/at the present "
        "time.&nbsp;</span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Examples:</strong> The current state is "
        "usually one to two sentences long and is worded in the negative.&nbsp;</span></p>\n"
        "<p><span style=\"font-size: 18px;\">For example,</span></p>\n"
        "<p><span style=\"font-size: 18px;\">&ldquo;There are not enough resources to support "
        "fellows working in cardiology.&rdquo;</span></p>\n"
        "<p><span style=\"font-size: 18px;\">&ldquo;There are no implant procedures being "
        "conducted during the pandemic.&rdquo;</span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Framing/Strategy:</strong> Experience "
        "unlearning using divergent thinking to discover the need. Reflect using convergent "
        "thinking to define and frame the need. Verify the need with the initial "
        "stakeholder.</span></p>\n"
        "    ");
    // Unlike desired_state_msg(), this text ends without an empty paragraph after its last line.
    return value;
}

// The second part: the same sections as current_state_msg(), worded in the positive, with its last
// heading written "Strategy/Framing" where the other has "Framing/Strategy".
const QString &ContentsManager::desired_state_msg()
{
    // &ldquo; and &rdquo; put curly quotes around each example sentence, as they do in
    // current_state_msg().
    static const QString value = QStringLiteral(
        "<p><span style=\"font-size: 22px;\"><strong>Act (Desired State):</strong></span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Definition:</strong> The desired state "
        "refers to how a problem/issue/process should exist in an ideal "
        "scenario/setting.</span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Examples:</strong> The desired state is "
        "usually one to two sentences long and is worded in the positive.&nbsp;</span></p>\n"
        "<p><span style=\"font-size: 18px;\">For example,</span></p>\n"
        "<p><span style=\"font-size: 18px;\">&ldquo;There are enough resources to support "
        "fellows working in cardiology.&rdquo;</span></p>\n"
        "<p><span style=\"font-size: 18px;\">&ldquo;There are a sufficient number of implant "
        "procedures being conducted during the pandemic.&rdquo;</span></p>\n"
        "<p><span style=\"font-size: 18px;\"><strong>Strategy/Framing:</strong> Abstract "
        "intervention ideas using divergent/exploratory/creative thinking to idea during "
        "brainstorming. Experiment using convergent thinking/ logical thinking to translate and "
        "implement the intervention. Validate the intervention through testing and discussions "
        "with stakeholders.</span></p>\n"
        "<p><span style=\"font-size: 18px;\"><br></span></p>\n"
        "    ");
    return value;
}

} // namespace content
