#pragma once
// Helpers of the page-tree tests: a tree shown offscreen over a test document, clicks on
// items with real mouse events, a clock the tests move, and a signed-in team member.
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <memory>

#include "PCommon/PageTree/UWireTreeView.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/USysUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"

namespace pagetreetest {

// The centre of an item's caption, in viewport coordinates.
inline QPoint CaptionPoint(TWireTreeView* ATree, TWireTreeViewItem* AItem)
{
    const QRect text = ATree->ItemLayout(AItem).Text;
    return QPoint(text.left() + 4, text.center().y());
}

inline void ClickItem(TWireTreeView* ATree, TWireTreeViewItem* AItem, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, AModifiers, CaptionPoint(ATree, AItem));
}

inline void PressKey(QWidget* AWidget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QTest::keyClick(AWidget, AKey, AModifiers);
}

// A clock in milliseconds that the test moves by hand.
struct TManualClock {
    qint64 Now = 1000000;
    std::function<qint64()> Function()
    {
        return [this] { return Now; };
    }
};

class TPageTreeUserAccess : public IUserAccess {
public:
    bool CheckLogin(bool) override { return true; }
    QString CurrentUserEmail() const override { return QStringLiteral("ann@example.org"); }
    QString CurrentUserID() const override { return QStringLiteral("42"); }
    QString CurrentUserNickName() const override { return QStringLiteral("Ann"); }
};

// User 42 signed in and the team flag set (or not) for the scope.
class TPageTreeTeamScope {
public:
    explicit TPageTreeTeamScope(bool ATeam) : FAccess(std::make_shared<TPageTreeUserAccess>()), FOld(IsTeamProject())
    {
        TWireServices::RegisterService(FAccess, 0);
        SetTeamProject(ATeam);
    }
    ~TPageTreeTeamScope()
    {
        SetTeamProject(FOld);
        TWireServices::UnRegisterService(FAccess);
    }

private:
    std::shared_ptr<IServiceBase> FAccess;
    bool FOld;
};

inline void SetLockHolder(TWireAbstractNode* ANode, int AUserID, const QString& AName = QStringLiteral("Bob"))
{
    TEnterprisePageLockInfo lock;
    lock.PageID = ANode->ID();
    lock.UserID = AUserID;
    lock.UserName = AName;
    ANode->SetLockEidtorInfo(lock);
}

} // namespace pagetreetest
