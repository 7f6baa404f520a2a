#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// A fresh installation folder for one test.
class TestRoot {
public:
    TestRoot();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    QByteArray bytes(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes) const;
    // A copy of the program at `relative`, ready to run, so what lies around it
    // is the test's choice; false when it could not be made.
    bool copyProgram(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace vantrel::test
