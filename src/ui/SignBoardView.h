#pragma once

#include <QListWidget>

namespace vantrel {

class SignBoard;

// The signs of the automatic group as tiles that flow to the width: grey until
// a delivery judged the sign, green when it took its last message, red when it
// did not, even after the retry. A large group scrolls inside the board.
class SignBoardView final : public QListWidget {
    Q_OBJECT
public:
    explicit SignBoardView(const SignBoard &board, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SignBoardView)

    QSize sizeHint() const override;

private:
    void sync();

    const SignBoard &m_board;
};

} // namespace vantrel
