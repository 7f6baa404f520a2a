#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace vantrel::fuzz {

// The bytes as the program reads a file or the line: Latin-1, one character each.
QString latin1(const uint8_t *data, size_t size);
QByteArray bytes(const uint8_t *data, size_t size);

// A promise that must hold for every input. A broken one aborts, so libFuzzer
// keeps the input as a crash; `detail` says what was seen.
void expect(bool holds, const char *promise, const QString &detail = QString());

// Whether a sign can show the character: CR, LF and printable ASCII.
bool showable(QChar c);

// Objects with timers, sockets or ports need an application object; one for the run.
void ensureApplication();

} // namespace vantrel::fuzz
