#include "libraries/styles/View.ComStyleLibraryList.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibraryInfo.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

bool ConfirmStyleRemoval(bool& AIsPromptOption, const QString& AText)
{
    if (!AIsPromptOption)
        return true;
    bool again = true;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtOk) | BtCancel, AText, again);
    if (answer != 1 && answer != 6)
        return false;
    AIsPromptOption = again;
    return true;
}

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
    LoadAllLibrarys();
}

void TFormComStyleLibrarys::LoadAllLibrarys()
{
    // The local libraries; one never uploaded is "only local".
    std::vector<std::unique_ptr<TLibraryRec>> records;
    for (const auto& r : TComStyleLibraryManager::I()->LibraryIndex()->LibraryList.Items) {
        auto copy = r->Clone();
        copy->IsNew = copy->LibID.isEmpty();
        records.push_back(std::move(copy));
    }
    ShowLibrarys(records);
}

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
        for (const char* name : {"libname", "owneremail", "description"}) {
            auto* l = new QLabel(w);
            l->setObjectName(QString::fromLatin1(name));
            l->setTextFormat(Qt::PlainText);
            texts->addWidget(l);
        }
        h->addLayout(texts, 1);
        for (const auto& [name, action, hint] : {std::tuple{"edit", raEdit, msgEdit}, std::tuple{"del", raDelete, msgRemove}}) {
            auto* b = new QToolButton(w);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(MessageTexts[hint]);
            b->setToolTip(MessageTexts[hint]);
            const TRowAction a = action;
            connect(b, &QToolButton::clicked, this, [this, w, a] {
                for (int i = 0; i < Lst_Libs->count(); ++i)
                    if (Lst_Libs->itemWidget(Lst_Libs->item(i)) == w)
                        RowButtonClicked(i, a);
            });
            h->addWidget(b);
        }
        item->setSizeHint(QSize(0, 64));
        Lst_Libs->setItemWidget(item, w);
        PaintRow(row);
    }
}

const TLibraryRec* TFormComStyleLibrarys::RecordOf(int ARow) const
{
    return ARow >= 0 && ARow < int(FRecords.size()) ? FRecords[size_t(ARow)].get() : nullptr;
}

QToolButton* TFormComStyleLibrarys::RowButton(int ARow, const QString& AName) const
{
    QWidget* w = ARow >= 0 && ARow < Lst_Libs->count() ? Lst_Libs->itemWidget(Lst_Libs->item(ARow)) : nullptr;
    return w ? w->findChild<QToolButton*>(AName) : nullptr;
}

void TFormComStyleLibrarys::PaintRow(int ARow)
{
    const TLibraryRec* rec = RecordOf(ARow);
    QWidget* w = Lst_Libs->itemWidget(Lst_Libs->item(ARow));
    if (!rec || !w)
        return;
    auto* name = w->findChild<QLabel*>(QStringLiteral("libname"));
    name->setText(rec->Name);
    QFont f = name->font();
    f.setStrikeOut(rec->IsDelete);
    name->setFont(f);
    w->findChild<QLabel*>(QStringLiteral("owneremail"))
        ->setText(MessageTexts[msgUserLibOwner] + QStringLiteral(": ") + rec->OwnerEmail);
    w->findChild<QLabel*>(QStringLiteral("description"))->setText(rec->Description);
    w->findChild<QLabel*>(QStringLiteral("state"))
        ->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;")
                            .arg(QColor::fromRgba(LibraryStateColor(*rec)).name(QColor::HexArgb)));
    RowButton(ARow, QStringLiteral("edit"))->setEnabled(!rec->IsDelete);
}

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
        TComStyleLibraryManager::I()->UpdateLibrary(changed.get());
        const bool differs = changed->Name != rec->Name || changed->Description != rec->Description;
        rec->Name = changed->Name;
        rec->Description = changed->Description;
        if (differs)
            rec->SetIsModify(true);
        PaintRow(ARow);
        return;
    }
    if (!ConfirmStyleRemoval(GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyleLibrary,
                             MessageTexts[msgComStyleLibraryConfirmDeleteLibrary]))
        return;
    const QString id = rec->ID;
    TComStyleLibraryManager::I()->RemoveLibrary(rec);
    if (TComStyleLibraryManager::I()->LibraryIndex()->ItemByID(id))
        return;   // not removed: the failure was reported
    delete Lst_Libs->takeItem(ARow);
    FRecords.erase(FRecords.begin() + ARow);
    TToast::ShowToast(MessageTexts[msgComStyleLibraryDeleteLibrarySuccess]);
    if (FRecords.empty())
        LoadAllLibrarys();
}
