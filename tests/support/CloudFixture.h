#pragma once
// Personal cloud projects placed straight into the stand-in's store: a project row of an
// owner with revisions whose archives are the fixture project (Home, the folder Shop with
// Cart, Old in the trash).
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "support/ProjectFixture.h"
#include "support/RawZip.h"

#include <string>

namespace testsupport {

// The fixture project as an archive of stored entries.
inline QByteArray FixtureProjectArchive()
{
    QList<TRawEntry> entries;
    for (const auto& [name, data] : FixtureProjectEntries()) {
        TRawEntry e;
        e.Name = name.toUtf8();
        e.Data = data;
        e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        e.DeclaredSize = quint32(data.size());
        entries << e;
    }
    return RawZip(entries);
}

struct TSeedCloudProject {
    std::string ID;                      // 24 lower-case hexadecimal characters
    std::string Title = "Demo Shop";
    std::string Platform = "WtMobile";
    int Revisions = 1;                   // each one the fixture archive, "rev N" its comment
    bool Published = false;
    std::string ShareKey, ShareURL, Password;
};

// Adds the project of AOwner with its revisions (added one minute apart from 2024-03-01).
inline void SeedCloudProject(StandInServer& AServer, std::int64_t AOwner, const TSeedCloudProject& AProject)
{
    TStandInStore& s = AServer.accounts()->Store();
    std::vector<std::string> archives;
    for (int i = 0; i < AProject.Revisions; ++i)
        archives.push_back(personalcloud::KeepFile(AServer, "rev", FixtureProjectArchive()));
    s.Transaction([&] {
        s.Exec("INSERT INTO cloud_projects (id, owner, local_id, title, platform, published, share_key, share_url,"
               " password, latest_rev) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               { AProject.ID, AOwner, "L-" + AProject.ID, AProject.Title, AProject.Platform,
                 std::int64_t(AProject.Published), AProject.ShareKey, AProject.ShareURL, AProject.Password,
                 std::int64_t(AProject.Revisions) });
        for (int i = 0; i < AProject.Revisions; ++i)
            s.Exec("INSERT INTO cloud_revisions (project_id, rev, add_time, message, archive, page_count)"
                   " VALUES (?, ?, ?, ?, ?, 2)",
                   { AProject.ID, std::int64_t(i + 1), std::int64_t(1709251200000LL + i * 60000LL),
                     "rev " + std::to_string(i + 1), archives[size_t(i)] });
    });
}

// A text column of the stand-in's record of a cloud project.
inline std::string CloudProjectColumn(StandInServer& AServer, const std::string& AID, const std::string& AColumn)
{
    TStandInStore& s = AServer.accounts()->Store();
    std::string value;
    s.Transaction([&] {
        if (auto row = s.QueryOne("SELECT " + AColumn + " FROM cloud_projects WHERE id = ?", { AID }))
            value = TStandInStore::Text((*row)[0]);
    });
    return value;
}

} // namespace testsupport
