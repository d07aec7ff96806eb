/*
 * Fills a dialog with rows for the libraries of the group handed to SetUserLibGroup, first from
 * the list held locally and again when the cloud's list has arrived. A row reports back through
 * two callbacks: one switches the busy state, the other tells that its library was deleted. A
 * row's object name carries its position in FUserLibItemList, so list and names have to change
 * together.
 */
#include "libraries/userlibs/FormUserLibManagerDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "libraries/userlibs/FrameUserLibItem.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibDialogParts.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/userlibs/UUserLibSync.h"
#include "Tavren/Service/UHttpUtilsEx.h"

namespace {
QString RowName(int APosition)
{
    return QStringLiteral("Item_%1").arg(APosition);
}
} // namespace

TFrm_UserLibManagerDlg::TFrm_UserLibManagerDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_UserLibManagerDlg"));
    const TLibRowListParts parts = MakeLibRowList(this, "ScrollBox_Libs");
    ScrollBox_Libs = parts.Scroll;
    FRows = parts.Rows;
    FRowLayout = parts.RowLayout;
    Lab_NoLibs = parts.NoLibs;
    Btn_Cancel = parts.Close;
    DoCreateInitia(TDialogButtonTypes(), StEscape, false);
    SetFormCanClose(true);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(640 + KMarginLeft + KMarginRight, 460 + KMarginTop + KMarginBottom);
}

void TFrm_UserLibManagerDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgUserLibManageUserLibs]);
    Lab_NoLibs->setText(MessageTexts[msgUserLibNoLibsHint]);
    Btn_Cancel->setText(MessageTexts[msgClose]);
}

void TFrm_UserLibManagerDlg::SetUserLibGroup(TWireUserLibGroup* AGroup)
{
    FUserLibGroup = AGroup;
    InitUserLibs();
    // The cloud's list brings libraries shared with the user and marks those gone; the
    // rows known locally stay usable if it fails.
    if (!AGroup || GetHttpToken().isEmpty() || UserLibManager().Sync().UserLibGroup() != AGroup)
        return;
    ShowSyncHint(true);
    // The answer may come after the dialog was destroyed; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<TFrm_UserLibManagerDlg> self(this);
    UserLibManager().Sync().GetAllCloudUserLibInfo(this, [self](const TUserLibSyncCallBackInfo& AInfo) {
        if (!self)
            return;
        self->ShowSyncHint(false);
        if (AInfo.Code == 0)
            self->InitUserLibs();
    });
}

void TFrm_UserLibManagerDlg::ShowSyncHint(bool AShow)
{
    FRows->setEnabled(!AShow);
    ScrollBox_Libs->setProperty("busy", AShow);
}

void TFrm_UserLibManagerDlg::InitUserLibs()
{
    // Rows are rebuilt from scratch, so pointers taken from Rows() earlier dangle after this.
    qDeleteAll(FUserLibItemList);
    FUserLibItemList.clear();
    if (FUserLibGroup) {
        for (TWireUserLibAsset* lib : FUserLibGroup->UserLibList()) {
            const TWireUserLibInfo& info = lib->Info;
            // A public library of someone else that the user has not subscribed to.
            if (info.IsPublicLib && !info.IsAddPublicLib && info.IsNeedDownLoad && info.OwnerEmail != FUserLibGroup->OwnerEmail)
                continue;
            auto* row = new TFrame_UserLibItem(FRows);
            // The number counts rows, not libraries: of three libraries with the second skipped,
            // the third becomes Item_1. OnLibItemDeleted uses it as an index.
            row->setObjectName(RowName(int(FUserLibItemList.size())));
            row->SetUserLib(lib);
            row->OnDelete = [this](const QString& AName) { OnLibItemDeleted(AName); };
            row->ShowShade = [this](bool AShow) { ShowSyncHint(AShow); };
            // Goes in before the layout's last item, which thus stays below the rows.
            FRowLayout->insertWidget(FRowLayout->count() - 1, row);
            FUserLibItemList.append(row);
        }
    }
    ShowListOrHint();
}

void TFrm_UserLibManagerDlg::ShowListOrHint()
{
    const bool any = !FUserLibItemList.isEmpty();
    ScrollBox_Libs->setVisible(any);
    Lab_NoLibs->setVisible(!any);
}

void TFrm_UserLibManagerDlg::OnLibItemDeleted(const QString& ARowName)
{
    TToast::ShowToast(MessageTexts[msgUserLibRemoveSucceedHint]);
    bool ok = false;
    const int position = ARowName.mid(QStringLiteral("Item_").size()).toInt(&ok);
    if (!ok || position < 0 || position >= FUserLibItemList.size())
        return;
    TFrame_UserLibItem* row = FUserLibItemList.takeAt(position);
    // The call comes from inside the row's own handler, so the row is only hidden now and
    // destroyed later by the event loop. Its name is cleared because the next row takes it over:
    // after Item_1 of four goes, Item_2 and Item_3 become Item_1 and Item_2.
    row->hide();
    row->setObjectName(QString());
    row->deleteLater();
    for (int i = position; i < FUserLibItemList.size(); ++i)
        FUserLibItemList.at(i)->setObjectName(RowName(i));
    ShowListOrHint();
    // The row's DeleteLib sets this flag before it reports, if the library removed was a shown
    // one.
    if (UserLibManager().IsNeedBuildLibrary)
        UserLibManager().BuildLibrary(true, QString());
}

#include "moc_FormUserLibManagerDlg.cpp"
