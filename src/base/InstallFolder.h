#pragma once

#include <QString>

namespace vantrel {

// The installation folder and the names inside it. Names are matched without
// regard to case, so "Mvemail1" and "MVEmail1" are one folder on any file system.
class InstallFolder {
public:
    explicit InstallFolder(const QString &root);

    // VANTREL_ROOT if set, else the usual place for this platform.
    static QString defaultRoot();

    QString root() const { return m_root; }

    // Resolves a path below the root ("MV\\MVSettings1.txt" or "MV/MVSettings1.txt").
    // Each existing component is found whatever its case; missing ones keep the
    // spelling given, so the result is where a new file or folder would go.
    QString path(const QString &relative) const;

    // A path as the operator sees it in messages: native separators.
    static QString display(const QString &path);

    // Why nothing can be made in this folder, in the system's words ("Read-only
    // file system"); empty when a file can be made there. Looked at by making one.
    static QString writeProblem(const QString &folder);
    // True for the reasons writeProblem() gives of a folder that is there but read-only.
    static bool isReadOnlyReason(const QString &reason);

private:
    QString m_root;
};

// Resolves each component of an absolute path case-insensitively against what exists.
QString resolveCaseInsensitive(const QString &absolutePath);

} // namespace vantrel
