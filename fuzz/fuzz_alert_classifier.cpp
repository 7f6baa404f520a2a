// The alert classifier: one received alert in, the page-Z item for the signs out.

#include "FuzzSupport.h"
#include "serial/AlertClassifier.h"
#include "serial/ReceiveLoop.h"

#include <algorithm>

using namespace vantrel;
using fuzz::expect;

namespace {

// The body is the text with the colour tag put in at one place.
bool holdsWithTag(const QString &body, const QString &text, const QString &tag)
{
    if (body.size() != text.size() + tag.size())
        return false;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (QStringView(body).mid(at, tag.size()) == tag
            && QStringView(body).left(at) == QStringView(text).left(at)
            && QStringView(body).mid(at + tag.size()) == QStringView(text).mid(at))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The receive loop hands on no more than this in one alert.
    const QString alert = fuzz::latin1(data, std::min<size_t>(size, ReceiveLoop::MaximumLength));
    AlertClassifier classifier;
    const QString item = classifier.classifyAlert(alert);

    expect(std::all_of(item.cbegin(), item.cend(), fuzz::showable), "only characters a sign can show", item);
    const int alertClass = classifier.alertClass();
    if (alert.contains(QLatin1String("<RPA>"))) {
        expect(item == AlertClassifier::cleaned(alert), "an alert that runs page A passes as it stands",
               item);
        return 0;
    }
    expect(alertClass == AlertClassifier::classOf(alert) && alertClass >= 0 && alertClass <= 3,
           "the class is the alert's, 0 to 3", QString::number(alertClass));
    static const QString tail = QStringLiteral("\r\n<ID01><RPZ>\r\n");
    expect(item.endsWith(tail), "the item ends by running page Z", item.right(40));
    expect(item.size() <= AlertClassifier::KeptLength + tail.size(), "the item is bounded",
           QString::number(item.size()));
    // Short of the cut, every character of the alert stays, in order.
    const QString body = item.left(item.size() - tail.size());
    const QString tag = AlertClassifier::colorTag(alertClass);
    if (alert.size() + tag.size() <= AlertClassifier::KeptLength && !alert.contains(QLatin1String("<RPZ>")))
        expect(holdsWithTag(body, AlertClassifier::cleaned(alert), tag),
               "a short alert keeps its text and gains its colour", body);
    expect(AlertClassifier::cleaned(item) == item, "cleaning is done once for all");
    return 0;
}
