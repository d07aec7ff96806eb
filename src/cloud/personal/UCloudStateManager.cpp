/*
 * Keeps the sync records in memory and mirrors them in an XML file, tying a local project to its
 * cloud ID, its push-when-closing flag and a revision noted for a file. The constructor loads the
 * list once; after that, methods that change a record rewrite the whole file through Save. A
 * record is found by project ID and name together, so a renamed project no longer matches its old
 * record.
 */
#include "cloud/personal/UCloudStateManager.h"

#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <pugixml.hpp>
#include <sstream>

namespace {

std::unique_ptr<TCloudStateManager> GInstance;

} // namespace

// Created on first use, which is also when the record file is read.
TCloudStateManager& TCloudStateManager::I()
{
    if (!GInstance)
        GInstance = std::make_unique<TCloudStateManager>(GetSyncRecordFile());
    return *GInstance;
}

// References obtained from I() dangle after this; the next call to I() builds a new manager and
// reads the file again.
void TCloudStateManager::ReleaseInstance()
{
    GInstance.reset();
}

TCloudStateManager::TCloudStateManager(const QString& AConfigName) : FConfigName(AConfigName)
{
    Load();
}

// The pointer leads into FItems, so use it at once and do not keep it across AddRecord or
// RemoveRecord.
TCloudState* TCloudStateManager::Find(const QString& AProjectID, const QString& AProjectName)
{
    for (TCloudState& s : FItems)
        if (s.ID == AProjectID && s.ProjectName == AProjectName)
            return &s;
    return nullptr;
}

const TCloudState* TCloudStateManager::Find(const QString& AProjectID, const QString& AProjectName) const
{
    // Shares the search above; the cast is harmless because that search changes nothing and the
    // result is const again.
    return const_cast<TCloudStateManager*>(this)->Find(AProjectID, AProjectName);
}

// Updates the matching record or appends one. An existing record keeps its revision, but its push
// flag is switched on again even after UnPushWhenClosing.
void TCloudStateManager::AddRecord(const QString& AProjectID, const QString& ACloudID, const QString& AProjectName)
{
    TCloudState* s = Find(AProjectID, AProjectName);
    if (!s) {
        FItems.push_back({});
        s = &FItems.back();
    }
    s->ID = AProjectID;
    s->CloudID = ACloudID;
    s->ProjectName = AProjectName;
    s->IsNeedPushWhenClosing = true;
    Save();
}

void TCloudStateManager::RemoveRecord(const QString& AProjectID, const QString& AProjectName)
{
    const auto before = FItems.size();
    std::erase_if(FItems, [&](const TCloudState& s) { return s.ID == AProjectID && s.ProjectName == AProjectName; });
    // The file is rewritten only if a record really went.
    if (FItems.size() != before)
        Save();
}

QString TCloudStateManager::GetCloudIDBy(const QString& AProjectID, const QString& AProjectName) const
{
    const TCloudState* s = Find(AProjectID, AProjectName);
    return s ? s->CloudID : QString();
}

bool TCloudStateManager::IsNeedPushWhenClosing(const QString& AProjectID, const QString& AProjectName) const
{
    const TCloudState* s = Find(AProjectID, AProjectName);
    return s && s->IsNeedPushWhenClosing;
}

void TCloudStateManager::UnPushWhenClosing(const QString& AProjectID, const QString& AProjectName)
{
    if (TCloudState* s = Find(AProjectID, AProjectName); s && s->IsNeedPushWhenClosing) {
        s->IsNeedPushWhenClosing = false;
        Save();
    }
}

void TCloudStateManager::SetRevision(const QString& AProjectID, const QString& AProjectName, qint64 ARevision,
                                     const QString& AFileName)
{
    // Made absolute so that a relative and a full spelling of one path compare equal here and in
    // Revision.
    const QString file = QFileInfo(AFileName).absoluteFilePath();
    // Does nothing without a record, so AddRecord has to come first; unchanged values cause no
    // write.
    if (TCloudState* s = Find(AProjectID, AProjectName); s && (s->Revision != ARevision || s->RevisionFile != file)) {
        s->Revision = ARevision;
        s->RevisionFile = file;
        Save();
    }
}

qint64 TCloudStateManager::Revision(const QString& AProjectID, const QString& AProjectName, const QString& AFileName) const
{
    const TCloudState* s = Find(AProjectID, AProjectName);
    // 0 means no known revision. The file must match as well: with 7 noted for one path, a copy of
    // the project in another folder gets 0.
    return s && !s->RevisionFile.isEmpty() && s->RevisionFile == QFileInfo(AFileName).absoluteFilePath() ? s->Revision : 0;
}

void TCloudStateManager::Load()
{
    FItems.clear();
    QFile file(FConfigName);
    // No file yet simply means no records, so nothing is logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        TLogger::GetInstance()->Error(QStringLiteral("TCloudStateManager.Load ") + file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!parsed) {
        // The records read before the damage stay; the rest is reported.
        TLogger::GetInstance()->Error(QStringLiteral("TCloudStateManager.Load ") + QString::fromUtf8(parsed.description()));
    }
    // If the root is missing, pugixml yields a null node without children and the loop does not
    // run; missing attributes read as empty or 0.
    for (pugi::xml_node node : doc.child("wirefold_sync_record").children("project")) {
        TCloudState s;
        s.ID = QString::fromUtf8(node.attribute("ID").value());
        s.CloudID = QString::fromUtf8(node.attribute("cloudID").value());
        s.ProjectName = QUrl::fromPercentEncoding(QByteArray(node.text().get()));
        s.IsNeedPushWhenClosing = QString::fromUtf8(node.attribute("isNeedPushWhenClosing").value())
                                      .compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        // A negative number is raised to 0, the value for no revision.
        s.Revision = qMax<qint64>(0, node.attribute("revision").as_llong());
        s.RevisionFile = QString::fromUtf8(node.attribute("revisionFile").value());
        FItems.push_back(s);
    }
}

void TCloudStateManager::Save() const
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("wirefold_sync_record");
    for (const TCloudState& s : FItems) {
        pugi::xml_node node = root.append_child("project");
        // Percent-encoding keeps the name plain ASCII, and Load decodes it: "a b" is stored as
        // "a%20b".
        node.text().set(QUrl::toPercentEncoding(s.ProjectName).constData());
        node.append_attribute("ID") = s.ID.toUtf8().constData();
        node.append_attribute("cloudID") = s.CloudID.toUtf8().constData();
        // Left out when false, since Load takes a missing attribute as false; the revision below
        // works the same way with 0.
        if (s.IsNeedPushWhenClosing)
            node.append_attribute("isNeedPushWhenClosing") = "True";
        if (s.Revision > 0) {
            node.append_attribute("revision") = static_cast<long long>(s.Revision);
            node.append_attribute("revisionFile") = s.RevisionFile.toUtf8().constData();
        }
    }
    std::ostringstream out;
    doc.save(out, "  ");
    const std::string text = out.str();
    // QSaveFile does not create folders, so the path has to exist before it opens.
    QDir().mkpath(QFileInfo(FConfigName).absolutePath());
    QSaveFile file(FConfigName);
    // The old file is replaced only by a successful commit; a failed open or short write stops the
    // chain before it, and the previous records stay on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit())
        TLogger::GetInstance()->Error(QStringLiteral("TCloudStateManager.Save ") + file.errorString());
}

// Gives an empty string when the project has no record.
QString GetProjectCloudID(const QString& AProjectID, const QString& AProjectName)
{
    return TCloudStateManager::I().GetCloudIDBy(AProjectID, AProjectName);
}
