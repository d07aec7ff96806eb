#pragma once
// The style libraries' door to the cloud service.
//
// TLibrarySyncManager carries out one operation on one library: upload a new one,
// synchronise a known one (check; send the library file; take in the patch of styles the
// service has and this copy lacks; upload the styles it asks for; drop the styles deleted
// there), delete one, or download one that exists only in the cloud. Archives from the
// service are read through the bounded zip reader and extracted with checked names; an
// identifier from a reply names a folder or file only when it is a plain identifier. A
// library is marked synchronised only when every step reached the service.
//
// TComStyleLibraryCloudManager lists the cloud libraries merged with the local index,
// runs a full synchronisation one library after another, and manages the members a
// library is shared with.
//
// Every operation answers exactly once on the main thread - unless the owner given to it
// is destroyed first, which cancels it without an answer.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "PCommon/Access/UWireEnterpriseType.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

class TLibrarySyncManager : public QObject {
public:
    // AOwner (may be none) is the window that started the operation: destroying it
    // cancels the operation silently.
    TLibrarySyncManager(QObject* AOwner, TStyleLibraryIndex* AIndex, const TLibraryRec& ARec);
    ~TLibrarySyncManager() override;

    // Runs the operation of SyncType.
    void RequestSync();
    void RequestDelete();

    QString LibName() const { return FRec.Name; }
    const QString& LocalID() const { return FLocalID; }
    const QString& CloudID() const { return FCloudID; }
    TLibSyncType SyncType() const { return FRec.SyncType; }
    const TLibraryRec& LibRec() const { return FRec; }

    // Exactly one of these ends the operation; the receiver may delete the manager.
    std::function<void(TLibrarySyncManager* ASender)> OnComplete;
    std::function<void(TLibrarySyncManager* ASender, const QString& AText)> OnFail;
    std::function<void(TLibrarySyncManager* ASender)> OnProgress;

private:
    void UploadNew();
    void DeleteLib();
    void Check();
    void Sync();
    void AfterSync(const TWireJson& APayload);
    void ApplyPatch(const QByteArray& AZip);
    void UploadStep(const QStringList& AToUpload, const QStringList& AToDelete);
    void DeleteStep(const QStringList& AToDelete);
    void MarkSynchronised();
    void Download();
    void Unpack(const QByteArray& AZip);
    void DeleteLocally();
    // Runs the step; an exception of it fails the operation (false).
    bool Try(const std::function<void()>& AWork);
    // Success without the index bookkeeping of Finish.
    void Complete();
    void Finish();
    void Fail(const QString& AMessage);
    // A failure of a step that already has its text; AReplace clears earlier texts.
    void FailWith(const QString& AMessage, bool AReplace);

    TStyleLibraryIndex* FIndex;
    TLibraryRec FRec;
    QString FLocalID;
    QString FCloudID;
    QString FCloudErrorInfo;
    std::unique_ptr<TStyleLibrary> FLibrary;
    QPointer<QObject> FOwner;
    bool FHadOwner = false;
    bool FEnded = false;
};

class TComStyleLibraryCloudManager : public QObject {
public:
    using TFail = std::function<void(const QString& AText)>;
    using TDone = std::function<void(const QString& ALocalID, const QString& ACloudID)>;
    using TText = std::function<void(const QString& AText)>;

    explicit TComStyleLibraryCloudManager(TStyleLibraryIndex* AIndex);
    ~TComStyleLibraryCloudManager() override;

    // Who is signed in; a full sync stops when this changes between its plan and a step.
    std::function<QString()> CurrentUser;

    // The cloud list merged with the local index, for display.
    void QueryAllLibs(QObject* AOwner, std::function<void(const TLibraryRecList& AList)> ASuccess, TFail AFail);
    // Every library, one after another; ASuccess gets "Sync complete." or the failures
    // of the libraries that failed (each on a line of its own). AFail: the list request.
    void SyncAllLibs(TText ASuccess, TFail AFail, TText AProgress);
    void SyncLib(QObject* AOwner, TLibraryRec* ALibRec, TFail AFail, TDone ASuccess);
    void DeleteCloudLib(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail, TDone ASuccess);
    void GetShareMembers(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
                         std::function<void(const std::vector<TEnterpriseMember>& AMembers)> ASuccess);
    void ShareToMembers(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail, TText ASuccess,
                        const std::vector<TEnterpriseMember>& AMembers);
    void ShareToMemberByEmail(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail, TText ASuccess,
                              const QString& AEmail);
    void RemoveShareMembers(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail, TText ASuccess,
                            const std::vector<TEnterpriseMember>& AMembers);

    bool IsSyncingAll() const { return FQueue != nullptr; }

    // The merge of QueryAllLibs (open for tests): the cloud list in reply order, then the
    // local records the cloud lacks.
    static std::unique_ptr<TLibraryRecList> MergeForDisplay(const TStyleLibraryIndex& AIndex, TLibraryRecList& ACloud,
                                                            const QString& AUser);
    // The plan of a full sync: new, download (cloud order), sync, deleted.
    static std::vector<TLibraryRec> PlanFullSync(TStyleLibraryIndex& AIndex, const TLibraryRecList& ACloud);

private:
    TLibrarySyncManager* SingleOperation(QObject* AOwner, const TLibraryRec& ARec, TFail AFail, TDone ASuccess);
    void RunNext();
    void Share(QObject* AOwner, TWireAddress AAddress, const TLibraryRec* ALibRec, const QString& AEmails, TFail AFail,
               TText ASuccess, const QString& ASuccessText);

    TStyleLibraryIndex* FIndex;
    std::unique_ptr<std::vector<TLibraryRec>> FQueue;
    TText FSyncComplete;
    TText FProgress;
    QString FErrorInfo;
    QString FPlanUser;
};

// Reads the "libs" of a cloud list reply's payload.
void ReadCloudLibraryList(const TWireJson& APayload, TLibraryRecList& AList);
