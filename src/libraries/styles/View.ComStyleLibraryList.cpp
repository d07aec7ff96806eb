/*
 * Lists the style libraries with a state dot and buttons to edit, sync, share or remove each one.
 * The rows work on clones held in FRecords, where record i belongs to list row i, so both must be
 * changed together. LoadAllLibrarys shows the local libraries at once and replaces them when the
 * cloud's answer arrives. A click goes to RowButtonClicked, which calls the manager and then
 * updates the clone and repaints the row. Cloud requests lock the list and the OK button between
 * BeginWaiting and EndWaiting, so each outcome has to reach EndWaiting.
 */
#include "libraries/styles/View.ComStyleLibraryList.h"
#include "Libs/KvComs/KvElidedLabel.h"

#include <algorithm>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibraryInfo.h"
#include "libraries/ULibraryShareDialogs.h"
#include "PCommon/Access/UAccessManager.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/USysUtils.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Returns true at once when the option is off. Answers 1 and 6 count as consent.
bool ConfirmStyleRemoval(bool& AIsPromptOption, const QString& AText)
{
    if (!AIsPromptOption)
        return true;
    bool again = true;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtOk) | BtCancel, AText, again);
    if (answer != 1 && answer != 6)
        return false;
    // Stored only after consent, so a cancelled question leaves the option as it was.
    AIsPromptOption = again;
    return true;
}

// The first matching state wins: a deleted record is red even if it is also new or modified, and a
// new one that was modified keeps the colour for new.
TAlphaColor LibraryStateColor(const TLibraryRec& ARec)
{
    if (ARec.IsDelete)
        return 0xFF990000;
    if (ARec.IsNew)
        return 0xFF003366;
    if (ARec.IsModify())
        return 0xFFCC9900;
    return 0xFF33CC00;
}

// Starts from the struct's defaults and changes only what the state demands. A deleted record with
// a cloud identifier still shows its share button, but disabled.
TLibraryRowButtons LibraryRowButtons(const TLibraryRec& ARec, const QString& AUser, bool ACanSync, bool ACanShare)
{
    TLibraryRowButtons b;
    b.ShareVisible = !ARec.LibID.isEmpty();
    if (ARec.IsDelete) {
        b.EditEnabled = b.SyncEnabled = b.ShareEnabled = false;
    } else if (ARec.IsNew) {
        b.ShareEnabled = false;
    } else {
        // For a published library sharing takes all three: a cloud identifier, the user as owner,
        // and the permission. The e-mail comparison is case-sensitive.
        b.ShareVisible = b.ShareVisible && ARec.OwnerEmail == AUser && ACanShare;
        b.SyncEnabled = ACanSync;
    }
    return b;
}

TFormComStyleLibrarys::TFormComStyleLibrarys(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormComStyleLibrarys"));
    SetTitle(MessageTexts[msgComStyleLibraryManager]);
    // The content area has its own layout: the controls go on a page inside it.
    auto* page = new QWidget(ContentArea());
    ContentArea()->layout()->addWidget(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 4, 24, 18);
    Lst_Libs = new QListWidget(page);
    Lst_Libs->setObjectName(QStringLiteral("Lst_Libs"));
    Lst_Libs->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(Lst_Libs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Ok = new QPushButton(MessageTexts[msgOK], page);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(Btn_Ok);
    layout->addLayout(buttons);
    // Its own OK row closes it: the dialog's bottom bar stays away.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    resize(520 + KMarginLeft + KMarginRight, 420 + KMarginTop + KMarginBottom);
    // Comes last because it may lock the list and the OK button, which must exist by then.
    LoadAllLibrarys();
}

void TFormComStyleLibrarys::LoadAllLibrarys()
{
    // The local libraries at once; the cloud's merged in when the list arrives.
    std::vector<std::unique_ptr<TLibraryRec>> records;
    for (const auto& r : TComStyleLibraryManager::I()->LibraryIndex()->LibraryList.Items) {
        // The mark is set on a clone, so the manager's own index is not altered. A library without
        // a cloud identifier counts as new.
        auto copy = r->Clone();
        copy->IsNew = copy->LibID.isEmpty();
        records.push_back(std::move(copy));
    }
    ShowLibrarys(records);
    if (GetHttpToken().isEmpty())
        return;   // nobody signed in to the cloud
    // Locked before the request is made, so that even an answer given at once would find the lock
    // set and release it.
    BeginWaiting();
    TComStyleLibraryManager::I()->CloudManager()->QueryAllLibs(
        this,
        [this](const TLibraryRecList& AList) {
            // The answer replaces all rows, and FRecords with them.
            ShowLibrarys(AList.Items);
            EndWaiting();
        },
        [this](const QString& AText) {
            EndWaiting();
            Alert(AText);
        });
}

void TFormComStyleLibrarys::Alert(const QString& AText)
{
    TAlert::Ok(AText);
}

void TFormComStyleLibrarys::BeginWaiting()
{
    // A plain flag, not a counter: the first EndWaiting unlocks, however many times waiting was
    // begun.
    FWaiting = true;
    Lst_Libs->setEnabled(false);
    Btn_Ok->setEnabled(false);
}

void TFormComStyleLibrarys::EndWaiting()
{
    FWaiting = false;
    Lst_Libs->setEnabled(true);
    Btn_Ok->setEnabled(true);
}

// An empty identifier matches nothing. Records without a local identifier would otherwise all
// match each other.
int TFormComStyleLibrarys::RowOfLocalID(const QString& ALocalID) const
{
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (!ALocalID.isEmpty() && FRecords[i]->ID == ALocalID)
            return int(i);
    return -1;
}

void TFormComStyleLibrarys::DoRemoveLib(const QString& ALocalID, const QString& ACloudID)
{
    int row = RowOfLocalID(ALocalID);
    // A library known only to the cloud has no local identifier, so its row is found by the
    // cloud's.
    if (row < 0 && !ACloudID.isEmpty())
        for (size_t i = 0; i < FRecords.size(); ++i)
            if (FRecords[i]->LibID == ACloudID)
                row = int(i);
    if (row >= 0) {
        // takeItem hands the item to the caller, who must delete it. The record at the same index
        // goes too, which keeps rows and records paired.
        delete Lst_Libs->takeItem(row);
        FRecords.erase(FRecords.begin() + row);
    }
    TToast::ShowToast(MessageTexts[msgComStyleLibraryDeleteLibrarySuccess]);
    EndWaiting();
    // Unlocked before this point, since loading may start a wait of its own that a later
    // EndWaiting would cut short.
    if (FRecords.empty())
        LoadAllLibrarys();
}

void TFormComStyleLibrarys::DoSyncLibSucceed(const QString& ALocalID, const QString& ACloudID)
{
    // A download has no row of its local identifier yet: the list is read again.
    const int row = RowOfLocalID(ALocalID);
    // Must come before LoadAllLibrarys, which may lock the dialog again for its own request.
    EndWaiting();
    if (row < 0) {
        LoadAllLibrarys();
        return;
    }
    TLibraryRec* rec = FRecords[size_t(row)].get();
    // Brings the clone in line with the finished sync, so the repaint shows the colour for an
    // unchanged library.
    rec->LibID = ACloudID;
    rec->IsNew = false;
    rec->SetIsModify(false);
    // The version is taken from the manager's index when the library is found there; otherwise the
    // old one stays.
    if (const TLibraryRec* stored = TComStyleLibraryManager::I()->LibraryIndex()->ItemByID(ALocalID))
        rec->Version = stored->Version;
    PaintRow(row);
}

// Rebuilds everything from clones, so the caller may drop its records afterwards. Pointers from
// RecordOf are no longer valid after this.
void TFormComStyleLibrarys::ShowLibrarys(const std::vector<std::unique_ptr<TLibraryRec>>& ARecords)
{
    Lst_Libs->clear();
    FRecords.clear();
    for (const auto& r : ARecords) {
        FRecords.push_back(r->Clone());
        const int row = int(FRecords.size()) - 1;
        auto* item = new QListWidgetItem(Lst_Libs);
        auto* w = new QWidget(Lst_Libs);
        w->setObjectName(QStringLiteral("Row_%1").arg(row));
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(4, 2, 4, 2);
        auto* state = new QLabel(w);
        state->setObjectName(QStringLiteral("state"));
        state->setFixedSize(8, 8);
        h->addWidget(state);
        auto* texts = new QVBoxLayout;
        for (const char* name : {"libname", "owneremail", "sharecount", "description"}) {
            // A long name, address or description is cut with "…" and shown whole in its hint.
            auto* l = new TKvElidedLabel(w);
            l->setObjectName(QString::fromLatin1(name));
            texts->addWidget(l);
        }
        h->addLayout(texts, 1);
        for (const auto& [name, action, hint] :
             {std::tuple{"edit", raEdit, msgEdit}, std::tuple{"sync", raSync, msgCloudSync},
              std::tuple{"share", raShare, msgShare}, std::tuple{"del", raDelete, msgRemove}}) {
            auto* b = new QToolButton(w);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(MessageTexts[hint]);
            b->setToolTip(MessageTexts[hint]);
            // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
            const TRowAction a = action;
            // Captures the row's widget, not its number. When row 0 is removed the old row 1
            // becomes row 0, and searching for the widget finds the present position.
            connect(b, &QToolButton::clicked, this, [this, w, a] {
                for (int i = 0; i < Lst_Libs->count(); ++i)
                    if (Lst_Libs->itemWidget(Lst_Libs->item(i)) == w)
                        RowButtonClicked(i, a);
            });
            h->addWidget(b);
        }
        item->setSizeHint(QSize(0, 64));
        // Needed before PaintRow, which finds the widget through the list and returns without
        // painting when there is none. The final height is measured afterwards, when the texts are
        // in.
        Lst_Libs->setItemWidget(item, w);
        PaintRow(row);
        // As high as its lines need.
        item->setSizeHint(QSize(0, std::max(64, w->sizeHint().height())));
    }
}

// Gives null for a row out of range. The pointer is borrowed and lasts until the row is removed or
// the list rebuilt.
const TLibraryRec* TFormComStyleLibrarys::RecordOf(int ARow) const
{
    return ARow >= 0 && ARow < int(FRecords.size()) ? FRecords[size_t(ARow)].get() : nullptr;
}

QToolButton* TFormComStyleLibrarys::RowButton(int ARow, const QString& AName) const
{
    QWidget* w = ARow >= 0 && ARow < Lst_Libs->count() ? Lst_Libs->itemWidget(Lst_Libs->item(ARow)) : nullptr;
    return w ? w->findChild<QToolButton*>(AName) : nullptr;
}

// Sets all that depends on the record, so it has to run after each change to a clone; nothing else
// updates the row.
void TFormComStyleLibrarys::PaintRow(int ARow)
{
    const TLibraryRec* rec = RecordOf(ARow);
    QWidget* w = Lst_Libs->itemWidget(Lst_Libs->item(ARow));
    if (!rec || !w)
        return;
    auto* name = w->findChild<TKvElidedLabel*>(QStringLiteral("libname"));
    name->SetFullText(rec->Name);
    QFont f = name->font();
    f.setStrikeOut(rec->IsDelete);
    name->setFont(f);
    // An owner not known (a library never published, made signed out) leaves the line out.
    auto* owner = w->findChild<TKvElidedLabel*>(QStringLiteral("owneremail"));
    const QString ownerEmail = rec->OwnerEmail.trimmed();
    owner->SetFullText(ownerEmail.isEmpty() ? QString() : MessageTexts[msgUserLibOwner] + QStringLiteral(": ") + ownerEmail);
    owner->setHidden(ownerEmail.isEmpty());
    w->findChild<TKvElidedLabel*>(QStringLiteral("description"))->SetFullText(rec->Description);
    // The colour is written with its alpha, so 0xFFCC9900 becomes #ffcc9900. A radius of 4 on the
    // 8-pixel label makes a round dot.
    w->findChild<QLabel*>(QStringLiteral("state"))
        ->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;")
                            .arg(QColor::fromRgba(LibraryStateColor(*rec)).name(QColor::HexArgb)));
    TComStyleLibraryManager* manager = TComStyleLibraryManager::I();
    const TLibraryRowButtons b =
        LibraryRowButtons(*rec, manager->CurrentUser(), AccessManager()->HaveTeamPermission(soComStyleLibSync, false),
                          AccessManager()->HaveTeamPermission(soComStyleLibShare, false));
    RowButton(ARow, QStringLiteral("edit"))->setEnabled(b.EditEnabled);
    RowButton(ARow, QStringLiteral("sync"))->setEnabled(b.SyncEnabled);
    RowButton(ARow, QStringLiteral("share"))->setVisible(b.ShareVisible);
    RowButton(ARow, QStringLiteral("share"))->setEnabled(b.ShareEnabled);
    auto* count = w->findChild<TKvElidedLabel*>(QStringLiteral("sharecount"));
    count->SetFullText(FillPercent(MessageTexts[msgUserLibShareCount], {QString::number(rec->SharedCount)}));
    // The line is left out for a library shared with nobody.
    count->setVisible(rec->SharedCount >= 1);
}

// Handles edit, sync and share in turn; whatever is left is treated as delete.
void TFormComStyleLibrarys::RowButtonClicked(int ARow, TRowAction AAction)
{
    TLibraryRec* rec = ARow >= 0 && ARow < int(FRecords.size()) ? FRecords[size_t(ARow)].get() : nullptr;
    if (!rec)
        return;
    if (AAction == raEdit) {
        TFormComStyleLibraryInfo dialog(this);
        dialog.ModifyLibRec(rec);
        if (dialog.exec() != QDialog::Accepted)
            return;
        std::unique_ptr<TLibraryRec> changed = dialog.Lib();
        if (!changed)
            return;
        // The manager gets the edited record first, then the same texts go into the row's clone,
        // which is a separate object.
        TComStyleLibraryManager::I()->UpdateLibrary(changed.get());
        // Compared before the assignments below, after which old and new would be equal.
        const bool differs = changed->Name != rec->Name || changed->Description != rec->Description;
        rec->Name = changed->Name;
        rec->Description = changed->Description;
        if (differs)
            rec->SetIsModify(true);
        PaintRow(ARow);
        return;
    }
    if (AAction == raSync) {
        // On failure the callback unlocks the dialog itself; on success DoSyncLibSucceed does it.
        BeginWaiting();
        TComStyleLibraryManager::I()->SyncLibrary(
            this, rec,
            [this](const QString& AText) {
                EndWaiting();
                Alert(AText);
            },
            [this](const QString& ALocal, const QString& ACloud) {
                DoSyncLibSucceed(ALocal, ACloud);
                TToast::ShowToast(MessageTexts[msgComStyleLibrarySyncComplete]);
            });
        return;
    }
    if (AAction == raShare) {
        TFrm_EnterpriseStyleShareDlg dialog(this, *rec);
        dialog.exec();
        // Read back however the share dialog was closed, so the row shows the count the dialog
        // ended with.
        rec->SharedCount = dialog.ShareCount();
        PaintRow(ARow);
        return;
    }
    // Libraries have their own prompt option, so silencing the question for styles does not
    // silence it here.
    if (!ConfirmStyleRemoval(GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyleLibrary,
                             MessageTexts[msgComStyleLibraryConfirmDeleteLibrary]))
        return;
    BeginWaiting();
    TComStyleLibraryManager::I()->RemoveLibrary(
        this, rec,
        [this](const QString& AText) {
            EndWaiting();
            Alert(AText);
        },
        [this](const QString& ALocal, const QString& ACloud) { DoRemoveLib(ALocal, ACloud); });
}
