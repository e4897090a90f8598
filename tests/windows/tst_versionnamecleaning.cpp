/*
 * Runs the shared version-name cleaning cases natively under QtTest, one data row per case, and
 * compares what cleanVersionName returns for each input with the case's expected name.
 */
#include "VersionNameCleaningCases.h"
#include "platform/windows/VersionNameCleaning.h"

#include <QTest>

class TestVersionNameCleaning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanVersionName_data();
    void cleanVersionName();
};

void TestVersionNameCleaning::cleanVersionName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("expected");
    for (const auto &c : versionnamecleaning::cases()) {
        // A case with no expected name becomes the flag true plus an empty expected string, as for
        // "only full stops".
        QTest::newRow(c.name) << QString::fromStdWString(c.input) << !c.expected.has_value()
                              << QString::fromStdWString(c.expected.value_or(std::wstring()));
    }
}

void TestVersionNameCleaning::cleanVersionName()
{
    QFETCH(QString, input);
    QFETCH(bool, absent);
    QFETCH(QString, expected);

    const std::optional<std::wstring> cleaned =
        platform::windows::cleanVersionName(input.toStdWString());

    QCOMPARE(!cleaned.has_value(), absent);
    // With no cleaned name, the flag comparison above already decides the row.
    if (cleaned)
        QCOMPARE(QString::fromStdWString(*cleaned), expected);
}

QTEST_APPLESS_MAIN(TestVersionNameCleaning)
#include "tst_versionnamecleaning.moc"
