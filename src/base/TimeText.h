#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace vantrel {

// The workstation's long time format has no time zone: Qt's long format adds
// one on Linux ("00:30:46 UTC"), so the zone and the blanks around it are left out.
QString longTimeFormatWithoutZone(const QLocale &locale);
QString longTimeText(const QTime &time, const QLocale &locale = QLocale::system());
// "HH:mm:ss" of a valid time, made without a locale or a format to read: the
// clock shows it every second.
QString twentyFourHourText(const QTime &time);

} // namespace vantrel
