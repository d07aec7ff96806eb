/*
 * Collects a name and a description for a style library and returns them as a new record, leaving
 * any record passed in untouched. A new library needs only the constructor, while ModifyLibRec
 * must be called before the dialog runs to edit an existing one. The name rule is kept in three
 * places that share NameMissing: the OK button, the prompt on losing focus, and done, which has
 * the last word. Lib gives a record only after the dialog was accepted.
 */
#include "libraries/styles/View.ComStyleLibraryInfo.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr TAlphaColor kPromptText = 0xFF725603;
constexpr TAlphaColor kPromptFill = 0xFFFACF4E;
} // namespace

TFormComStyleLibraryInfo::TFormComStyleLibraryInfo(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormComStyleLibraryInfo"));
    // The content area has its own layout: the controls go on a page inside it.
    auto* page = new QWidget(ContentArea());
    ContentArea()->layout()->addWidget(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 4, 24, 0);
    auto* grid = new QGridLayout;
    Lab_Name = new QLabel(page);
    Edt_Name = new QLineEdit(page);
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(50);
    Lab_Description = new QLabel(page);
    Memo_Description = new QPlainTextEdit(page);
    Memo_Description->setObjectName(QStringLiteral("Memo_Description"));
    // Tab moves on to the next control instead of being typed into the text.
    Memo_Description->setTabChangesFocus(true);
    grid->addWidget(Lab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);
    grid->addWidget(Lab_Description, 1, 0, Qt::AlignTop);
    grid->addWidget(Memo_Description, 1, 1);
    layout->addLayout(grid);
    // OK and Cancel are the dialog's own bottom bar; OK waits for a name.
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { ButtonOK()->setEnabled(!NameMissing()); });
    Edt_Name->installEventFilter(this);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // The empty name box has not emitted textChanged yet, so the button's first state is set by
    // hand.
    ButtonOK()->setEnabled(false);
    // The panel: room for the name row and a few lines of description.
    resize(420 + KMarginLeft + KMarginRight, 260 + KMarginTop + KMarginBottom);
}

void TFormComStyleLibraryInfo::InitStringResource()
{
    SetTitle(MessageTexts[FIsModify ? msgComStyleLibraryInfoUpdate : msgComStyleLibraryInfoNew]);
    Lab_Name->setText(MessageTexts[msgUserLibLibName]);
    Lab_Description->setText(MessageTexts[msgUserLibLibDescription]);
}

// Copies what it needs, so the record need not outlive the call. FIsModify is set before
// InitStringResource because it selects the title.
void TFormComStyleLibraryInfo::ModifyLibRec(const TLibraryRec* ARec)
{
    FIsModify = true;
    FCloudID = ARec->LibID;
    FLocalID = ARec->ID;
    FWasModified = ARec->IsModify();
    FOldName = ARec->Name;
    FOldDescription = ARec->Description;
    Edt_Name->setText(ARec->Name);
    Memo_Description->setPlainText(ARec->Description);
    InitStringResource();
}

std::unique_ptr<TLibraryRec> TFormComStyleLibraryInfo::Lib() const
{
    if (result() != QDialog::Accepted)
        return nullptr;
    auto rec = std::make_unique<TLibraryRec>();
    rec->Name = Edt_Name->text().trimmed();
    rec->Description = Memo_Description->toPlainText().trimmed();
    if (FIsModify) {
        rec->LibID = FCloudID;
        rec->ID = FLocalID;
        // A mark set earlier is kept even without an edit. The old texts are compared as they were
        // stored, so an old name of "Web " counts as changed once trimmed to "Web".
        rec->SetIsModify(FWasModified || rec->Name != FOldName || rec->Description != FOldDescription);
    }
    return rec;
}

bool TFormComStyleLibraryInfo::NameMissing() const
{
    return Edt_Name->text().trimmed().isEmpty();
}

void TFormComStyleLibraryInfo::ShowNamePrompt()
{
    TPromptMessage::ShowPrompt(Edt_Name, MessageTexts[msgComStyleLibraryNameIsNotEmpty], kPromptFill, kPromptText);
}

void TFormComStyleLibraryInfo::done(int AResult)
{
    // OK is refused while there is no name.
    if (AResult == QDialog::Accepted && NameMissing()) {
        ShowNamePrompt();
        return;
    }
    TPromptMessage::HidePrompt();
    TFrm_Dialog::done(AResult);
}

bool TFormComStyleLibraryInfo::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Edt_Name) {
        if (AEvent->type() == QEvent::FocusIn)
            TPromptMessage::HidePrompt();
        else if (AEvent->type() == QEvent::FocusOut && NameMissing() && isVisible())
            ShowNamePrompt();
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFormComStyleLibraryInfo::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_Name->setFocus();
}
