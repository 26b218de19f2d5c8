/*
 * Declares the Qt-backed opener; each override returns an empty Status on success or an error
 * naming the URL, path or program.
 */
#pragma once

#include "platform/DesktopOpener.h"

namespace sd {

// DesktopOpener on QDesktopServices and QProcess::startDetached.
class QtDesktopOpener final : public DesktopOpener
{
public:
    Status openUrl(const QUrl &url) override;
    Status openFile(const QString &path) override;
    Status startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
};

} // namespace sd
