// The link and interaction tabs of the right panel as the window runs them: a changed
// link target, a back link, a new target page, a jump to the target, a transition, and a
// picked interaction target completed through the trigger and command dialog. Every
// change is one step of the page's undo history.
#include "app/FormMain.h"
#include "app/UPageLinkBinding.h"
#include "editor/canvas/UPageController.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "app/FormMainHelper.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/interaction/editors/FormInteractionSet.h"
#include "editor/interaction/editors/UAnimate.h"

namespace {
// Asks for the new target page: its title, whether it copies the open page and whether
// it opens afterwards.
class TFrm_NewTargetPage : public TFrm_Dialog {
public:
    explicit TFrm_NewTargetPage(QWidget* AOwner) : TFrm_Dialog(AOwner)
    {
        setObjectName(QStringLiteral("Frm_NewTargetPage"));
        auto* back = new QWidget(this);
        back->setObjectName(QStringLiteral("Lay_Background"));
        auto* column = new QVBoxLayout(back);
        column->setContentsMargins(24, 12, 24, 12);
        FLabel = new QLabel(back);
        column->addWidget(FLabel);
        Edt_Title = new QLineEdit(back);
        Edt_Title->setObjectName(QStringLiteral("Edt_Title"));
        Edt_Title->setMaxLength(256);
        column->addWidget(Edt_Title);
        Chk_Clone = new QCheckBox(back);
        Chk_Clone->setObjectName(QStringLiteral("Chk_Clone"));
        column->addWidget(Chk_Clone);
        Chk_Open = new QCheckBox(back);
        Chk_Open->setObjectName(QStringLiteral("Chk_Open"));
        column->addWidget(Chk_Open);
        column->addStretch(1);
        resize(480, 280);
        DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
        connect(Edt_Title, &QLineEdit::textChanged, this,
                [this](const QString& AText) { FBtnOk->setEnabled(!AText.trimmed().isEmpty()); });
    }
    QLineEdit* Edt_Title;
    QCheckBox* Chk_Clone;
    QCheckBox* Chk_Open;

protected:
    void InitStringResource() override
    {
        SetTitle(MessageTexts[msgLinkNewTargetPageTitle]);
        FLabel->setText(MessageTexts[msgLinkNewTargetPageName]);
        Chk_Clone->setText(MessageTexts[msgLinkNewTargetPageClone]);
        Chk_Open->setText(MessageTexts[msgLinkNewTargetPageOpen]);
    }

private:
    QLabel* FLabel = nullptr;
};

// The row of the link among the component's links, -1 when it is none of them.
int LinkIndexOf(TWireComponent* ACom, const TWireLink* ALink)
{
    for (int i = 0; i < ACom->Links()->Count(); ++i)
        if (ACom->Links()->Item(i) == ALink)
            return i;
    return -1;
}

TWireComponent* SingleSelected(TWirePageWorker* AWorker)
{
    TWireGroup* active = AWorker ? AWorker->GetActiveGroup() : nullptr;
    return active && active->SelItems().size() == 1 ? active->SelItems().front() : nullptr;
}
} // namespace

void TFrm_Main::AfterUndoRedo()
{
    FPageController->HistoryReplayed();
}

void TFrm_Main::BindInteractionPanels()
{
    if (!FPropContainer)
        return;
    if (!FInteractiveTargetComSelector)
        FInteractiveTargetComSelector = std::make_shared<TInteractiveTargetComSelector>();
    FInteractiveTargetComSelector->Owner = this;
    connect(FInteractiveTargetComSelector.get(), &TInteractiveTargetComSelector::EntryIndexChosen, this,
            [this](int AIndex) {
                if (FPropContainer)
                    FPropContainer->ChangeSelectedLinkIndex(AIndex, false);
            });
    // A component dropped on by a link drag asks for its trigger and command here too.
    FLinks->SetTargetSelector([this](TWireComponent* ASource, TInteractiveEntry* AEntry, const QString& ATargetID,
                                        const QString& AParamName, const QVariant& AValue, TInteractiveRecord& ARecord) {
        FInteractiveTargetComSelector->PageWorker = FPageWorker;
        return FInteractiveTargetComSelector->Done(ASource, AEntry, ATargetID, AParamName, AValue, ARecord);
    });
    TPageLinkPanel* links = FPropContainer->PageLinkPanel();
    links->OnTargetLinkSelected = [this](QObject*, TWireLink* ALink, TWirePage* APage) {
        TWireComponent* com = SingleSelected(FPageWorker);
        if (!com || !ALink)
            return;
        const int index = LinkIndexOf(com, ALink);
        if (index < 0)
            return;
        const QString id = APage ? APage->ID() : QString();
        const QString title = APage ? APage->Title() : QString();
        FPageController->ChangeComLinks(com, [index, id, title](TWireLinks* ALinks) {
            TWireLink* link = ALinks->Item(index);
            link->SetTargetPageID(id);
            link->FTitle = title;
        });
    };
    links->OnCreateGoBackLink = [this](QObject*, TWireComponent* ACom, TWireLink* ALink) {
        if (!ACom || !ALink || !FPageWorker)
            return;
        TAppOption* options = GetAppOption();
        if (options->IsPromptShowLinkedSourcePage) {
            bool again = true;
            TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgLinkLinkedSourcePageWill], again);
            options->IsPromptShowLinkedSourcePage = again;
        }
        // The prompt may have outlived the component.
        TWireComponent* com = SingleSelected(FPageWorker);
        if (com != ACom)
            return;
        const int index = LinkIndexOf(com, ALink);
        if (index < 0)
            return;
        FPageController->ChangeComLinks(com, [index](TWireLinks* ALinks) {
            TWireLink* link = ALinks->Item(index);
            link->SetTargetPageID(TWireLink::BackTarget);
            link->FTitle.clear();
        });
    };
    links->OnCreateNewPageFromLink = [this](QObject*, const QString& AComID, TWireLink* ALink) {
        auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr;
        TWireComponent* com = SingleSelected(FPageWorker);
        if (!tree || !com || com->ID() != AComID || !ALink)
            return;
        const int index = LinkIndexOf(com, ALink);
        if (index < 0)
            return;
        TAppOption* options = GetAppOption();
        TFrm_NewTargetPage dialog(this);
        dialog.Edt_Title->setText(options->CreatePageWithLinkTitle.isEmpty() ? MessageTexts[msgPage]
                                                                              : options->CreatePageWithLinkTitle);
        dialog.Chk_Clone->setChecked(options->IsCreatePageWithLinkByClone);
        dialog.Chk_Open->setChecked(options->IsCreatePageAfterOpenPage);
        if (dialog.exec() != mrOk || !FPageWorker || SingleSelected(FPageWorker) != com)
            return;
        const QString title = dialog.Edt_Title->text().trimmed();
        const bool clone = dialog.Chk_Clone->isChecked();
        const bool open = dialog.Chk_Open->isChecked();
        options->CreatePageWithLinkTitle = title;
        options->IsCreatePageWithLinkByClone = clone;
        options->IsCreatePageAfterOpenPage = open;
        TWirePage* source = FPageWorker->CurrentPage();
        // The link is pointed at the new page first, while the source page is still open.
        TWirePage* created = nullptr;
        const auto made = [&created, title](TWirePage* APage) {
            created = APage;
            if (APage)
                APage->SetTitle(title);
        };
        if (clone) {
            FPageWorker->SavePageComsData(false);
            tree->CloneCurrentPage(made, TCreateNewPageAfterOpenType::cnpNotOpenNewPage, title);
        } else {
            tree->CreateNewPage(TCreatePositionType::cpAfter, TCreateNewPageAfterOpenType::cnpNotOpenNewPage, made);
        }
        if (!created)
            return;
        const QString id = created->ID();
        FPageController->ChangeComLinks(com, [index, id, title](TWireLinks* ALinks) {
            TWireLink* link = ALinks->Item(index);
            link->SetTargetPageID(id);
            link->FTitle = title;
        });
        Q_UNUSED(source);
        if (open) {
            if (IProjectDisplay* display = FProjectManager->Display())
                display->OpenPage(created);
        }
    };
    // The same road as the canvas's link bar: a target page that is gone is said and unlinked.
    links->OnSkipToTargetPage = [this](QObject*, const QString& AComID, const QString& ATargetPageID) {
        FLinks->SkipToTargetPage(AComID, ATargetPageID);
    };
    links->OnAniSelectedChange = [this](QObject*, TAniSelectorItem* AItem) {
        if (!FPageWorker || !AItem)
            return;
        for (TWireComponent* com : FPageWorker->GetActiveGroup()->SelItems())
            com->Links()->SetAnimate(AItem->AniType());
        GetAppOption()->GetWorker()->LastLinkAnimateType = AItem->AniType();
        FPageWorker->SetCurrentPageModified();
    };

    TFrame_InteractivePanel* interactions = FPropContainer->InteractivePanel();
    interactions->OnInteractiveTargetSelect = [this](QObject*, TWireComponent* ASourceCom, TInteractiveEntry* AEntry,
                                                     const QString& ANewTargetID, const QString& AParamName,
                                                     const QVariant& AValue) {
        if (!FPageWorker || !ASourceCom || !AEntry || !FPropContainer)
            return;
        TInteractiveData before;
        AEntry->FData.AssignTo(&before);
        FInteractiveTargetComSelector->PageWorker = FPageWorker;
        TInteractiveRecord rec;
        bool done = false;
        try {
            done = FInteractiveTargetComSelector->Done(ASourceCom, AEntry, ANewTargetID, AParamName, AValue, rec);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QString::fromUtf8(e.what()));
        }
        if (done && FPageWorker) {
            ASourceCom->LastInteractiveRec = rec;
            FPropContainer->ChangeSelectedLinkIndex(rec.EntryIndex, false);
            // The session's change makes the entry's new data anew: the record is read back
            // from the component, the one the selector gave points into the data replaced.
            FPageWorker->EditSession()->SetInteraction(ASourceCom, before, AEntry);
            FPageWorker->SetCurrentPageModified();
            FPropContainer->SwitchComPropChildPanel(TWireComPropPanelType::PtInteraction);
            GetAppOption()->GetProperties()->ComPropertiesShow = TWireComPropPanelType::PtInteraction;
            FPropContainer->InteractivePanel()->Update(ASourceCom, ASourceCom->LastInteractiveRec, true);
            ASourceCom->update();
        }
        if (FPageWorker)
            FPageWorker->FocusSelFrame();
    };
}
