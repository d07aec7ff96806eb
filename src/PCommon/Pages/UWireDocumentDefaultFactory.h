#pragma once
// The default storage pieces of a project: the zip strategy over an in-memory archive,
// the in-memory data store and a silent prompt.
#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>
#include <memory>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWirePageInterface.h"

class TZipArchive;

class TProjectDefaultDocumentStrategy : public IDocumentStrategy {
public:
    TProjectDefaultDocumentStrategy();
    ~TProjectDefaultDocumentStrategy() override;

    void BeforeSave(QByteArray* AStream, TDocumentOpenMode AOpenMode) override;
    void AfterSave() override;
    void DiscardSave() override;
    QByteArray LoadResource(const QString& APath) override;
    void AddResource(const QString& APath, const QByteArray& AStream) override;
    void RemoveResource(const QString& APath) override;
    bool IsExist(const QString& APath) override;
    QStringList GetFileNames() override;

private:
    TZipArchive& Zip();

    std::unique_ptr<TZipArchive> FZipFile;
    QByteArray* FStream = nullptr;
};

// Keyed without regard to letter case, as archive names are: an index that spells a
// folder "wfx/" still finds its page, and never gets an empty page that the writer would
// then store over the real entry.
class TProjectDefaultDocumentDataStore : public IDocumentDataStore {
public:
    bool IsExist(const QString& APath) const override;
    QByteArray LoadResource(const QString& APath) const override;
    void AddResource(const QString& APath, const QByteArray& AData) override;
    void RemoveResource(const QString& APath) override;
    int Count() const { return int(FCacheStream.size()); }

private:
    QHash<QString, QByteArray> FCacheStream;
};

class TProjectDefaultAlert : public IProjectAlert {
public:
    bool IsOpenProjectShowPrompt(const QString&) override { return false; }
    void ShowOpenPropInfo(const QString&) override {}
    void ShowOpenProgressPropInfo(const QString&, int) override {}
    void HideOpenPropInfo() override {}
    void ShowProjectConvertAlert(const QString&) override {}
    void Alert(const QString&) override {}
};

class TProjectDefaultFactory : public TProjectManagerFactory {
public:
    std::unique_ptr<IProjectAlert> CreateProjectAlert() override;
    std::unique_ptr<IDocumentStrategy> CreateDocumentStrategy() override;
    std::unique_ptr<IDocumentDataStore> CreateDocumentProxy() override;
};
