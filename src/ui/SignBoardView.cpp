/*
 * Shows each sign tile of a SignBoard as one item in an icon-mode list that wraps left to right,
 * coloured by the tile's delivery state. The constructor sizes a font-based grid, calls sync once,
 * and calls it again on every changed signal from the board. sync grows or trims the items to the
 * tile count, then rewrites each item's text, colour, tool tip and accessible texts from its tile.
 */
#include "ui/SignBoardView.h"

#include "delivery/SignBoard.h"
#include "ui/Controls.h"

#include <QLocale>

namespace vantrel {

namespace {

// Pairs the background colour of a state with words that say the same thing in text.
struct Look {
    QColor background;
    QString word; // for a screen reader, which cannot see the colour
};

// Unknown, and any value outside the listed cases, falls out of the switch to the grey "no
// delivery yet" look; Sending shares that grey but has different words.
Look lookOf(SignTile::State state)
{
    switch (state) {
    case SignTile::State::Up:
        return { QColor(0x00, 0xff, 0x00), QStringLiteral("took its last message") };
    case SignTile::State::Down:
        return { QColor(0xff, 0x00, 0x00), QStringLiteral("missed its last message") };
    case SignTile::State::Retrying:
        return { QColor(0xff, 0xbf, 0x00), QStringLiteral("failed once, waiting for the retry") };
    case SignTile::State::Sending:
        return { QColor(0xc0, 0xc0, 0xc0), QStringLiteral("being sent the message") };
    case SignTile::State::Unknown:
        break;
    }
    return { QColor(0xc0, 0xc0, 0xc0), QStringLiteral("no delivery yet") };
}

// An invalid date-time means the sign was never acknowledged; otherwise the locale's short date
// and time is appended.
QString lastAcknowledgedText(const SignTile &tile)
{
    if (!tile.lastAcknowledged.isValid())
        return QStringLiteral("Never acknowledged");
    return QStringLiteral("Last acknowledged ")
        + QLocale().toString(tile.lastAcknowledged, QLocale::ShortFormat);
}

// Subtracted from both grid dimensions, leaving a 4-pixel gap between neighbouring tiles.
constexpr int TileGap = 4;

} // namespace

SignBoardView::SignBoardView(const SignBoard &board, QWidget *parent)
    : QListWidget(parent)
    , m_board(board)
{
    Controls::named(this, "lstTab5SignBoard1", QStringLiteral("Sign Board"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Two lines, a description of about twenty characters, in any font size.
    const QFontMetrics metrics = fontMetrics();
    // Example: with 'M' 8 pixels wide and a line spacing of 16, the grid is 104 by 44 pixels (13 ×
    // 8, 16 × 2 + 12).
    setGridSize(QSize(metrics.horizontalAdvance(QLatin1Char('M')) * 13, metrics.lineSpacing() * 2 + 12));
    sync();
    connect(&board, &SignBoard::changed, this, &SignBoardView::sync);
}

// Four cells wide and two high, plus the frame on both sides and 8 pixels; a 104 by 44 grid with a
// 1-pixel frame gives 416 by 98.
QSize SignBoardView::sizeHint() const
{
    // Two rows of tiles; more scroll.
    return { gridSize().width() * 4, gridSize().height() * 2 + 2 * frameWidth() + 8 };
}

void SignBoardView::sync()
{
    const QVector<SignTile> &tiles = m_board.tiles();
    // Surplus items come off the end and new ones are appended, so after both loops item i always
    // matches tile i.
    while (count() > tiles.size())
        delete takeItem(count() - 1);
    while (count() < tiles.size())
        addItem(new QListWidgetItem);
    for (int i = 0; i < tiles.size(); ++i) {
        const SignTile &tile = tiles.at(i);
        const Look look = lookOf(tile.state);
        QListWidgetItem *entry = item(i);
        // A tile with no description shows its address on both lines.
        const QString name = tile.description.isEmpty() ? tile.address : tile.description;
        entry->setText(name + QLatin1Char('\n') + tile.address);
        entry->setTextAlignment(Qt::AlignCenter);
        // The colour fills the whole tile, not just the text on it.
        entry->setSizeHint(gridSize() - QSize(TileGap, TileGap));
        entry->setBackground(look.background);
        entry->setForeground(QColor(Qt::black));
        // The raw state is also kept as an int under UserRole, so it can be read back from the
        // item.
        entry->setData(Qt::UserRole, static_cast<int>(tile.state));
        const QString acknowledged = lastAcknowledgedText(tile);
        entry->setToolTip(name + QStringLiteral(" (") + tile.address + QStringLiteral(")\n") + acknowledged);
        entry->setData(Qt::AccessibleTextRole,
                       name + QLatin1Char(' ') + tile.address + QStringLiteral(": ") + look.word);
        entry->setData(Qt::AccessibleDescriptionRole, acknowledged);
    }
}

} // namespace vantrel
