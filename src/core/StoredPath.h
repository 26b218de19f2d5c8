#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// Image and video sub-paths as the database stores them: Windows form relative to a
// storage root, "\cs\2024\03\05\0931224711", because other stations and peers read them.
// These functions are the one place where such a text meets the local filesystem. They
// only compute text; none touches the filesystem.
namespace StoredPath {

// "\" or "/" both separate; runs of separators collapse (the stored paths were built
// by concatenation and carry doubled "\\"); one leading "\", no trailing "\"; spaces
// around the whole text (padded text columns) are dropped. A text without components
// gives "". Nothing is checked here: toNative checks.
QString normalizeStored(const QString &text);

// The Windows form of parts joined in order, each part possibly holding separators
// itself: joinStored({"\\cs", "2024\\03", "a.jpg"}) is "\cs\2024\03\a.jpg".
QString joinStored(const QStringList &parts);

// True for a full Windows path: drive ("D:", "D:\x") or UNC ("\\host\share").
bool isFullWindowsPath(const QString &text);
// True when text starts with a drive ("D:"): certainly not a sub-path.
bool hasDriveLetter(const QString &text);

// The local path of storedSubPath under root. A stored path starting with "\" is
// relative to the root, and so is one starting with "\\" (records made under an empty
// number prefix store "\\2024\..."): it is joined under root, never taken as a UNC
// host. UnsafePath, with the input in the detail, for a drive letter or any ":", "." or
// ".." components (also other names of only dots), control characters and NUL;
// InvalidArgument for an empty root. Full server paths go through RootMap or stripRoot
// first.
Result<QString> toNative(const QString &root, const QString &storedSubPath);

// The stored sub-path of fullWindowsPath below windowsRoot ("D:\images", "\\srv\share\img"),
// compared without case on whole components: a record that stored the full server path
// is opened by its part after the server root. UnsafePath when it lies outside the root.
Result<QString> stripRoot(const QString &fullWindowsPath, const QString &windowsRoot);

// The sub-path of a record's stored path (`imagepath`, `RecordPath`), the one reading of
// such a text: blank gives ""; a full path under serverRoot gives its part after the
// root; "\\2024\03\..." (a record made under an empty number prefix: a doubled
// separator before the year, not a host) and every other sub-path give the text with
// separators collapsed. UnsafePath, naming the text, for a full path under no known
// root (an old server root) and for a sub-path that toNative would refuse: such a
// stored value is kept as it is, never replaced.
Result<QString> recordSubPath(const QString &stored, const QString &serverRoot);

// True for a bare file name that stays in the folder it is joined to: not empty, not "."
// or "..", without "/", "\", ":" and control characters. Names read from the database
// or a peer (report formats, examination files) are checked with it before any join.
bool isPlainFileName(const QString &name);

} // namespace StoredPath

} // namespace sd
