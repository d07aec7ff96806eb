#pragma once
// Component sheets inside zip archives, as fragments (".cx") and design-library component
// packages carry them: the sheet as "index.xml" and the pictures it shows under one fixed
// folder, each named by a new GUID and its extension. Unpacking names every picture by
// its path in a folder of the caller's; an archive comes from outside, so only bare
// picture names are accepted and the sheet's depth is bounded before it is walked.
#include <QString>
#include <functional>

class TZipArchive;

// The picture folder of these archives (project archives use it too).
inline constexpr const char* KComSheetPictureFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";

// Writes the sheet's pictures (every "URL" element with text names a file) and the sheet,
// indented, as "index.xml". Raises ETavrenError for a sheet that does not read and
// Exception for a picture that cannot be read.
void PackComSheet(TZipArchive& AZip, const QString& ASheet);

// The sheet of "index.xml" with its pictures written into AFolder, not indented. ACheck,
// when given, sees the sheet's "version" first and may raise to refuse it. Raises
// EZipArchiveError for a missing entry, ETavrenError for a sheet that does not read and
// Exception for a picture name with a path or a picture that cannot be written.
QString UnpackComSheet(const TZipArchive& AZip, const QString& AFolder,
                       const std::function<void(const QString& AVersion)>& ACheck = {});
