#pragma once
// What the project manager's factory makes for a document: access to the project archive,
// and the prompts shown while a project opens. The in-memory store of page data
// (IDocumentDataStore) is declared with the document base.
#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TDocumentOpenMode { omRead, omReadWrite };

// One open zip at a time; every entry operation runs between BeforeSave and AfterSave.
class IDocumentStrategy {
public:
    virtual ~IDocumentStrategy() = default;
    // Opens the archive held by AStream (read-only for omRead). With omReadWrite the
    // stream receives the rewritten archive in AfterSave, so it must outlive the bracket.
    virtual void BeforeSave(QByteArray* AStream, TDocumentOpenMode AOpenMode) = 0;
    // Closes the archive, writing the changes into the stream.
    virtual void AfterSave() = 0;
    // Closes the archive and drops the changes: the stream keeps its bytes.
    virtual void DiscardSave() = 0;
    virtual QByteArray LoadResource(const QString& APath) = 0;
    // Replaces an entry of that name (case ignored); the new entry goes to the end.
    virtual void AddResource(const QString& APath, const QByteArray& AStream) = 0;
    virtual void RemoveResource(const QString& APath) = 0;
    virtual bool IsExist(const QString& APath) = 0;
    virtual QStringList GetFileNames() = 0;
};

class IProjectAlert {
public:
    virtual ~IProjectAlert() = default;
    virtual bool IsOpenProjectShowPrompt(const QString& AFilename) = 0;
    virtual void ShowOpenPropInfo(const QString& AContent) = 0;
    virtual void ShowOpenProgressPropInfo(const QString& AContent, int AProgress) = 0;
    virtual void HideOpenPropInfo() = 0;
    virtual void ShowProjectConvertAlert(const QString& AFilename) = 0;
    virtual void Alert(const QString& AContent) = 0;
};
