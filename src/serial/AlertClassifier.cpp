#include "serial/AlertClassifier.h"

#include <algorithm>

namespace vantrel {

QString AlertClassifier::classifyAlert(const QString &receivedText)
{
    m_alertClass = 0;
    QString text = receivedText;

    // An alert that runs page A itself is passed on as it stands.
    if (!text.contains(QLatin1String("<RPA>"))) {
        m_alertClass = AlertText::classOf(text);

        // The tag goes right after "<PZ>", or after the third character when the
        // alert names no page.
        const int p = static_cast<int>(text.indexOf(QLatin1String("<PZ>"))) + 1;
        const int split = std::min(p + 3, static_cast<int>(text.size()));
        text = AlertText::closedOnPageZ(text.left(split) + AlertText::colorTag(m_alertClass)
                                        + text.mid(split));
    }

    return AlertText::cleaned(text);
}

} // namespace vantrel
