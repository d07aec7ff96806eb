#pragma once
// Points the user data folder at a fresh temporary folder for one test: the test-mode
// data location lives under $HOME, so each test gets a HOME of its own.
#include "support/TestSupport.h"
#include "Tavren/Tavren.AppFolders.h"
#include <QByteArray>
#include <QDir>

class DataFolderScope {
public:
    DataFolderScope() : FOldHome(qgetenv("HOME"))
    {
        qputenv("HOME", FTemp.path().toUtf8());
        QDir().mkpath(GetUserDataFolder());
    }
    ~DataFolderScope() { qputenv("HOME", FOldHome); }
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;

    // Writes a file below the user data folder and returns its path.
    QString Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(GetUserDataFolder()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        return path;
    }

private:
    testsupport::TempFolder FTemp;
    QByteArray FOldHome;
};
