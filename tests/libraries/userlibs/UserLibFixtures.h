#pragma once
// What the store tests add to libraries and look at on disk.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QStringList>

#include "libraries/userlibs/UUserLibAssets.h"

namespace userlibtest {
// A component of one image that names the picture file given (none when empty).
inline TWireUserLibComAssetEntry PictureEntry(const QString& AName, const QString& AURL = QString())
{
    TWireUserLibComAssetEntry e;
    e.Name = AName;
    e.Source = QStringLiteral(R"(<ComponentLib version="5.3" minAllowVersion="5.3" platform="WtWeb">)"
                              R"(<control controlID="i" controlTypeID="Image" caption="old" x="0" y="0" w="10" h="10" zOrder="0">)"
                              R"(<URL>%1</URL></control></ComponentLib>)")
                   .arg(AURL.toHtmlEscaped());
    e.Thumb = QImage(100, 100, QImage::Format_ARGB32);
    e.Thumb.fill(Qt::red);
    return e;
}

// Every file below the folder, by its path relative to it, sorted.
inline QStringList FilesBelow(const QString& AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}
} // namespace userlibtest
