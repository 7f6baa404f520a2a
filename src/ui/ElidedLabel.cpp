#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace vantrel {

ElidedLabel::ElidedLabel(const QString &usualText, QWidget *parent)
    : QLabel(parent)
    , m_usualText(usualText)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the usual texts even while the label is empty, so the row does
    // not jump when a result comes.
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(m_usualText) + m.left() + m.right()
        + 2 * (margin() + std::max(0, indent()));
    return { width, QLabel::minimumSizeHint().height() };
}

QSize ElidedLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(minimumSizeHint());
}

int ElidedLabel::textRoom() const
{
    return contentsRect().width() - 2 * (margin() + std::max(0, indent()));
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > textRoom();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    // The frame and the status colour are painted as for any label; only the text is cut.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int inset = margin() + std::max(0, indent());
    const QRect room = contentsRect().adjusted(inset, margin(), -inset, -margin());
    // Cut in the middle: a result's end says how many signs have the alert.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace vantrel
