#pragma once
// The file-name rules of the playlist save flow.

#include <QString>

namespace SaveName {

// The nine characters a file name cannot hold (\ / : * ? " < > |) each become "_".
QString CleanFileName(const QString& name);
// The chosen filter's pattern from its first "." on ("*.m3u8" gives ".m3u8").
QString FilterExtension(const QString& pattern);
// Appends the extension unless the path already ends with it in any letter case ("rock.M3U8").
QString WithExtension(const QString& path, const QString& extension);
// The pattern of filter number `index` (1 for the first) of a "text|pattern|text|pattern" list.
QString FilterPattern(const QString& filter, int index);
// The replace question for an existing file.
QString ReplaceQuestion(const QString& path);

}  // namespace SaveName
