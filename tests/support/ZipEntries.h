#pragma once
// Small archives as name -> content maps, written and read with the project's own zip.
#include "PCommon/Pages/UWireZipArchive.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <string>

namespace testsupport {

using TZipEntries = std::map<std::string, std::string>;   // entry name -> content

inline QByteArray ZipOf(const TZipEntries& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, content] : AEntries)
        zip.Write(QString::fromStdString(name), QByteArray::fromStdString(content));
    return zip.Commit();
}

// Every entry of an archive; no bytes are an archive without entries.
inline TZipEntries UnzipAll(const QByteArray& ABytes)
{
    TZipEntries out;
    if (ABytes.isEmpty())
        return out;
    TZipArchive zip(ABytes, false);
    for (const QString& name : zip.Names())
        out[name.toStdString()] = zip.Read(name).toStdString();
    return out;
}

} // namespace testsupport
