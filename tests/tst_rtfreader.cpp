/*
 * Checks RtfReader::toHtml by loading its HTML into a QTextDocument and reading back the raw text
 * and the character formats, as a viewer of that HTML would. Rendered does the conversion once in
 * its constructor and then answers text and format questions. The fixture-based tests cover whole
 * files, the constructs rows pin one RTF feature each to its exact text, and the malformed rows
 * only require that some expected text survives.
 */
#include "base/RtfReader.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace vantrel;

namespace {

QByteArray fixture(const char *name)
{
    // VANTREL_TEST_DATA is a string literal joined at compile time with "/rtf/", so fixtures are
    // looked up under the test data folder's rtf subfolder.
    QFile file(QStringLiteral(VANTREL_TEST_DATA "/rtf/") + QLatin1String(name));
    // A missing or unreadable fixture yields an empty array rather than a failure;
    // wordProcessorDocument catches this with its isEmpty check, while plainDocument relies on its
    // text checks failing instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the produced HTML back the way the Instructions page shows it.
struct Rendered {
    // The HTML is parsed here once, so every later text() and formatOf() call reads the same
    // document.
    explicit Rendered(const QByteArray &rtf) { doc.setHtml(RtfReader::toHtml(rtf)); }
    // toRawText keeps QChar::ParagraphSeparator between blocks and U+2028 for in-block line
    // breaks, which is why the tests split on the former and expect the latter for \line.
    QString text() const { return doc.toRawText(); }
    QTextCharFormat formatOf(const QString &word) const
    {
        // Walks every block and every fragment in document order; a fragment is a run of text with
        // one character format, so a word split across two formats is not found.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(word))
                    return it.fragment().charFormat();
            }
        }
        // A default-constructed format when no fragment holds the word, so a negative check such
        // as "not bold" also passes if the word is missing entirely.
        return {};
    }
    QTextDocument doc;
};

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordProcessorDocument();
    void plainDocument();
    void constructs_data();
    void constructs();
    void malformedInputDoesNotCrash_data();
    void malformedInputDoesNotCrash();
};

void TestRtfReader::wordProcessorDocument()
{
    const QByteArray rtf = fixture("formatted.rtf");
    QVERIFY(!rtf.isEmpty());
    const Rendered doc(rtf);
    // SkipEmptyParts drops empty blocks, so only blocks with text are numbered 0 to 4 below.
    const QStringList paragraphs = doc.text().split(QChar::ParagraphSeparator, Qt::SkipEmptyParts);
    // value() returns an empty string for a missing index, so a short result fails these
    // comparisons instead of reading out of range; the size check comes last for that reason.
    QCOMPARE(paragraphs.value(0), QStringLiteral("Vantrel operator instructions"));
    QCOMPARE(paragraphs.value(1), QStringLiteral("Open the Send Automatic page and open the comm port."));
    QCOMPARE(paragraphs.value(2), QStringLiteral("Large heading"));
    QCOMPARE(paragraphs.value(3), QString::fromUtf8("Café naïve – €5 «quoted» Привет"));
    QCOMPARE(paragraphs.value(4), QStringLiteral("Braces {like these} and a back\\slash <ID01>"));
    QCOMPARE(paragraphs.size(), 5);

    QVERIFY(doc.formatOf("Vantrel operator").font().bold());
    QVERIFY(!doc.formatOf("Open the").font().bold());
    QVERIFY(doc.formatOf("Send Automatic").font().italic());
    QVERIFY(doc.formatOf("open the comm port").font().underline());
    QCOMPARE(doc.formatOf("Large heading").font().pointSizeF(), 20.0);
    // Font names and page style names live in RTF header groups; finding them in the text would
    // mean those groups were emitted as content.
    QVERIFY(!doc.text().contains("Liberation")); // font table skipped
    QVERIFY(!doc.text().contains("Default Page")); // page styles skipped
}

void TestRtfReader::plainDocument()
{
    const Rendered doc(fixture("plain.rtf"));
    QVERIFY(doc.text().contains("Plain text document"));
    QVERIFY(doc.text().contains("Second line with tab\there"));
}

void TestRtfReader::constructs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("hex escape in the code page") << QByteArray("{\\rtf1\\ansi caf\\'e9\\par}") << "café";
    QTest::newRow("code page 1252 high range")
        << QByteArray("{\\rtf1 \\'93quoted\\'94 \\'80}") << "“quoted” €";
    QTest::newRow("unicode with fallback skipped") << QByteArray("{\\rtf1 \\u8364?5}") << "€5";
    QTest::newRow("uc2 skips two fallback characters") << QByteArray("{\\rtf1\\uc2 \\u8364ab5}") << "€5";
    // Negative parameters are taken modulo 65536: -3913 + 65536 = 61623, which is 0xF0B7.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-3913?}") << QString(QChar(0xF0B7));
    QTest::newRow("unknown control words skipped")
        << QByteArray("{\\rtf1\\foo12\\barbaz Text \\qux-4 here}") << "Text here";
    QTest::newRow("ignorable destination skipped")
        << QByteArray("{\\rtf1{\\*\\unknowndest hidden}shown}") << "shown";
    QTest::newRow("escaped specials") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << QString("a\u2028b\tc");
    QTest::newRow("non-breaking space") << QByteArray("{\\rtf1 a\\~b}") << QString("a\u00a0b");
    // CR and LF in RTF source are formatting of the file, not text, so "ab" and "cd" join.
    QTest::newRow("raw line breaks are not text") << QByteArray("{\\rtf1 ab\r\ncd}") << "abcd";
    QTest::newRow("group restores formatting, text kept")
        << QByteArray("{\\rtf1 {\\b bold} plain}") << "bold plain";
    // Angle brackets and ampersands must be escaped in the HTML output, or the document would
    // parse them as tags and entities.
    QTest::newRow("html specials are text") << QByteArray("{\\rtf1 <b>&amp;</b>}") << "<b>&amp;</b>";
}

void TestRtfReader::constructs()
{
    QFETCH(QByteArray, rtf);
    const Rendered doc(rtf);
    QTEST(doc.text(), "text");
}

void TestRtfReader::malformedInputDoesNotCrash_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("contains");
    QTest::newRow("unbalanced close") << QByteArray("}}}{\\rtf1 kept}") << "kept";
    QTest::newRow("unterminated group") << QByteArray("{\\rtf1 {\\b open") << "open";
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 x\\'") << "x";
    QTest::newRow("trailing backslash") << QByteArray("{\\rtf1 y\\") << "y";
    QTest::newRow("not rtf at all") << QByteArray("just words") << "just words";
    // The font size parameter is far beyond int range; the row only requires that reading it does
    // not crash or lose the text.
    QTest::newRow("huge font size parameter") << QByteArray("{\\rtf1\\fs999999999999 z}") << "z";
}

void TestRtfReader::malformedInputDoesNotCrash()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, contains);
    const Rendered doc(rtf);
    // The rendered text is printed on failure so the damaged output can be seen.
    QVERIFY2(doc.text().contains(contains), qPrintable(doc.text()));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
