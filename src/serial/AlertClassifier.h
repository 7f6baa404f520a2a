#pragma once

#include <QString>

namespace vantrel {

// Turns one received alert into the page-Z command queued for the signs:
// coloured by urgency, bounded in length, ending with the command that runs
// page Z, and holding only characters a sign can show.
class AlertClassifier final {
public:
    static constexpr int KeptLength = 475;

    // Class 0 (no keyword), 1 (warnings, emergencies), 2 (watches), 3 (tests,
    // statements, administrative messages).
    static int classOf(const QString &alertText);
    static QString colorTag(int alertClass);
    // Blanks every control character but CR and LF, and every character above 127.
    static QString cleaned(QString text);

    // The BufferItem for one alert.
    QString classifyAlert(const QString &receivedText);

    int alertClass() const { return m_alertClass; }

private:
    int m_alertClass = 0;
};

} // namespace vantrel
