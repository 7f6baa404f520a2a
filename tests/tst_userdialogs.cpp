/*
 * Checks how a bar-separated filter string, with each description followed by its pattern list, is
 * turned into Qt's filter form with entries joined by ";;", and how one entry is picked from it.
 */
#include "base/UserDialogs.h"

#include <QTest>

using namespace vantrel;

class TestUserDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classicFilters_data();
    void classicFilters();
};

void TestUserDialogs::classicFilters_data()
{
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("second");
    QTest::newRow("text and all") << "Text files (*.txt)|*.txt|All(*.*)|*.*"
                                  << "Text files (*.txt);;All(*.*)"
                                  << "All(*.*)";
    QTest::newRow("blank after the bar") << "Text (*.txt)|*.txt| All(*.*)|*.*"
                                         << "Text (*.txt);;All(*.*)"
                                         << "All(*.*)";
    // The description already names both patterns, but the two-pattern list is still appended in
    // parentheses with spaces. In the other rows a single pattern adds nothing.
    QTest::newRow("two patterns in one entry") << "Text  or Wav files (*.txt)(*.wav)|*.txt;*.wav|All(*.*)|*.*"
                                               << "Text  or Wav files (*.txt)(*.wav) (*.txt *.wav);;All(*.*)"
                                               << "All(*.*)";
    QTest::newRow("one entry: no second") << "Text (*.txt)|*.txt"
                                          << "Text (*.txt)"
                                          << "";
}

void TestUserDialogs::classicFilters()
{
    QFETCH(QString, classic);
    QTEST(toQtFileFilter(classic), "qt");
    // Entries count from 1, so index 2 is the second entry. With only one entry, as in the last
    // row, the result is empty.
    QTEST(qtFilterEntry(classic, 2), "second");
    // Index 0 names no entry and gives an empty string for every row.
    QCOMPARE(qtFilterEntry(classic, 0), QString());
}

QTEST_GUILESS_MAIN(TestUserDialogs)
#include "tst_userdialogs.moc"
