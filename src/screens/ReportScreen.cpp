#include "screens/ReportScreen.h"

#include "content/ContentsManager.h"
#include "notes/DataManager.h"
#include "notes/Projects.h"
#include "screens/ReportExport.h"
#include "screens/ReportStyle.h"
#include "ui/Accent.h"
#include "ui/BorderBox.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InteractionLook.h"
#include "ui/Navigator.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using content::ContentsManager;
using content::steps_titles;
using notes::DataManager;

namespace screens {

void ReportScreen::start(QWidget *context)
{
    if (ui::Navigator *nav = ui::Navigator::of(context))
        nav->push(new ReportScreen);
}

ReportScreen::ReportScreen(QWidget *parent)
    : ui::PageFrame(parent)
    , m_export(new ReportExport(this))
{
    setObjectName(QStringLiteral("ReportScreen"));
    setTitle(QStringLiteral("VOQ Report"));
    setTitleBarColor(ui::accentColor(this));
    setLeading(Leading::Close);

    // Ctrl+C stays with a selection inside a box of notes; copying the whole report takes Shift.
    const struct {
        QIcon icon;
        QString name;
        QKeySequence keys;
        const char *objectName;
        ReportExport::Action action;
    } actions[] = {
        {ui::Icons::print(Qt::white), tr("Print…"), QKeySequence(QKeySequence::Print),
         "printAction", ReportExport::Action::Print},
        {ui::Icons::pdfFile(Qt::white), tr("Save as PDF…"), QKeySequence(Qt::CTRL | Qt::Key_S),
         "savePdfAction", ReportExport::Action::SavePdf},
        {ui::Icons::markdownFile(Qt::white), tr("Save as Markdown…"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "saveMarkdownAction",
         ReportExport::Action::SaveMarkdown},
        {ui::Icons::copy(Qt::white), tr("Copy report"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), "copyAction", ReportExport::Action::Copy},
    };
    for (const auto &a : actions) {
        ui::IconButton *button = addTrailingAction(a.icon, a.name, a.keys);
        button->setObjectName(QString::fromLatin1(a.objectName));
        connect(button, &ui::IconButton::clicked, m_export,
                [this, action = a.action] { m_export->run(action); });
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int step = 1; step <= content::kStepCount; ++step) {
        const QColor color = QColor::fromRgba(ContentsManager::colors().at(step - 1));
        const QString title = steps_titles.at(step - 1).toString();
        auto *section = new QWidget(content);
        section->setObjectName(QStringLiteral("section%1").arg(step));
        // A screen reader hears the notes as a group of their own, named by the step.
        ui::setAccessibleRole(section, QAccessible::Grouping);
        section->setAccessibleName(title);
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(ReportStyle::kSectionMargin, ReportStyle::kSectionMargin,
                                          ReportStyle::kSectionMargin, ReportStyle::kSectionMargin);
        sectionColumn->setSpacing(0);

        auto *heading = new QLabel(steps_titles.at(step - 1).toString(), section);
        heading->setObjectName(QStringLiteral("heading%1").arg(step));
        heading->setTextFormat(Qt::PlainText);
        heading->setAlignment(Qt::AlignHCenter);
        QFont hf = heading->font();
        hf.setPixelSize(ReportStyle::kHeadingPixelSize);
        hf.setWeight(QFont::Bold);
        heading->setFont(hf);
        QPalette hp = heading->palette();
        hp.setColor(QPalette::WindowText, color);
        heading->setPalette(hp);

        // Notes are shown as the plain text they are, never read as markup.
        auto *notes = new ui::GrowingTextEdit;
        notes->setObjectName(QStringLiteral("notes%1").arg(step));
        notes->setAccessibleName(title + u" notes");
        notes->setReadOnly(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The keyboard still selects from an insertion point, but a blinking one would say the
        // box takes typing: it is not drawn.
        notes->setCursorWidth(0);
        notes->document()->setDocumentMargin(0);
        QFont nf = notes->font();
        nf.setPixelSize(ReportStyle::kNotesPixelSize);
        notes->setFont(nf);
        auto *box = new ui::BorderBox(color, ReportStyle::kBorderWidth, ReportStyle::kBorderRadius,
                                      section);
        box->setObjectName(QStringLiteral("box%1").arg(step));
        // The notes keep the room of their focus ring inside their padding, so the text stands
        // the padding's width inside the border.
        box->setContent(notes, ReportStyle::kNotesPadding - ui::FocusRing::kRoom);

        sectionColumn->addWidget(heading);
        sectionColumn->addWidget(box);
        column->addWidget(section);
        m_notes.append(notes);
    }
    column->addStretch(1);

    m_scroll = new QScrollArea(body());
    m_scroll->setObjectName(QStringLiteral("reportScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab stops at the boxes, and the page scrolls to show the one reached.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    auto *bodyColumn = new QVBoxLayout(body());
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(m_scroll);

    // Notes a colleague saved, or a sync client delivered, show as they arrive.
    connect(notes::Projects::instance(), &notes::Projects::notesArrived, this,
            [this] { relayout(); });
}

ReportScreen::~ReportScreen() = default;

void ReportScreen::setDialogs(std::unique_ptr<ReportDialogs> dialogs)
{
    m_export->setDialogs(std::move(dialogs));
}

void ReportScreen::relayout()
{
    // Every pass loads afresh; until the newest load completes the last notes stay in place.
    const int load = ++m_latestLoad;
    DataManager::getSavedNotesList()
        .then(this,
              [this, load](const QStringList &notes) {
                  if (load == m_latestLoad)
                      showNotes(notes);
              })
        .onFailed(this, [this, load] {
            if (load == m_latestLoad)
                showNotes({});
        });
}

void ReportScreen::showNotes(const QStringList &notes)
{
    // Compared with what was last shown, not read back out of the boxes: rebuilding a long
    // note's text from its lines costs more than the resize that asked for the load.
    m_shown.resize(m_notes.size());
    for (int i = 0; i < m_notes.size(); ++i) {
        const QString text = notes.value(i);
        if (m_shown.at(i) != text) {
            m_notes.at(i)->setText(text);
            m_shown[i] = text;
        }
    }
}

} // namespace screens
