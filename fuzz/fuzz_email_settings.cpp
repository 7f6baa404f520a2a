// The e-mail, WAV and FTP settings file: the reader, the save check and the
// masked text the pages show.

#include "FuzzSupport.h"
#include "notify/EmailSettings.h"

using namespace vantrel;
using fuzz::expect;

namespace {

QString withoutLineBreaks(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::latin1(data, size);
    const EmailSettings::Record read = EmailSettings::parse(text);

    // A record that Save accepts reads back exactly as it was written.
    EmailSettings::Record boxes = read;
    for (std::optional<QString> *value : { &boxes.to, &boxes.ftpSite, &boxes.userName, &boxes.password })
        *value = value->value_or(QString());
    if (EmailSettings::refusal(boxes).isEmpty()) {
        const QString saved = EmailSettings::format(boxes);
        expect(EmailSettings::parse(saved) == boxes, "an accepted save reads back the same", saved);
    }

    // The shown text gives no password away, however the file is laid out.
    const QString shown = EmailSettings::masked(text);
    const QString leaked = EmailSettings::parse(shown).password.value_or(QString());
    expect(leaked.isEmpty(), "the masked text holds no password", shown);
    // Line breaks do not end a value, so the password is looked for without them.
    const QString password = read.password.value_or(QString());
    if (!password.isEmpty() && withoutLineBreaks(text).count(password) == 1)
        expect(!withoutLineBreaks(shown).contains(password), "the password is hidden where it stands", shown);
    return 0;
}
