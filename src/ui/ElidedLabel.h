#pragma once

#include <QLabel>

namespace vantrel {

// A one-line label that keeps a set width for its usual texts and shows a
// longer one cut short with "…". text() stays whole; whoever shows it sets the
// whole text as the tooltip.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    // `usualText` is the longest text the label must always show whole.
    explicit ElidedLabel(const QString &usualText, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ElidedLabel)

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // True when the text shown is cut short.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textRoom() const;

    QString m_usualText;
};

} // namespace vantrel
