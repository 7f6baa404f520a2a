/*
 * Checks the text SignProtocol builds for the sign: clock-set commands made from a given time and
 * day name or from an injected clock, a catalogue of page commands, and the inline tags taken from
 * six tag tables. Each data function fills named rows, and the matching test slot fetches one row
 * and compares, so every row runs as its own case. The two tag tests walk the six tables in the
 * same order and find rows by their entry text.
 */
#include "base/Clock.h"
#include "sign/SignProtocol.h"

#include <QTest>

using namespace vantrel;

class TestSignProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clockSet_data();
    void clockSet();
    void clockSetFromInjectedClock();
    void catalogue_data();
    void catalogue();
    void insertedTags_data();
    void insertedTags();
    void tableOrder();
};

void TestSignProtocol::clockSet_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QString>("command");

    // Reading the expected text: after <T come year 2004, month 11, day 27, the weekday digit 6
    // for Saturday, hour 20, minute 02, second 00, and then the final 1 that every row ends with.
    QTest::newRow("27 Nov 2004, Saturday 20:02:00")
        << QDateTime(QDate(2004, 11, 27), QTime(20, 2, 0)) << "Sat"
        << "<T2004112762002001>\r\n";
    QTest::newRow("1 Jan 2009, Thursday 07:05:09") << QDateTime(QDate(2009, 1, 1), QTime(7, 5, 9)) << "Thu"
                                                   << "<T2009010140705091>\r\n";
    // The weekday digit counts from Sunday as 0, so the Saturday and Thursday rows give 6 and 4.
    QTest::newRow("Sunday is 0") << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)) << "Sun"
                                 << "<T2026121300000001>\r\n";
    // A day name that matches no English name falls back to digit 0, the same as Sunday, even
    // though the date is a Saturday.
    QTest::newRow("French day name gives 0") << QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)) << "sam."
                                             << "<T2026121202359591>\r\n";
    QTest::newRow("German day name gives 0") << QDateTime(QDate(2026, 12, 10), QTime(12, 0, 0)) << "Do."
                                             << "<T2026121001200001>\r\n";
    // A full name that contains the abbreviation Wed still gives digit 3.
    QTest::newRow("longer name containing an abbreviation")
        << QDateTime(QDate(2026, 12, 9), QTime(1, 2, 3)) << "Wednesday"
        << "<T2026120930102031>\r\n";
}

void TestSignProtocol::clockSet()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, dayName);
    QFETCH(QString, command);
    QCOMPARE(SignProtocol::buildClockSetCommand(now, dayName), command);
    // The command is 19 characters, plus the closing CR LF.
    QCOMPARE(command.size(), 19 + 2);
}

void TestSignProtocol::clockSetFromInjectedClock()
{
    // This is the same moment as the second clockSet row, but the day name comes from the
    // workstation's language instead of from the test.
    ManualClock clock(QDateTime(QDate(2009, 1, 1), QTime(7, 5, 9)));
    const QString command = SignProtocol::buildClockSetCommand(clock);
    // The weekday digit follows the workstation's language; everything else is fixed.
    QVERIFY2(command == "<T2009010140705091>\r\n" || command == "<T2009010100705091>\r\n",
             qPrintable(command));
    // One hour in milliseconds moves 07:05:09 to 08:05:09. Only the hour digits change, so the
    // command differs but keeps the same date, minutes and seconds.
    clock.advance(3600 * 1000);
    QVERIFY(command != SignProtocol::buildClockSetCommand(clock));
    QVERIFY(SignProtocol::buildClockSetCommand(clock).startsWith("<T200901010")
            || SignProtocol::buildClockSetCommand(clock).startsWith("<T200901014"));
    QVERIFY(SignProtocol::buildClockSetCommand(clock).endsWith("0805091>\r\n"));
}

void TestSignProtocol::catalogue_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    using namespace SignProtocol;
    // Font row 1 goes in as a blank, the tag, then a blank. The write of page B is followed by a
    // second line that runs page B, and each line has its own <ID01>.
    QTest::newRow("FIRE DRILL in Bold on page B")
        << writeAndRunPage(QLatin1Char('B'), "FIRE DRILL" + insertedTag(fontTags().rows.at(1)))
        << "<ID01><PB>FIRE DRILL <SB> \r\n<ID01><RPB>\r\n";
    QTest::newRow("page C 03 times then A")
        << runPageTimesThen(QLatin1Char('C'), "03", QLatin1Char('A')) << "<ID01><RPC><03><RPA>\r\n";
    // The count is passed through as typed, even when it has three digits.
    QTest::newRow("count as typed") << runPageTimesThen(QLatin1Char('C'), "150", QLatin1Char('D'))
                                    << "<ID01><RPC><150><RPD>\r\n";
    QTest::newRow("run page") << runPage(QLatin1Char('Z')) << "<ID01><RPZ>\r\n";
    QTest::newRow("delete page") << deletePage(QLatin1Char('A')) << "<ID01><DPA>\r\n";
    QTest::newRow("report settings") << reportSignSettings() << "<ID01><?>\r\n";
    QTest::newRow("reset") << resetSign() << "<ID01><RST>\r\n";
    // The two blank-page builders differ only in how many blanks they put on page X.
    QTest::newRow("blank page, composer: two blanks")
        << blankPageComposer() << "<ID01><PX>  \r\n<ID01><RPX>\r\n";
    QTest::newRow("blank page, duration: one blank")
        << blankPageDuration() << "<ID01><PX> \r\n<ID01><RPX>\r\n";
    QTest::newRow("date and time page") << dateTimePage() << "<ID01><PT><FT><FP><FD><FP>\r\n<ID01><RPT>\r\n";
    QTest::newRow("trivia: second line without address") << trivia() << "<ID01><Q+>\r\n<Q->\r\n";
    // The expected value is built with length 9 so that its last byte, a zero, is kept; converting
    // a plain literal would stop before that byte.
    QTest::newRow("serial acknowledgement")
        << QString::fromLatin1(serialAcknowledgement()) << QString::fromLatin1("<ID01>S \0", 9);
}

void TestSignProtocol::catalogue()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestSignProtocol::insertedTags_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("inserted");
    // Two entries can insert the same tag: both Flash rows expect <SG>.
    QTest::newRow("Flash Bold Italic same as Flash Italic") << "Flash Bold Italic"
                                                            << " <SG> ";
    QTest::newRow("Flash Italic") << "Flash Italic"
                                  << " <SG> ";
    QTest::newRow("Link Page has no trailing blank") << "Link Page"
                                                     << " <FZ>";
    QTest::newRow("LIME") << "LIME"
                          << " <CI> ";
    QTest::newRow("Dim Lime") << "Dim Lime"
                              << " <CJ> ";
    QTest::newRow("Bright Green") << "Bright Green"
                                  << " <CL> ";
    QTest::newRow("Dim Green") << "Dim Green"
                               << " <CN> ";
    QTest::newRow("Faucet") << "Faucet"
                            << " <BC> ";
    QTest::newRow("Welcome") << "Welcome"
                             << " <FW> ";
    QTest::newRow("ThankYou") << "ThankYou"
                              << " <FV> ";
}

void TestSignProtocol::insertedTags()
{
    QFETCH(QString, entry);
    using namespace SignProtocol;
    // The tables are searched in this order, and the first row whose entry matches is the one
    // checked. The return ends the test, so QFAIL runs only when no table has the entry.
    for (const TagTable *table : { &appearanceTags(), &messageEndTags(), &specialFunctionTags(), &fontTags(),
                                   &colorTags(), &graphicTags() }) {
        for (const InlineTag &row : table->rows) {
            if (entry == QLatin1String(row.entry)) {
                QTEST(insertedTag(row), "inserted");
                return;
            }
        }
    }
    QFAIL("entry not in any list");
}

void TestSignProtocol::tableOrder()
{
    using namespace SignProtocol;
    // Every tag is a two-letter tag; only Link Page goes in with five characters.
    for (const TagTable *table : { &appearanceTags(), &messageEndTags(), &specialFunctionTags(), &fontTags(),
                                   &colorTags(), &graphicTags() }) {
        for (const InlineTag &row : table->rows) {
            // Four characters: angle brackets around two letters.
            QCOMPARE(qstrlen(row.tag), 4u);
            // The inserted text is a blank before and after the tag, six characters, except for
            // Link Page, which has no trailing blank.
            QCOMPARE(insertedTag(row).size(), QLatin1String(row.entry) == QLatin1String("Link Page") ? 5 : 6);
        }
    }
    // Row counts and the first and last graphic tags pin the table contents; BC through BZ spans
    // 24 letters, which matches the count.
    QCOMPARE(colorTags().rows.size(), 26);
    QCOMPARE(graphicTags().rows.size(), 24);
    QCOMPARE(QLatin1String(graphicTags().rows.first().tag), QLatin1String("<BC>"));
    QCOMPARE(QLatin1String(graphicTags().rows.last().tag), QLatin1String("<BZ>"));
    QCOMPARE(QLatin1String(appearanceTags().heading), QLatin1String("Initial Appearance"));
}

QTEST_GUILESS_MAIN(TestSignProtocol)
#include "tst_signprotocol.moc"
