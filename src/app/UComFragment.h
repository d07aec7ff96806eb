#pragma once
// Component fragments: ".cx" files that carry a set of components from one page to another,
// across projects and machines, with the picture files they show. A fragment is a zip
// archive of the component sheet ("index.xml"), the pictures under a fixed folder, and a
// picture of the components (written, never read).
#include <QByteArray>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class TWirePageWorker;

class IComFragment {
public:
    virtual ~IComFragment() = default;
    // Asks for a fragment file and imports it at the screen point.
    virtual void ImportFragment(const QPoint& AScreenPoint) = 0;
    // Asks for a file name and exports the active group's selection.
    virtual void ExportFragment() = 0;
    virtual void SetPageWorker(TWirePageWorker* AValue) = 0;
};

class TComFragment : public IComFragment {
public:
    static constexpr const char* kPictureFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";
    static constexpr const char* kThumbFolder = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";
    static constexpr const char* kVersion = "5.3";

    // The file dialogs (filter, proposed name); empty when cancelled.
    std::function<QString(const QString& AFilter, const QString& AProposed)> SelectSaveFile;
    std::function<QString(const QString& AFilter)> SelectOpenFile;

    void ImportFragment(const QPoint& AScreenPoint) override;
    void ExportFragment() override;
    void SetPageWorker(TWirePageWorker* AValue) override;

    // The fragment of a component sheet: its pictures are taken into the archive.
    static QByteArray PackFragment(const QString& ASheet, const QByteArray& AThumbPng);
    // The sheet of a fragment with its pictures extracted into AFolder, not indented;
    // raises ETavrenError with the reason for a fragment of a newer version or a sheet that
    // does not read or nests too deeply.
    static QString UnpackFragment(const QByteArray& AFragment, const QString& AFolder);

private:
    QPointer<TWirePageWorker> FPageWorker;
};
