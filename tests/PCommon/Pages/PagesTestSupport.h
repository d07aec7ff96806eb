#pragma once
// Helpers of the project-document tests: a signed-in team member and a fixed clock.
#include <QDateTime>
#include <memory>

#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/USysUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "support/ProjectFixture.h"

namespace pagestest {

class TFakeUserAccess : public IUserAccess {
public:
    bool CheckLogin(bool) override { return true; }
    QString CurrentUserEmail() const override { return QStringLiteral("ann@example.org"); }
    QString CurrentUserID() const override { return QStringLiteral("42"); }
    QString CurrentUserNickName() const override { return QStringLiteral("Ann"); }
};

// Signs user 42 in for the scope.
class TSignedInScope {
public:
    TSignedInScope() : FAccess(std::make_shared<TFakeUserAccess>()) { TWireServices::RegisterService(FAccess, 0); }
    ~TSignedInScope() { TWireServices::UnRegisterService(FAccess); }

private:
    std::shared_ptr<IServiceBase> FAccess;
};

// Makes the document a team project with user 42 signed in, for the scope.
class TTeamScope {
public:
    explicit TTeamScope(TWireAbstractDocument& ADocument) : FOld(IsTeamProject())
    {
        ADocument.ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
        SetTeamProject(true);
    }
    ~TTeamScope() { SetTeamProject(FOld); }

private:
    TSignedInScope FUser;
    bool FOld;
};

// Node dates come from this clock while the scope lives.
class TFixedClock {
public:
    explicit TFixedClock(const QDateTime& ANow) : Now(ANow)
    {
        SetNodeClock([this] { return Now; });
    }
    ~TFixedClock() { SetNodeClock(nullptr); }
    QDateTime Now;
};

inline QStringList Titles(const TWireNodeList& ANodes)
{
    QStringList titles;
    for (const TWireAbstractNode* node : ANodes)
        titles.append(node->Title());
    return titles;
}

inline TWirePage* NewPage(TWireAbstractNode* AParent, const QString& ATitle)
{
    // Held until the parent takes it: a refused node must not leak.
    auto page = std::make_unique<TWirePage>(AParent, NewGuidStr());
    page->SetTitle(ATitle);
    AParent->AddNode(page.get(), false, false);
    return page.release();
}

inline TWireModule* NewFolder(TWireAbstractNode* AParent, const QString& ATitle)
{
    auto folder = std::make_unique<TWireModule>(AParent, NewGuidStr());
    folder->SetTitle(ATitle);
    folder->SetIsFolder(true);
    AParent->AddNode(folder.get(), false, false);
    return folder.release();
}

} // namespace pagestest
