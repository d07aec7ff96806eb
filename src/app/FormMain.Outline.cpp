// The outline in the right column: its row menu runs the window's commands, and its size
// switch gives it the whole column (the properties step aside) or the usual share.
#include "app/FormMain.h"

#include <QSplitter>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/outline/FrameOutlineTree.h"

void TFrm_Main::BindOutline()
{
    if (!FOutline)
        return;
    const auto a = [this](const char* AName) { return Action(QString::fromLatin1(AName)); };
    FOutline->BindAction(a("Act_CopyCom"), a("Act_CopyComToBitmap"), a("Act_CutCom"), a("Act_PasteCom"),
                         a("Act_CloneCom"), a("Act_DeleteCom"), a("Act_MoveUpLayer"), a("Act_MoveDownLayer"),
                         a("Act_LockCom"), a("Act_UnLockCom"));
    connect(FOutline, &TOutlineTreeView::ExpandChanged, this,
            [this](TLibsExpandState AState) { SetOutlineExpandState(AState); });
    FOutline->SetExpandState(GetAppOption()->GetMainView()->OutlinePanelExpandState);
}

void TFrm_Main::SetOutlineExpandState(TLibsExpandState AState)
{
    GetAppOption()->GetMainView()->OutlinePanelExpandState = AState;
    if (QWidget* properties = findChild<QWidget*>(QStringLiteral("Lay_Properties")))
        properties->setVisible(AState != TLibsExpandState::esMax);
    ApplyOutlineHeight();
}
