/*
 * Edits a library's name, description and thumbnail, and stores the result when called through
 * EditUserLibInDialog. SetUserLib remembers the trimmed texts it started from, and Confirm
 * compares the edits with them, so a dialog confirmed without a change ends like a cancelled one.
 * The picture is kept as an image in FThumb, which ShowThumb sets together with the button's icon.
 * Nothing is written while the dialog is open: after mrOk the texts are stored first, then the
 * picture if a new one was picked.
 */
#include "libraries/userlibs/FormAddLibDlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibDialogParts.h"
#include "libraries/userlibs/UUserLibManager.h"

TFrm_AddLibDlg::TFrm_AddLibDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_AddLibDlg"));
    auto* grid = new QGridLayout();
    FLab_Name = new QLabel(ContentArea());
    FLab_Description = new QLabel(ContentArea());
    FLab_Thumb = new QLabel(ContentArea());
    Edt_Name = new QLineEdit(ContentArea());
    Edt_Name->setObjectName(QStringLiteral("Edt_Name"));
    Edt_Name->setMaxLength(kMaxNameLength);
    Lbl_PopupContent = MakeNameCallout(ContentArea());
    Memo_Description = new QPlainTextEdit(ContentArea());
    Memo_Description->setObjectName(QStringLiteral("Memo_Description"));
    Memo_Description->setTabChangesFocus(true);
    Memo_Description->setFixedHeight(70);
    Img_Thumb = new QToolButton(ContentArea());
    Img_Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    Img_Thumb->setCursor(Qt::PointingHandCursor);
    // The picture is shown at half its side: a kThumbSide of 150 gives a 75 pixel icon in an 83
    // pixel button, the extra 8 leaving room around it.
    Img_Thumb->setIconSize(QSize(kThumbSide / 2, kThumbSide / 2));
    Img_Thumb->setFixedSize(kThumbSide / 2 + 8, kThumbSide / 2 + 8);
    Img_Thumb->setStyleSheet(QStringLiteral("QToolButton{background:white; border:1px solid #999999;}"));
    grid->addWidget(FLab_Name, 0, 0);
    grid->addWidget(Edt_Name, 0, 1);
    grid->addWidget(Lbl_PopupContent, 1, 1);
    grid->addWidget(FLab_Description, 2, 0, Qt::AlignTop);
    grid->addWidget(Memo_Description, 2, 1);
    grid->addWidget(FLab_Thumb, 3, 0, Qt::AlignTop);
    grid->addWidget(Img_Thumb, 3, 1, Qt::AlignLeft);
    Btn_Yes = new QPushButton(ContentArea());
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_Yes->setProperty("styleLookup", QStringLiteral("ButtonRedstyle"));
    Btn_Yes->setEnabled(false);
    Btn_Cancel = new QPushButton(ContentArea());
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    LayOutLibDialog(this, grid, {Btn_Cancel, Btn_Yes});
    DoCreateInitia(TDialogButtonTypes(), StEscape, false);
    SetFormCanClose(true);
    // Gives FThumb its starting picture, which stays until SetUserLib reads a thumbnail or the
    // user picks one.
    ShowThumb(LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb")));
    connect(Edt_Name, &QLineEdit::textChanged, this, [this] { UpdateYes(); });
    connect(Memo_Description, &QPlainTextEdit::textChanged, this, [this] {
        // At most kMaxDescriptionLength characters; extra typing or pasting is cut.
        const QString text = Memo_Description->toPlainText();
        if (text.length() <= kMaxDescriptionLength)
            return;
        // setPlainText would send textChanged and enter this handler again, so the signal is held
        // back during the replacement. A text of 230 characters keeps its first 200.
        const QSignalBlocker block(Memo_Description);
        Memo_Description->setPlainText(text.left(kMaxDescriptionLength));
        // setPlainText leaves the cursor at the start; without this, further typing would go in
        // front of the text.
        Memo_Description->moveCursor(QTextCursor::End);
    });
    connect(Img_Thumb, &QToolButton::clicked, this, [this] { PickThumb(); });
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(440 + KMarginLeft + KMarginRight, 320 + KMarginTop + KMarginBottom);
}

void TFrm_AddLibDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgUserLibCreateLib]);
    FLab_Name->setText(MessageTexts[msgUserLibLibName]);
    FLab_Description->setText(MessageTexts[msgUserLibLibDescription]);
    FLab_Thumb->setText(MessageTexts[msgUserLibLibThumb]);
    Btn_Yes->setText(MessageTexts[msgUserLibLibCreate]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Lbl_PopupContent->setText(MessageTexts[msgUserLibNameErrorByFormatHint]);
}

void TFrm_AddLibDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Done on showing, after a caller has filled the name through SetUserLib, so that typing
    // replaces the whole name.
    Edt_Name->setFocus();
    Edt_Name->selectAll();
}

void TFrm_AddLibDlg::SetUserLib(TWireUserLibAsset* ALib)
{
    if (!ALib)
        return;
    // A thumbnail that cannot be read leaves the built-in picture.
    const QImage thumb(ALib->GetThumbFile());
    if (!thumb.isNull())
        ShowThumb(thumb);
    // The starting texts are trimmed because LibName and LibDescription trim too; otherwise a
    // stored name with a trailing space would count as changed without any edit.
    FLibName = ALib->Info.Name.trimmed();
    FLibDescription = ALib->Info.Description.trimmed();
    Edt_Name->setText(FLibName);
    Memo_Description->setPlainText(FLibDescription);
    // setText sends textChanged only when the text differs, so a library with an empty name needs
    // this call to bring the button and the callout up to date.
    UpdateYes();
}

QString TFrm_AddLibDlg::LibName() const
{
    return Edt_Name->text().trimmed();
}

QString TFrm_AddLibDlg::LibDescription() const
{
    return Memo_Description->toPlainText().trimmed();
}

void TFrm_AddLibDlg::UpdateYes()
{
    // A library's name must be a valid file name without dots.
    const bool valid = IsValidFileName(Edt_Name->text(), true);
    Lbl_PopupContent->setVisible(!valid);
    // The name is trimmed for the second test, so one made of spaces alone keeps the button
    // disabled whatever the file name check says.
    Btn_Yes->setEnabled(valid && !LibName().isEmpty());
}

// Sets the stored image and the icon together, so that the picture Thumb() returns is the one on
// the button.
void TFrm_AddLibDlg::ShowThumb(const QImage& AImage)
{
    FThumb = AImage;
    Img_Thumb->setIcon(QIcon(QPixmap::fromImage(AImage)));
}

void TFrm_AddLibDlg::PickThumb()
{
    const QString file = UserLibManager().ChooseFile(this, TWireUserLibManager::TFileChoice::fcThumbnail);
    activateWindow();
    // No file chosen: the picture, the path and the changed mark stay as they were.
    if (file.isEmpty())
        return;
    QImage image(file);
    if (image.isNull())
        image = FThumb;
    // The image is made square before it is shown, so the preview and the picture saved later are
    // the same.
    MakeSquareThumbnail(image, kThumbSide);
    ShowThumb(image);
    // The path makes Confirm see a change even when both texts are untouched; the flag below tells
    // EditUserLibInDialog to write the picture.
    FThumbPath = file;
    FIsThumbMotified = true;
}

void TFrm_AddLibDlg::Confirm()
{
    if (!Btn_Yes->isEnabled())
        return;
    // When creating, FLibName is empty, so a name such as "Parts" already counts as a change and
    // gives mrOk. When editing "Parts" with nothing altered, all three tests fail and the answer
    // is mrCancel.
    const bool changed = LibName() != FLibName || LibDescription() != FLibDescription || !FThumbPath.isEmpty();
    SetModalResult(changed ? mrOk : mrCancel);
}

void TFrm_AddLibDlg::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    // In the description Enter has to start a new line, so it confirms only while the focus is
    // elsewhere.
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && Btn_Yes->isEnabled() && !Memo_Description->hasFocus()) {
        Confirm();
        return;
    }
    TFrm_Dialog::FormKeyDown(AKey, AText, AShift);
}

bool EditUserLibInDialog(QWidget* AParent, TWireUserLibGroup& AGroup, TWireUserLibAsset* ALib)
{
    if (!ALib)
        return false;
    TFrm_AddLibDlg dialog(AParent);
    dialog.SetUserLib(ALib);
    // The dialog's own texts are those for creating a library; the title and the button are
    // replaced here for editing.
    dialog.SetTitle(MessageTexts[msgUserLibEditLibInfoTitle]);
    dialog.Btn_Yes->setText(MessageTexts[msgOK]);
    if (dialog.exec() != mrOk)
        return false;
    // The picture is written only after the texts were stored, so a refused edit leaves the
    // thumbnail file untouched.
    bool stored = AGroup.EditLibInfo(ALib->Info.ID, dialog.LibName(), dialog.LibDescription(), dialog.IsThumbMotified());
    if (stored && dialog.IsThumbMotified()) {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
        // keeps the old thumbnail.
        QSaveFile file(ALib->GetThumbFile());
        stored = file.open(QIODevice::WriteOnly) && dialog.Thumb().save(&file, "PNG") && file.commit();
    }
    if (!stored)
        TToast::ShowToast(MessageTexts[msgUserLibEditLibFailedHint]);
    return stored;
}
