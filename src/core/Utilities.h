#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// Cuts text at every separator. Empty text gives no parts; a text ending with the
// separator gives one empty last part; a leading separator an empty first part.
QStringList SplitString(const QString &text, const QString &separator);

// How many entries of folder match prefix + "*." + extension (letters without case;
// files and folders alike). Counts the captured images of an examination ("c", "jpg").
int CountFiles(const QString &folder, const QString &prefix, const QString &extension);

// A new GUID in registry text form: "{" 8-4-4-4-12 upper-case hex digits "}".
QString NewGuidString();

// Text made fit to be part of one file name: path separators ("/", "\\"), the characters
// Windows file systems refuse (: * ? " < > |) and control characters become "_";
// leading dots are dropped so the part never names a hidden file or a parent folder.
QString CleanFileNamePart(const QString &text);

} // namespace sd
