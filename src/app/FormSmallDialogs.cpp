/*
 * Builds four small modal dialogs and fills them with the texts of the current language. Each
 * constructor creates its widgets without text, stacks them in the content area of the base
 * dialog, connects the signals, and then calls DoCreateInitia, SetFormCanClose and ResizePanel.
 * The texts come from InitStringResource, which is written so that it can run again after a
 * language change: it sets visibility, cursors and styles anew as well as words. Web and mail
 * addresses are looked up when needed and not kept. The about box and the page error hint further
 * depend on IsChineseInterface, which decides whether the support chat group appears.
 */
#include "app/FormSmallDialogs.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace {
// The value is read as alpha, red, green, blue, so the leading FF makes the grey opaque. SetGrey
// and TNameLabel::paintEvent share it, which keeps palette-coloured labels and hand-painted names
// alike.
const QColor KGreyText = QColor::fromRgba(0xFF8C8C8C);

// The parent owns the label. It starts without text, because the words belong to
// InitStringResource.
QLabel* NewLabel(QWidget* AParent, const char* AName, bool AWrap = false)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setWordWrap(AWrap);
    return label;
}

// A text that opens a page when clicked: a flat button with the link's cursor.
QPushButton* NewLink(QWidget* AParent, const char* AName)
{
    auto* link = new QPushButton(AParent);
    link->setObjectName(QString::fromLatin1(AName));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // No border and no padding, so the link's text starts at the same left edge as the labels
    // above and below it.
    link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;color:#1E88E5;padding:0;}"));
    return link;
}

QWidget* NewSeparator(QWidget* AParent, const char* AName)
{
    auto* line = new QFrame(AParent);
    line->setObjectName(QString::fromLatin1(AName));
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    return line;
}

void SetGrey(QWidget* AWidget)
{
    // Works on a copy of the palette and sets it back, so the other colour roles keep their
    // values. WindowText is the role a QLabel draws its text with.
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::WindowText, KGreyText);
    AWidget->setPalette(palette);
}

// Gives null if the content area's layout is not a box layout. The constructors use the result
// without a check, so they rely on the base class having installed one before they run.
QBoxLayout* ContentLayout(TFrm_Dialog* ADialog)
{
    return qobject_cast<QBoxLayout*>(ADialog->ContentArea()->layout());
}

// The dialog's visible panel at the size given (the shadow margins come on top).
void ResizePanel(TFrm_Dialog* ADialog, int AWidth, int AHeight)
{
    ADialog->resize(AWidth + TFrm_Dialog::KMarginLeft + TFrm_Dialog::KMarginRight,
                    AHeight + TFrm_Dialog::KMarginTop + TFrm_Dialog::KMarginBottom);
}
} // namespace

// Asks the language manager on each call, so the answer follows a language change while a dialog
// is open. Just mslChinese counts; any other locale gives false.
bool IsChineseInterface()
{
    return LanguageManager()->CurrentLocale() == mslChinese;
}

// ---- TNameLabel ----------------------------------------------------------------------------

void TNameLabel::SetText(const QString& AValue)
{
    FText = AValue;
    // Schedules a repaint; the size is left alone, since PlaceNames sets the geometry of the
    // names.
    update();
}

void TNameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(KGreyText);
    painter.setClipRect(rect());
    // TextSingleLine keeps a long name from wrapping into the row below; what does not fit is cut
    // without an ellipsis.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

// ---- TFrm_About ----------------------------------------------------------------------------

TFrm_About::TFrm_About(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_About"));
    QWidget* area = ContentArea();
    Lab_WirefoldTitle = NewLabel(area, "Lab_WirefoldTitle");
    QFont title = Lab_WirefoldTitle->font();
    // Scaled from the label's own font, so the title follows the default text size: a 10 point
    // font gives 16 points.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    Lab_WirefoldTitle->setFont(title);
    Lab_Intro = NewLabel(area, "Lab_Intro", true);
    Lab_ver = NewLabel(area, "Lab_ver");
    Rectangle1 = NewSeparator(area, "Rectangle1");
    Lab_homepage = NewLink(area, "Lab_homepage");
    lab_email = NewLabel(area, "lab_email");
    lab_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Lab_qqGroup = NewLabel(area, "Lab_qqGroup");
    Rectangle2 = NewSeparator(area, "Rectangle2");
    Lab_AttributeTitle = NewLabel(area, "Lab_AttributeTitle");
    Lab_JoinAtributors = NewLink(area, "Lab_JoinAtributors");
    Lay_Name = new QWidget(area);
    Lay_Name->setObjectName(QStringLiteral("Lay_Name"));
    // Lay_Name has no layout of its own; PlaceNames positions its children by hand. 48 reserves
    // two rows of 24 before any name exists.
    Lay_Name->setMinimumHeight(48);
    for (QWidget* grey : {static_cast<QWidget*>(Lab_ver), static_cast<QWidget*>(Lab_AttributeTitle)})
        SetGrey(grey);
    // Replaces the blue style set by NewLink. The colour has to come from a style sheet here, as
    // the one already on the button sets the text colour itself.
    Lab_JoinAtributors->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;color:#8C8C8C;padding:0;}"));

    QBoxLayout* content = ContentLayout(this);
    // The order of this list is the order on screen from top to bottom. The casts give the braced
    // list a single element type, without which the mixed labels, buttons and plain widgets would
    // not compile.
    for (QWidget* w : {static_cast<QWidget*>(Lab_WirefoldTitle), static_cast<QWidget*>(Lab_Intro),
                       static_cast<QWidget*>(Lab_ver), Rectangle1, static_cast<QWidget*>(Lab_homepage),
                       static_cast<QWidget*>(lab_email), static_cast<QWidget*>(Lab_qqGroup), Rectangle2,
                       static_cast<QWidget*>(Lab_AttributeTitle), Lay_Name,
                       static_cast<QWidget*>(Lab_JoinAtributors)})
        content->addWidget(w);
    // Takes up the spare height, so the lines stay together at the top even when the Chinese ones
    // are hidden and give up their room.
    content->addStretch(1);

    // Both links lead to the web site of the user's region.
    connect(Lab_homepage, &QPushButton::clicked, this, [] { ShellOpen(WireAddress(TWireAddress::Website)); });
    connect(Lab_JoinAtributors, &QPushButton::clicked, this, [] { ShellOpen(WireAddress(TWireAddress::Website)); });

    // Has to come after the widgets are created, because InitStringResource uses their pointers
    // without checks.
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    ResizePanel(this, 460, 420);
}

// Sets the texts and rebuilds the list of names from scratch, so it may run any number of times
// and in any order of languages. The lines from the chat group down are hidden outside Chinese,
// and their texts are then left as they were.
void TFrm_About::InitStringResource()
{
    SetTitle(MessageTexts[msgAbout]);
    Lab_Intro->setText(MessageTexts[msgWirefoldInfo]);
    Lab_WirefoldTitle->setText(MessageTexts[msgWirefoldBrandWords]);
    Lab_homepage->setText(WireAddress(TWireAddress::Website));
    lab_email->setText(WireAddress(TWireAddress::SupportEmail));
    Lab_ver->setText(ClientVersion());
    // The old names go before new ones are made, otherwise a second call would show them twice.
    // They are deleted at once and not with deleteLater, since PlaceNames collects the children of
    // Lay_Name below and would still count them.
    qDeleteAll(Lay_Name->findChildren<TNameLabel*>(QString(), Qt::FindDirectChildrenOnly));
    const bool chinese = IsChineseInterface();
    Lab_qqGroup->setVisible(chinese);
    Rectangle2->setVisible(chinese);
    Lab_AttributeTitle->setVisible(chinese);
    Lay_Name->setVisible(chinese);
    // The join link is hidden in every language; only its text follows the language.
    Lab_JoinAtributors->setVisible(false);
    if (!chinese)
        return;
    Lab_qqGroup->setText(MessageTexts[msgQQGroup] + QLatin1Char(' ')
                         + GetServiceAddress(TServiceAddress::saSupportChatGroup));
    Lab_AttributeTitle->setText(MessageTexts[msgAttributeTitle]);
    Lab_JoinAtributors->setText(MessageTexts[msgJoinAttributors]);
    // The message holds the names in one string with commas between them. The pieces are not
    // trimmed, so a space after a comma becomes part of the name.
    for (const QString& name : MessageTexts[msgAttributeNames].split(QLatin1Char(','))) {
        auto* label = new TNameLabel(Lay_Name);
        label->SetText(name);
        // A child created after its parent is already on screen stays hidden until it is shown
        // explicitly.
        label->show();
    }
    // The new labels have no position yet, and no resize event need follow to give them one.
    PlaceNames();
}

// Lays the names out in a grid of four columns with rows 24 high, in the order in which they were
// created. With no names the loop does nothing and the minimum height falls back to 48.
void TFrm_About::PlaceNames()
{
    const QList<TNameLabel*> names = Lay_Name->findChildren<TNameLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // For a width of 400 a column is 100 wide and a name 80, which leaves a gap of 20. The sixth
    // name (i = 5) then lands at x = 100, y = 24. The lower bound of 0 keeps the width from going
    // negative in a very narrow box.
    const int column = static_cast<int>(std::lround(Lay_Name->width() / 4.0));
    for (int i = 0; i < names.size(); ++i)
        names[i]->setGeometry((i % 4) * column, (i / 4) * 24, std::max(0, column - 20), 24);
    // Adding 3 before the division rounds the rows up: 9 names give 12 / 4 = 3 rows and a height
    // of 72, while 8 names or fewer stay at 48.
    Lay_Name->setMinimumHeight(std::max(48, int((names.size() + 3) / 4) * 24));
}

void TFrm_About::resizeEvent(QResizeEvent* AEvent)
{
    // The base class handles the resize first; the names are placed afterwards because their
    // columns derive from the width of Lay_Name.
    TFrm_Dialog::resizeEvent(AEvent);
    PlaceNames();
}

// ---- TFrm_UserFeedback -----------------------------------------------------------------------

TFrm_UserFeedback::TFrm_UserFeedback(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_UserFeedback"));
    QWidget* area = ContentArea();
    Lab_Welcom = NewLabel(area, "Lab_Welcom", true);
    Mem_Description = new QPlainTextEdit(area);
    Mem_Description->setObjectName(QStringLiteral("Mem_Description"));
    // The placeholders are labels over their fields, shown while the field is empty.
    Lab_DescriptionHint = NewLabel(Mem_Description->viewport(), "Lab_DescriptionHint");
    // Placed by hand, as no layout manages a label that lies on the viewport. InitStringResource
    // therefore has to size it as well.
    Lab_DescriptionHint->move(4, 4);
    SetGrey(Lab_DescriptionHint);
    // Lets clicks pass through to the editor, so a click on the hint still puts the cursor into
    // the field. The contact hint below needs the same.
    Lab_DescriptionHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_WordLimit = NewLabel(area, "Lab_WordLimit");
    QPalette red = Lab_WordLimit->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgba(0xFFFE4066));
    Lab_WordLimit->setPalette(red);
    Lab_Contact = NewLabel(area, "Lab_Contact");
    Edt_Contact = new QLineEdit(area);
    Edt_Contact->setObjectName(QStringLiteral("Edt_Contact"));
    Lab_ContactHint = NewLabel(Edt_Contact, "Lab_ContactHint");
    Lab_ContactHint->move(6, 4);
    SetGrey(Lab_ContactHint);
    Lab_ContactHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_FileUpload = NewLabel(area, "Lab_FileUpload");
    Btn_FileChoice = new QPushButton(area);
    Btn_FileChoice->setObjectName(QStringLiteral("Btn_FileChoice"));
    Lab_FilePath = NewLabel(area, "Lab_FilePath");
    // The visibility of this label doubles as the mark that a file was chosen: Btn_FileChoiceClick
    // shows it and Btn_SubmitClick reads it.
    Lab_FilePath->setVisible(false);
    Btn_Submit = new QPushButton(area);
    Btn_Submit->setObjectName(QStringLiteral("Btn_Submit"));
    Btn_Close = new QPushButton(area);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));

    QBoxLayout* content = ContentLayout(this);
    content->addWidget(Lab_Welcom);
    // The stretch gives the description the spare height of the form; the other rows keep their
    // natural height.
    content->addWidget(Mem_Description, 1);
    content->addWidget(Lab_WordLimit);
    auto* contact = new QHBoxLayout;
    contact->addWidget(Lab_Contact);
    contact->addWidget(Edt_Contact, 1);
    content->addLayout(contact);
    auto* file = new QHBoxLayout;
    file->addWidget(Lab_FileUpload);
    file->addWidget(Btn_FileChoice);
    file->addWidget(Lab_FilePath, 1);
    content->addLayout(file);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Close);
    buttons->addWidget(Btn_Submit);
    content->addLayout(buttons);

    connect(Mem_Description, &QPlainTextEdit::textChanged, this, [this] { UpdateState(); });
    connect(Edt_Contact, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    connect(Btn_FileChoice, &QPushButton::clicked, this, [this] { Btn_FileChoiceClick(); });
    connect(Btn_Submit, &QPushButton::clicked, this, [this] { Btn_SubmitClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // The form brings its own Close and Submit buttons, so it asks for none from the base class.
    // Unlike in the other dialogs here, Return is not among the shortcut keys.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    ResizePanel(this, 650, 450);
    // No textChanged signal has fired for the fields yet, so the first state, hints shown and
    // Submit disabled, is set by this call.
    UpdateState();
}

void TFrm_UserFeedback::InitStringResource()
{
    SetTitle(MessageTexts[msgUserFeedbackCaption]);
    Lab_Contact->setText(MessageTexts[msgUserFeedbackContact]);
    Lab_FileUpload->setText(MessageTexts[msgUserFeedbackUpload]);
    Lab_WordLimit->setText(MessageTexts[msgUserFeedbackWordLimit]);
    Btn_Close->setText(MessageTexts[msgClose]);
    Btn_Submit->setText(MessageTexts[msgUserFeedbackSubmit]);
    Btn_FileChoice->setText(MessageTexts[msgUserFeedbackFileChoice]);
    Lab_ContactHint->setText(MessageTexts[msgUserFeedbackContactPlaceHolder]);
    // The hints lie outside any layout and do not grow with their text. Without this a longer
    // translation would be cut off.
    Lab_ContactHint->adjustSize();
    Lab_DescriptionHint->setText(MessageTexts[msgUserFeedbackPlaceHolder]);
    Lab_DescriptionHint->adjustSize();
    // The welcome line contains the user's name and has to be composed again in the new language.
    // Until a user is set it stays untouched.
    if (FUserInfo)
        SetUserInfo(FUserInfo);
}

// Keeps the pointer and reads it again in InitStringResource, so the user object must stay alive
// as long as the dialog may change its texts. Null is allowed and gives an empty name.
void TFrm_UserFeedback::SetUserInfo(TUserInfo* AUser)
{
    FUserInfo = AUser;
    QString text = MessageTexts[msgUserFeedbackWelcom];
    // The text is a copy, so the placeholder remains in the message table for the next call.
    Lab_Welcom->setText(text.replace(QLatin1String("%s"), AUser ? AUser->FNickName : QString()));
}

bool TFrm_UserFeedback::IsValidDescription(const QString& AText)
{
    // Both bounds are exclusive: 11 to 999 pass, 10 and 1000 do not. The size counts UTF-16 units,
    // so an emoji outside the basic plane counts as two, and spaces and line breaks count too.
    return AText.size() > 10 && AText.size() < 1000;
}

void TFrm_UserFeedback::UpdateState()
{
    // Runs on each change of either field. An empty field shows its hint, and Submit follows the
    // same length rule that Btn_SubmitClick checks again.
    Lab_DescriptionHint->setVisible(Mem_Description->toPlainText().isEmpty());
    Lab_ContactHint->setVisible(Edt_Contact->text().isEmpty());
    Btn_Submit->setEnabled(IsValidDescription(Mem_Description->toPlainText()));
}

void TFrm_UserFeedback::Btn_FileChoiceClick()
{
    const QString file = ChooseFile ? ChooseFile() : QFileDialog::getOpenFileName(this);
    // An empty name means the choice was cancelled; a file chosen earlier is kept.
    if (file.isEmpty())
        return;
    // The path is stored as shown, absolute and with the platform's separators: on Windows
    // C:/docs/a.png becomes C:\docs\a.png.
    Lab_FilePath->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    Lab_FilePath->setVisible(true);
}

void TFrm_UserFeedback::Btn_SubmitClick()
{
    // Nothing is sent: where feedback would go is not settled. The form stays open.
    if (!IsValidDescription(Mem_Description->toPlainText()))
        return;
    // Each submit overwrites the last result, with an empty string when no file is chosen.
    // isVisible also needs the dialog itself to be on screen, so a path set while the form is
    // hidden is not taken.
    FSubmittedAttachment = Lab_FilePath->isVisible() ? Lab_FilePath->text() : QString();
}

// ---- TFrmPageErrorHint -----------------------------------------------------------------------

TFrmPageErrorHint::TFrmPageErrorHint(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmPageErrorHint"));
    QWidget* area = ContentArea();
    Label1 = NewLabel(area, "Label1", true);
    Label2 = NewLink(area, "Label2");
    Label3 = NewLink(area, "Label3");
    QBoxLayout* content = ContentLayout(this);
    content->addWidget(Label1);
    content->addWidget(Label2);
    content->addWidget(Label3);
    content->addStretch(1);
    connect(Label3, &QPushButton::clicked, this, [] { ShellOpen(WireAddress(TWireAddress::Support)); });
    // Only the chat group's line is a link; the e-mail address of other languages is text.
    connect(Label2, &QPushButton::clicked, this, [] {
        // The language is tested at the click and not when connecting, so the one connection stays
        // right after a language change.
        if (IsChineseInterface())
            ShellOpen(WireAddress(TWireAddress::SupportGroup));
    });
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    ResizePanel(this, 500, 200);
}

void TFrmPageErrorHint::InitStringResource()
{
    SetTitle(MessageTexts[msgPrompt]);
    Label1->setText(MessageTexts[msgLoadPageError]);
    Label3->setText(WireAddress(TWireAddress::Support));
    // Both branches set text, cursor and style, so switching the language either way leaves
    // nothing behind from the other look.
    if (IsChineseInterface()) {
        Label2->setText(MessageTexts[msgQQGroup] + QStringLiteral(": ")
                        + GetServiceAddress(TServiceAddress::saSupportChatGroup));
        Label2->setCursor(Qt::PointingHandCursor);
        Label2->setStyleSheet(QStringLiteral(
            "QPushButton{text-align:left;border:none;color:#1E88E5;padding:0;text-decoration:underline;}"));
    } else {
        Label2->setText(WireAddress(TWireAddress::SupportEmail));
        Label2->setCursor(Qt::ArrowCursor);
        Label2->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;padding:0;}"));
    }
}

// ---- TFrm_WireWechat -------------------------------------------------------------------------

TFrm_WireWechat::TFrm_WireWechat(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_WireWechat"));
    QWidget* area = ContentArea();
    Image1 = NewLabel(area, "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // The account's code picture is not ours to ship: a plain frame of our own stands in.
    QPixmap picture(200, 200);
    // A new pixmap has undefined contents until it is filled.
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&picture);
        painter.setPen(QPen(QColor::fromRgba(0xFF8C8C8C), 2));
        // A pen 2 wide reaches 1 pixel to each side of the line. The adjusted rectangle puts the
        // lines at 1 and 198, so the frame covers 0 to 199 and stays within the 200 pixel picture.
        painter.drawRect(picture.rect().adjusted(1, 1, -2, -2));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Wirefold"));
    }
    Image1->setPixmap(picture);
    Text1 = NewLabel(area, "Text1");
    Text1->setAlignment(Qt::AlignCenter);
    Text2 = NewLabel(area, "Text2", true);
    Text2->setAlignment(Qt::AlignCenter);
    QBoxLayout* content = ContentLayout(this);
    // The picture takes the spare height and is centred in it, which keeps the two texts at the
    // bottom.
    content->addWidget(Image1, 1);
    content->addWidget(Text1);
    content->addWidget(Text2);
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    ResizePanel(this, 700, 450);
}

void TFrm_WireWechat::InitStringResource()
{
    SetTitle(MessageTexts[msgWechatID]);
    Text1->setText(MessageTexts[msgWechatID] + QStringLiteral(": Wirefold"));
    Text2->setText(MessageTexts[msgWechatWatchword]);
}
