#pragma once
// What the page tree's command units share: the status and wait-cursor scopes.
#include <QApplication>
#include <QString>

#include "PCommon/PageTree/UWireSimpleProject.h"

namespace projecttree {

inline bool IsMainModuleNode(const TWireAbstractNode* ANode)
{
    return ANode && ANode->NodeDataType() == TNodeDataType::ndtMainModuleData;
}

// Sets the tree's status for the scope and puts it back to normal when the scope ends.
class TProjectTreeStatusScope {
public:
    TProjectTreeStatusScope(TWireSimpleProjectTree* ATree, TProjectStatus AStatus) : FTree(ATree)
    {
        FTree->SetProjectStatus(AStatus);
    }
    ~TProjectTreeStatusScope() { FTree->SetProjectStatus(TProjectStatus::psNormal); }
    TProjectTreeStatusScope(const TProjectTreeStatusScope&) = delete;
    TProjectTreeStatusScope& operator=(const TProjectTreeStatusScope&) = delete;

private:
    TWireSimpleProjectTree* FTree;
};

class TProjectTreeWaitCursor {
public:
    TProjectTreeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TProjectTreeWaitCursor() { QApplication::restoreOverrideCursor(); }
    TProjectTreeWaitCursor(const TProjectTreeWaitCursor&) = delete;
    TProjectTreeWaitCursor& operator=(const TProjectTreeWaitCursor&) = delete;
};

inline const QString RenameAlertName = QStringLiteral("__PROJECT_RENAME_ALERT__");

} // namespace projecttree
