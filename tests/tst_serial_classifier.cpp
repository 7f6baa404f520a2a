/*
 * Checks AlertClassifier::classifyAlert on fixed rows and on random input. Each alert comes back
 * with non-printable characters blanked, a class tag inserted after its first page tag, a cut to
 * the kept length and the run command appended. Alerts holding <RPA> are only blanked. Each row
 * gives the input, the expected output and the class alertClass() reports afterwards, and the
 * random test checks the rules every output must keep.
 */
#include "serial/AlertClassifier.h"

#include <QRandomGenerator>
#include <QtTest>

using vantrel::AlertClassifier;

namespace {

// The run command every alert without <RPA> ends with; it is 15 characters long, which the cut
// rows and the random test's bound count on.
const QString tail = QStringLiteral("\r\n<ID01><RPZ>\r\n");

QString latin1(const QByteArray &bytes)
{
    // Latin-1 maps each byte to the character with the same code, so rows can hold bytes such as
    // 0x80 and 0xff as characters.
    return QString::fromLatin1(bytes);
}

} // namespace

class TestSerialClassifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data();
    void classifies();
    void randomAlertsStayShowable();
};

void TestSerialClassifier::classifies_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("alertClass");

    // Class 1 gets <CC>, class 2 gets <CH>, class 3 gets <CL> and class 0 no tag; the rows below
    // show the lower class wins whatever order the words stand in.
    QTest::newRow("worked example") << QStringLiteral("<ID01><PZ>TORNADO WARNING")
                                    << QStringLiteral("<ID01><PZ><CC>TORNADO WARNING") + tail << 1;
    QTest::newRow("warning beats test") << QStringLiteral("<ID01><PZ>TEST WARNING")
                                        << QStringLiteral("<ID01><PZ><CC>TEST WARNING") + tail << 1;
    QTest::newRow("test before warning still warning")
        << QStringLiteral("<ID01><PZ>WARNING TEST") << QStringLiteral("<ID01><PZ><CC>WARNING TEST") + tail
        << 1;
    QTest::newRow("watch beats admin")
        << QStringLiteral("<ID01><PZ>Admin WATCH") << QStringLiteral("<ID01><PZ><CH>Admin WATCH") + tail << 2;
    QTest::newRow("evacuation beats watch") << QStringLiteral("<ID01><PZ>Evacuation WATCH")
                                            << QStringLiteral("<ID01><PZ><CC>Evacuation WATCH") + tail << 1;
    // LATEST holds the letters TEST, so it counts as class 3: keywords match inside words, and
    // only in capitals, as the lower-case row shows.
    QTest::newRow("LATEST holds TEST")
        << QStringLiteral("<ID01><PZ>LATEST NEWS") << QStringLiteral("<ID01><PZ><CL>LATEST NEWS") + tail << 3;
    QTest::newRow("STATEMENT") << QStringLiteral("<ID01><PZ>STATEMENT")
                               << QStringLiteral("<ID01><PZ><CL>STATEMENT") + tail << 3;
    QTest::newRow("lower-case warning is no keyword")
        << QStringLiteral("<ID01><PZ>severe warning") << QStringLiteral("<ID01><PZ>severe warning") + tail
        << 0;
    QTest::newRow("Civil") << QStringLiteral("<ID01><PZ>Civil Danger")
                           << QStringLiteral("<ID01><PZ><CC>Civil Danger") + tail << 1;
    // Without a page tag the tag goes after the third character: ABC, then <CH>.
    QTest::newRow("no page, tag after third character")
        << QStringLiteral("ABCDEFG WATCH") << QStringLiteral("ABC<CH>DEFG WATCH") + tail << 2;
    QTest::newRow("tag follows the first page tag")
        << QStringLiteral("xx<ID01><PZ>Emerg<PZ>") << QStringLiteral("xx<ID01><PZ><CC>Emerg<PZ>") + tail << 1;
    // With fewer than three characters no tag goes in, but the run command is still added.
    QTest::newRow("shorter than three") << QStringLiteral("ab") << QStringLiteral("ab") + tail << 0;
    QTest::newRow("empty") << QString() << tail << 0;

    // The 18 bytes hold a NUL, where a plain literal would end, so the length is given.
    QTest::newRow("tab and zero become blanks, CR LF stay")
        << latin1(QByteArray("<ID01><PZ>A\tB\0C\r\nD", 18)) << QStringLiteral("<ID01><PZ>A B C\r\nD") + tail
        << 0;
    // Literals are split so a hex escape does not swallow the letter after it; 0x7f is kept, while
    // 0x80, 0x1f and 0xff become blanks.
    QTest::newRow("127 stays, 128 and 31 go") << latin1("<ID01><PZ>a\x7f"
                                                        "b\x80"
                                                        "c\x1f"
                                                        "d\xff")
                                              << latin1("<ID01><PZ>a\x7f"
                                                        "b c d ")
            + tail << 0;

    const QString longBody(590, QLatin1Char('x'));
    // 10 + 590 = 600 characters; the first 475 are kept, then the run command follows.
    QTest::newRow("600 characters cut to 475")
        << QStringLiteral("<ID01><PZ>") + longBody
        << (QStringLiteral("<ID01><PZ>") + longBody).left(475) + tail << 0;
    // The tag goes in before the cut, so its four characters are among the 475.
    QTest::newRow("600 characters with a tag cut to 475")
        << QStringLiteral("<ID01><PZ>WATCH") + longBody
        << (QStringLiteral("<ID01><PZ><CH>WATCH") + longBody).left(475) + tail << 2;
    QTest::newRow("exactly 475 kept whole")
        << QStringLiteral("<ID01><PZ>") + QString(465, QLatin1Char('y'))
        << QStringLiteral("<ID01><PZ>") + QString(465, QLatin1Char('y')) + tail << 0;

    // The kept length leaves room for the alert's own run command: 475 - (L - q).
    const QString own = QStringLiteral("<ID01><PZ>") + QString(500, QLatin1Char('z')) + tail;
    // own is 525 long (L), and its <ID01><RPZ> starts at character 513 counting from one (q), so
    // 475 - 12 = 463 characters are kept and its own run command is cut off.
    QTest::newRow("own run command shortens the cut") << own << own.left(475 - (525 - 513)) + tail << 0;
    const QString shortOwn = QStringLiteral("<ID01><PZ>hello") + tail;
    // Under the limit nothing is cut, so the alert's own run command stays and a second one
    // follows.
    QTest::newRow("short alert with its own run command")
        << shortOwn << QStringLiteral("<ID01><PZ>hello") + tail + tail << 0;
    // Here L is 611 and q is 1, so 475 - 610 is below zero and only the run command remains.
    QTest::newRow("run command at the very start, nothing kept")
        << QStringLiteral("<ID01><RPZ>") + QString(600, QLatin1Char('w')) << tail << 0;

    // WARNING stands here, yet the class stays 0 and neither tag nor run command comes: only tab,
    // NUL and 0xe9 turn into blanks.
    QTest::newRow("page A alert only cleaned") << latin1(QByteArray("<ID01><PA>WARNING\t\0\xe9<RPA>\r\n", 27))
                                               << latin1("<ID01><PA>WARNING   <RPA>\r\n") << 0;
    // 711 characters, well past 475, come back uncut.
    QTest::newRow("long page A alert keeps its length")
        << QStringLiteral("<ID01><RPA>") + QString(700, QLatin1Char('v'))
        << QStringLiteral("<ID01><RPA>") + QString(700, QLatin1Char('v')) << 0;
}

void TestSerialClassifier::classifies()
{
    QFETCH(QString, alert);
    QFETCH(QString, expected);
    QFETCH(int, alertClass);

    AlertClassifier classifier;
    QCOMPARE(classifier.classifyAlert(alert), expected);
    QCOMPARE(classifier.alertClass(), alertClass);
}

void TestSerialClassifier::randomAlertsStayShowable()
{
    // Pieces that steer alerts down every branch, mixed with random bytes.
    const QList<QByteArray> pieces
        = { "<PZ>", "<ID01><RPZ>", "<RPA>", "WARNING", "WATCH", "TEST", "\r\n", "<ID01>" };
    // The seed comes from the global generator and goes into every failure message, so a failing
    // round can be replayed by seeding with it.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // One classifier serves all 3000 rounds, so whatever one alert leaves behind must not break
    // the next.
    AlertClassifier classifier;

    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int length = static_cast<int>(random.bounded(760));
        while (bytes.size() < length) {
            // About one step in twenty adds a piece; the rest add a random byte of any value.
            if (random.bounded(20) == 0)
                bytes += pieces.at(static_cast<int>(random.bounded(pieces.size())));
            else
                bytes += static_cast<char>(random.bounded(256));
        }
        const QString alert = latin1(bytes);
        const QString item = classifier.classifyAlert(alert);
        const QByteArray context = "seed " + QByteArray::number(seed) + " round " + QByteArray::number(round);

        for (const QChar c : item) {
            const char16_t code = c.unicode();
            // Every output character must be printable ASCII, CR or LF.
            QVERIFY2(code <= 127 && (code >= 32 || code == '\r' || code == '\n'), context.constData());
        }
        // Alerts with <RPA> anywhere are only cleaned, so their length is unchanged; all others
        // end with the run command and stay within KeptLength plus its 15 characters.
        if (alert.contains(QLatin1String("<RPA>"))) {
            QVERIFY2(item.size() == alert.size(), context.constData());
        } else {
            QVERIFY2(item.endsWith(tail), context.constData());
            QVERIFY2(item.size() <= AlertClassifier::KeptLength + tail.size(), context.constData());
        }
    }
}

QTEST_GUILESS_MAIN(TestSerialClassifier)
#include "tst_serial_classifier.moc"
