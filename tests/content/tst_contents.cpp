// The fixed content: titles, colours, the formatted texts as a reader sees them, and the
// picture paths.
#include "support/KitTest.h"

#include "content/ContentsManager.h"
#include "screens/ImageManager.h"
#include "ui/HtmlView.h"

#include <QDir>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <memory>

using content::ContentsManager;
using content::steps_titles;
using screens::ImageManager;

namespace {

// Passes a fragment through the same view the application displays and returns its plain text. The
// tests therefore compare what a reader sees rather than the markup.
QString rendered(const QString &html)
{
    ui::HtmlView view;
    view.setFragment(html);
    return view.toPlainText();
}

} // namespace

class TestContents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each of these two runs first in a process of its own (see the test registration), so
    // the catalogue is built once from either end.
    void colorsFirst()
    {
        // Reads the whole table before any named colour. It then checks that entries 1 to 3 are
        // the named ones, in the same order as steps_titles, where index 1 is Define, 2 Frame and
        // 3 Ideate.
        const auto &colors = ContentsManager::colors();
        QCOMPARE(colors.at(1), ContentsManager::color_define());
        QCOMPARE(colors.at(2), ContentsManager::color_frame());
        QCOMPARE(colors.at(3), ContentsManager::color_ideate());
        checkValues();
    }
    void namedFirst()
    {
        // Here the named accessors are reached first, so the table is built through them. Both
        // starting orders must end with the same six values in checkValues.
        QCOMPARE(ContentsManager::color_define(), QRgb(0xFF0D47A1));
        QCOMPARE(ContentsManager::color_ideate(), QRgb(0xFF43A047));
        QCOMPARE(ContentsManager::color_frame(), QRgb(0xFFFBC02D));
        QCOMPARE(ContentsManager::colors().at(1), ContentsManager::color_define());
        checkValues();
    }

    // Equal addresses show that each accessor returns a reference to one stored object rather than
    // a new one for every call.
    void entries_areMadeOnce()
    {
        QCOMPARE(&ContentsManager::steps_msgs(), &ContentsManager::steps_msgs());
        QCOMPARE(&ContentsManager::colors(), &ContentsManager::colors());
        QCOMPARE(&ContentsManager::color_define(), &ContentsManager::color_define());
    }

    void titles_areInStepOrder()
    {
        const QStringList expected{QStringLiteral("Discover"),  QStringLiteral("Define"),
                                   QStringLiteral("Frame"),     QStringLiteral("Ideate"),
                                   QStringLiteral("Translate"), QStringLiteral("Implement")};
        // steps_titles.size() is a size_t, so the literal is cast to keep both QCOMPARE operands
        // of one type.
        QCOMPARE(steps_titles.size(), size_t(6));
        for (size_t i = 0; i < steps_titles.size(); ++i)
            QCOMPARE(steps_titles.at(i).toString(), expected.at(qsizetype(i)));
    }

    // Each paragraph and list item becomes one line. Steps 2, 5 and 6 end with an empty paragraph,
    // which gives a trailing newline. Step 4 keeps two non-breaking spaces and also ends with one.
    void stepText_asRendered_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        const QChar nbsp(0xA0);
        QTest::newRow("1") << 1
                           << QStringLiteral(
                                  "1- Discover the needs\nIn this stage we are supposed to "
                                  "discover the truly unmet needs of patients and other "
                                  "stakeholders using divergent thinking\nUnlearn your biases\n"
                                  "Explore the problem domain\nIdentify needs in the domain");
        QTest::newRow("2") << 2
                           << QStringLiteral(
                                  "2- Define the problem\nIn this stage we are supposed to "
                                  "select the problem and formulate the problem statement using "
                                  "convergent thinking\nSelect a need worth solving\nAnalyze "
                                  "your need systematically\nArticulate your problem-need "
                                  "statement\n");
        QTest::newRow("3") << 3
                           << QStringLiteral(
                                  "3- Frame the context\nIn this stage we are supposed to "
                                  "consider the context of our project and come up with the "
                                  "proposal using convergent thinking\nSpecify the scope, "
                                  "requirements, and focus\nIndicate the ethical and regulatory "
                                  "context\nCommunicate the problem as a project proposal");
        QTest::newRow("4") << 4
                           << (QStringLiteral("4- Ideate the concept\nIn this stage we are "
                                              "supposed to explore various ideas to try to come "
                                              "up with ideas worth testing using divergent "
                                              "thinking\nBrainstorm to generate a testable idea") +
                               nbsp +
                               QStringLiteral("\nChoose a testable idea of interest\nConfirm "
                                              "the testable idea") +
                               nbsp + QStringLiteral("\n"));
        QTest::newRow("5") << 5
                           << QStringLiteral(
                                  "5- Translate the design\nIn this stage we are supposed to "
                                  "form a prototype based on our ideation and test it to get "
                                  "feedback using convergent thinking\nPrototype as a sketch, "
                                  "proof-of-concept, etc\nTest the prototype in context\n"
                                  "Iterate with key stakeholders\n");
        QTest::newRow("6") << 6
                           << QStringLiteral(
                                  "6- Implement the intervention\nIn this stage we are supposed "
                                  "to finally put the intervention to test in its intended "
                                  "setting and evaluate its impact using convergent thinking\n"
                                  "Integrate the intervention in its targeted setting\nEvaluate "
                                  "the intervention used pre-defined criteria\nAdjourn and "
                                  "reflect upon the intervention\n");
    }
    void stepText_asRendered()
    {
        QFETCH(int, step);
        QFETCH(QString, text);
        ui::HtmlView view;
        // Rows are numbered from 1 while steps_msgs is indexed from 0, so step 1 reads element 0.
        view.setFragment(ContentsManager::steps_msgs().at(step - 1));
        // toRawText keeps the non-breaking spaces and the empty last paragraph as they are shown.
        QString raw = view.document()->toRawText();
        // toRawText separates blocks with U+2029, and turning each one into a newline lets the
        // expected rows above be written with \n.
        raw.replace(QChar::ParagraphSeparator, u'\n');
        QCOMPARE(raw, text);
    }

    void stepText_styles()
    {
        ui::HtmlView view;
        // Element 3 is step 4, whose first list item begins with a bold "Brainstorm " run. The
        // heading is expected at 22 pixels and the body text at 18.
        view.setFragment(ContentsManager::steps_msgs().at(3));
        const QTextBlock heading = view.document()->begin();
        const QTextCharFormat hf = heading.begin().fragment().charFormat();
        // Using >= Bold accepts any heavier weight that the view might apply to the heading.
        QVERIFY(hf.fontWeight() >= QFont::Bold);
        QCOMPARE(hf.font().pixelSize(), 22);
        const QTextBlock paragraph = heading.next();
        const QTextCharFormat pf = paragraph.begin().fragment().charFormat();
        QVERIFY(pf.fontWeight() < QFont::Bold);
        QCOMPARE(pf.font().pixelSize(), 18);
        // A list item: a bold run, then a plain one.
        const QTextBlock item = paragraph.next();
        // A non-null textList shows that the third block was laid out as a list item, not as
        // another paragraph.
        QVERIFY(item.textList());
        auto it = item.begin();
        QVERIFY(it.fragment().charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(it.fragment().text(), QStringLiteral("Brainstorm "));
        // The second fragment is the plain rest of the item, and it must keep the body size rather
        // than the heading size.
        ++it;
        QVERIFY(it.fragment().charFormat().fontWeight() < QFont::Bold);
        QCOMPARE(it.fragment().charFormat().font().pixelSize(), 18);
    }

    void whitespaceBetweenTags_changesNothing()
    {
        for (const QString &html : ContentsManager::steps_msgs()) {
            QString compact = html;
            // Newline-plus-four-spaces indentation is removed first, then any newlines left over.
            // For example, "<p>\n    a</p>" becomes "<p>a</p>". Equal rendered text shows that the
            // source's layout whitespace never reaches the reader.
            compact.replace(QStringLiteral("\n    "), QString()).replace(u'\n', QString());
            QCOMPARE(rendered(compact), rendered(html));
        }
    }

    void stateTexts_asRendered()
    {
        // Only the openings, one quoted example and the ending are pinned, so wording elsewhere
        // may change. U+201C and U+201D are the curly quotes the text must keep.
        const QString current = rendered(ContentsManager::current_state_msg());
        QVERIFY(current.startsWith(QStringLiteral("Understand (Current State):\nDefinition: The "
                                                  "current state refers to")));
        QVERIFY(current.contains(QStringLiteral("\u201CThere are not enough resources to support "
                                                "fellows working in cardiology.\u201D")));
        QVERIFY(current.endsWith(QStringLiteral("Verify the need with the initial stakeholder.")));
        const QString desired = rendered(ContentsManager::desired_state_msg());
        QVERIFY(desired.startsWith(QStringLiteral("Act (Desired State):\nDefinition: The desired "
                                                  "state refers to")));
        QVERIFY(desired.contains(QStringLiteral("Strategy/Framing: Abstract intervention ideas")));
    }

    void assetPath_isUnderAssetsImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // The second row checks that capitals in the name pass through to the path unchanged.
        QTest::newRow("arrow") << "icon_desired_end_arrow"
                               << "assets/images/icon_desired_end_arrow.png";
        QTest::newRow("upper case kept") << "Icon_Diagram_Ideate"
                                         << "assets/images/Icon_Diagram_Ideate.png";
    }
    void assetPath_isUnderAssetsImages()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(ImageManager::assetPath(name), path);
        // The caller owns the returned view, so unique_ptr deletes it. Its path must be the
        // resource form of assetPath, with ":/" prepended.
        std::unique_ptr<ui::ImageView> image(ImageManager::getAssetFillImage(name));
        QCOMPARE(image->path(), u":/" + path);
        QCOMPARE(image->mode(), ui::ImageView::Mode::Fill);
    }

    void pictures_allShip()
    {
        QStringList names{
            QStringLiteral("icon_diagram"), QStringLiteral("icon_current_start_arrow"),
            QStringLiteral("icon_current_end_arrow"), QStringLiteral("icon_desired_start_arrow"),
            QStringLiteral("icon_desired_end_arrow")};
        // Each step adds "icon_diagram_" plus its lowercased title; for example, "Ideate" gives
        // "icon_diagram_ideate". Together with the five fixed names, that makes eleven.
        for (QStringView title : steps_titles)
            names << u"icon_diagram_" + title.toString().toLower();
        for (const QString &name : names) {
            std::unique_ptr<ui::ImageView> image(ImageManager::getAssetFillImage(name));
            // An empty natural size means the picture could not be read, and the name is printed
            // to show which one failed.
            QVERIFY2(!image->naturalSize().isEmpty(), qPrintable(name));
        }
    }

    // Every rendition that ships is one of the eleven pictures, drawn smaller and as the
    // picture shrunk to its size looks: a picture redrawn without its renditions shows here.
    void pictures_renditionsMatchTheirPicture()
    {
        const QDir images(QStringLiteral(":/assets/images"));
        const QStringList renditions =
            images.entryList({QStringLiteral("*@*.png")}, QDir::Files, QDir::Name);
        // An empty list would let the loop pass without checking anything, so at least one
        // rendition must ship.
        QVERIFY(!renditions.isEmpty());
        for (const QString &file : renditions) {
            const QString name = file.section(u'@', 0, 0);
            const QString size = file.section(u'@', 1).chopped(4);
            const QSize stated(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1).toInt());
            std::unique_ptr<ui::ImageView> picture(ImageManager::getAssetFillImage(name));
            QVERIFY2(!picture->naturalSize().isEmpty(), qPrintable(file));
            // A rendition must be strictly smaller than its picture in both width and height.
            QVERIFY2(stated.width() < picture->naturalSize().width() &&
                         stated.height() < picture->naturalSize().height(),
                     qPrintable(file));
            // For exactly the stated size, the view must choose this rendition file as its source
            // instead of the full picture.
            QCOMPARE(picture->sourceFor(stated), images.filePath(file));
            // Both images are converted to one pixel format, so the == comparison below compares
            // pixels rather than stored formats.
            const QImage drawn =
                QImage(images.filePath(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // The reader decodes the full picture directly at the stated size, and the shipped
            // rendition must match that result pixel for pixel.
            QImageReader shrunk(picture->path());
            shrunk.setScaledSize(stated);
            const QImage expected =
                shrunk.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(drawn == expected, qPrintable(file));
        }
    }

private:
    // Holds the six values in step order. Both first tests call it, so the table ends up the same
    // whichever accessor built it.
    static void checkValues()
    {
        const std::array<QRgb, 6> expected{0xFF4CAF50, 0xFF0D47A1, 0xFFFBC02D,
                                           0xFF43A047, 0xFF2196F3, 0xFFF44336};
        QCOMPARE(ContentsManager::colors(), expected);
    }
};

VOQ_KIT_TEST_MAIN(TestContents)
#include "tst_contents.moc"
