#pragma once
// Which local projects are linked to which personal cloud projects, kept in
// "syncRecord.xml" of the sync folder. The file is written after every change, atomically,
// so that a crash never loses a link (the next push would otherwise make a second cloud
// project).
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

struct TCloudState {
    QString ProjectName;
    QString ID;        // the local project's identifier
    QString CloudID;
    bool IsNeedPushWhenClosing = false;
    // The cloud revision a local file was last in step with (after this editor's upload
    // or download), and that file: a copy of the project elsewhere shares the record but
    // not its revision. 0 when not known.
    qint64 Revision = 0;
    QString RevisionFile;
};

class TCloudStateManager {
public:
    // The one instance, loaded from the file on first use.
    static TCloudStateManager& I();
    // Forgets the instance; the next I() reads the file again (after the data folder moved).
    static void ReleaseInstance();

    explicit TCloudStateManager(const QString& AConfigName);

    // Finds the record of (project, name) or appends one; sets the cloud ID and the flag.
    void AddRecord(const QString& AProjectID, const QString& ACloudID, const QString& AProjectName);
    void RemoveRecord(const QString& AProjectID, const QString& AProjectName);
    QString GetCloudIDBy(const QString& AProjectID, const QString& AProjectName) const;
    bool IsNeedPushWhenClosing(const QString& AProjectID, const QString& AProjectName) const;
    void UnPushWhenClosing(const QString& AProjectID, const QString& AProjectName);
    void SetRevision(const QString& AProjectID, const QString& AProjectName, qint64 ARevision, const QString& AFileName);
    // The revision AFileName was last in step with; 0 when not known for that file.
    qint64 Revision(const QString& AProjectID, const QString& AProjectName, const QString& AFileName) const;
    const std::vector<TCloudState>& Items() const { return FItems; }
    const QString& ConfigName() const { return FConfigName; }

private:
    TCloudState* Find(const QString& AProjectID, const QString& AProjectName);
    const TCloudState* Find(const QString& AProjectID, const QString& AProjectName) const;
    void Load();
    void Save() const;

    std::vector<TCloudState> FItems;
    QString FConfigName;
};

// The cloud ID recorded for the project, or empty.
QString GetProjectCloudID(const QString& AProjectID, const QString& AProjectName);
