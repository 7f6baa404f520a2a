#pragma once

#include "sign/AlertText.h"

#include <QString>
#include <utility>

namespace vantrel {

// Turns one received alert into the page-Z command queued for the signs:
// coloured by urgency, bounded in length, ending with the command that runs
// page Z, and holding only characters a sign can show (see AlertText).
class AlertClassifier final {
public:
    static constexpr int KeptLength = AlertText::KeptLength;

    static int classOf(const QString &alertText) { return AlertText::classOf(alertText); }
    static QString colorTag(int alertClass) { return AlertText::colorTag(alertClass); }
    static QString cleaned(QString text) { return AlertText::cleaned(std::move(text)); }

    // The BufferItem for one alert.
    QString classifyAlert(const QString &receivedText);

    int alertClass() const { return m_alertClass; }

private:
    int m_alertClass = 0;
};

} // namespace vantrel
