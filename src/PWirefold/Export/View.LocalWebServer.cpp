/*
 * Builds the floating card of the phone preview and two dialogs, one for choosing an address and
 * one about the phone app. Clicks on the card go to the presenter, and the presenter's news comes
 * back through UpdateWebServerStatus and NotifyRefresh, which switch parts on and off and then
 * call FitHeight. ShowView and FitHeight share the slide animation and RestingPos, so a card that
 * changes height while moving still lands in the right place. In the address dialog the list
 * selection drives the label and the OK button. The app dialog stores its check box at once and
 * hands the project to a callback.
 */
#include "PWirefold/Export/View.LocalWebServer.h"

#include "Libs/KvComs/UKvQRCode.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

QToolButton* ToolImage(QWidget* AParent, const char* AName, const QString& AGlyph)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(AGlyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(22, 22);
    return b;
}

bool IsJapaneseUI()
{
    // Without a language manager the answer is false, so the card takes the width of the other
    // languages.
    return LanguageManager() && LanguageManager()->CurrentLanguageID().LangCode == TWireLangCode::ja_JP;
}

} // namespace

// ---- the card ---------------------------------------------------------------------------

TFrameLocalWebServer::TFrameLocalWebServer(QWidget* AParent) : Mvp::TFrameView(AParent)
{
    setObjectName(QStringLiteral("FrameLocalWebServer"));
    // The width has to be fixed before FitHeight runs at the end of the constructor, because the
    // wrapped texts are measured at width().
    const bool ja = IsJapaneseUI();
    // The width is the card's; its height follows what it shows (FitHeight), so that a
    // longer text wraps onto another line instead of running over the card's border.
    setFixedWidth(ja ? 296 : 280);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Rectangle1 = new QWidget(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setAttribute(Qt::WA_StyledBackground, true);
    // The #Rectangle1 selector limits the border and background to the card itself; a bare rule
    // would also apply to its child widgets.
    Rectangle1->setStyleSheet(QStringLiteral("#Rectangle1 { background: white; border: 1px solid #D9D9D9; border-radius: 4px; }"));
    outer->addWidget(Rectangle1);
    auto* card = new QVBoxLayout(Rectangle1);
    card->setContentsMargins(16, 8, 16, 16);
    card->setSpacing(8);

    auto* toolbar = new QWidget(Rectangle1);
    toolbar->setObjectName(QStringLiteral("Lay_toolbar"));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch();
    Img_Set = ToolImage(toolbar, "Img_Set", QStringLiteral("\u2699"));
    Img_help = ToolImage(toolbar, "Img_help", QStringLiteral("?"));
    Img_Close = ToolImage(toolbar, "Img_Close", QStringLiteral("\u2715"));
    bar->addWidget(Img_Set);
    bar->addWidget(Img_help);
    bar->addWidget(Img_Close);
    card->addWidget(toolbar);

    Lay_QRCode = new QWidget(Rectangle1);
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    auto* qr = new QHBoxLayout(Lay_QRCode);
    qr->setContentsMargins(0, 0, 0, 0);
    FQRCode = new TKvQRCode(Lay_QRCode);
    FQRCode->setObjectName(QStringLiteral("QRCode"));
    FQRCode->setFixedSize(140, 140);
    qr->addWidget(FQRCode, 0, Qt::AlignCenter);
    card->addWidget(Lay_QRCode, 1);

    Lay_Error = new QWidget(Rectangle1);
    Lay_Error->setObjectName(QStringLiteral("Lay_Error"));
    auto* err = new QVBoxLayout(Lay_Error);
    err->setContentsMargins(0, 0, 0, 0);
    Image1 = new QToolButton(Lay_Error);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("!"));
    Image1->setAutoRaise(true);
    Image1->setFixedSize(48, 48);
    Image1->setCursor(Qt::PointingHandCursor);
    Lab_error = new QLabel(Lay_Error);
    Lab_error->setObjectName(QStringLiteral("Lab_error"));
    Lab_error->setWordWrap(true);
    Lab_error->setAlignment(Qt::AlignCenter);
    err->addWidget(Image1, 0, Qt::AlignHCenter);
    err->addWidget(Lab_error);
    card->addWidget(Lay_Error, 1);
    // The QR code and the error share one place in the card, so one of them is hidden at a time.
    // The card begins with the QR side.
    Lay_Error->hide();

    QFont small = font();
    small.setPixelSize(11);
    Lab_Info = new QLabel(Rectangle1);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setFont(small);
    Lab_Info->setAlignment(Qt::AlignCenter);
    Lab_Info->setWordWrap(true);
    // A link that wraps like the text above it.
    Lab_Download = new QLabel(Rectangle1);
    Lab_Download->setObjectName(QStringLiteral("Lab_Download"));
    Lab_Download->setFont(small);
    Lab_Download->setAlignment(Qt::AlignCenter);
    Lab_Download->setWordWrap(true);
    // Rich text turns the anchor made by DownloadLink into a clickable link, whose clicks arrive
    // as linkActivated.
    Lab_Download->setTextFormat(Qt::RichText);
    Lab_Download->setCursor(Qt::PointingHandCursor);
    Btn_OK = new QPushButton(Rectangle1);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setProperty("styleName", QStringLiteral("buttonRedStyle"));
    card->addWidget(Lab_Info);
    card->addWidget(Lab_Download);
    auto* ok = new QHBoxLayout;
    ok->setContentsMargins(32, 0, 32, 0);
    ok->addWidget(Btn_OK);
    card->addLayout(ok);
    // NotifyRefresh brings this button up, and each status handled in UpdateWebServerStatus hides
    // it again.
    Btn_OK->hide();

    Img_help->setToolTip(MessageTexts[msgWebServerPreviewError]);
    Img_Close->setToolTip(MessageTexts[msgClose]);
    Img_Set->setToolTip(MessageTexts[msgSet]);

    // The presenter is looked up at click time in this and the next handlers, so the card can be
    // built before SetPresenter is called; until then clicks do nothing.
    connect(Btn_OK, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoRefresh();
    });
    connect(Image1, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoHelpError();
    });
    connect(Img_help, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoHelpError();
    });
    connect(Img_Close, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoClose();
    });
    connect(Img_Set, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->GoShowIPListView();
    });
    // The link's own target is ignored. The address is looked up on each click, and an empty one
    // opens nothing.
    connect(Lab_Download, &QLabel::linkActivated, this, [] {
        if (!WireAddress(TWireAddress::PhoneAppDownload).isEmpty())
            ShellOpenEx(WireAddress(TWireAddress::PhoneAppDownload), false);
    });
    FitHeight();
}

namespace {

QString DownloadLink(const QString& AText)
{
    // Escaping keeps a translated text from being read as markup: "A & B" goes in as "A &amp; B"
    // and is displayed as written.
    return QStringLiteral("<a href=\"download\" style=\"color:#FE4066; text-decoration:none;\">%1</a>")
        .arg(AText.toHtmlEscaped());
}

} // namespace

void TFrameLocalWebServer::FitHeight()
{
    // Asked of the card's own layout (the frame around it has no margins): it answers for
    // the texts just set, where the frame's would answer from what it kept of the old ones.
    QLayout* content = Rectangle1->layout();
    content->invalidate();
    // Wrapped labels get taller as the card gets narrower, so the height is asked for at the
    // current width where the layout supports that; otherwise its size hint is used.
    const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(width()) : content->totalSizeHint().height();
    const QPoint rest = RestingPos();
    // This must be read before the height changes, because RestingPos depends on height(). In a
    // parent 800 high, a card shrinking from 300 to 260 has its resting y move from 420 to 460, so
    // a later comparison would take a resting card for a displaced one.
    const bool resting = pos() == rest;
    // The layout's minimum wins when it is larger than the measured height, so the content is not
    // squeezed.
    setFixedHeight(std::max(height, content->totalMinimumSize().height()));
    // A card at rest stays at rest, and a sliding one comes to rest: its lower edge keeps
    // its place over the window.
    if (FSlide)
        FSlide->setEndValue(RestingPos());
    else if (resting)
        move(RestingPos());
}

void TFrameLocalWebServer::SetPresenter(Mvp::TMvpPresenter* APresenter)
{
    // A presenter of any other class becomes null here, which leaves the buttons without effect
    // and the options button hidden.
    FPresenter = qobject_cast<TLocalWebServerPresenter*>(APresenter);
}

QPoint TFrameLocalWebServer::RestingPos() const
{
    const QWidget* main = parentWidget();
    if (!main)
        return pos();
    // The position is relative to the parent, 300 pixels from its right edge and 80 from its
    // bottom. A 280 by 300 card in a 1200 by 800 parent rests at (620, 420).
    return QPoint(main->width() - width() - 300, main->height() - height() - 80);
}

void TFrameLocalWebServer::ShowView()
{
    Mvp::TFrameView::ShowView();
    // Puts the card above its sibling widgets, which would otherwise be able to cover it.
    raise();
    // The card slides up from below the window.
    const QPoint rest = RestingPos();
    // The start lies a full card height below the parent's lower edge: a 300 high card in an 800
    // high parent starts at y 1100, out of sight.
    const int fromY = height() + (parentWidget() ? parentWidget()->height() : 0);
    // A slide still running from an earlier call is ended first, so that two animations don't both
    // move the card.
    if (FSlide)
        FSlide->stop();
    FSlide = new QPropertyAnimation(this, "pos", this);
    FSlide->setDuration(200);
    FSlide->setStartValue(QPoint(rest.x(), fromY));
    FSlide->setEndValue(rest);
    // The animation deletes itself when it ends, and FSlide, being a QPointer, then turns null.
    // FitHeight relies on this to tell a sliding card from one that has arrived.
    FSlide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFrameLocalWebServer::NotifyRefresh()
{
    // The refresh button takes the place of the info line and the link, while the QR code or error
    // stays as it was. A later lwLaunchSuccess shows both labels again.
    Lab_Info->hide();
    Lab_Download->hide();
    Btn_OK->setProperty("styleName", QStringLiteral("buttonGreenStyle"));
    Btn_OK->setText(MessageTexts[msgRefresh]);
    Btn_OK->show();
    FitHeight();
}

void TFrameLocalWebServer::UpdateWebServerStatus(TLocalWebServerStatus AStatus, const QString& AError)
{
    // The options button leads to the address choice, so it appears from two addresses on; with
    // one, none or no presenter it is hidden.
    Img_Set->setVisible(FPresenter && FPresenter->GetIPList().size() > 1);
    switch (AStatus) {
    // Sets the texts but leaves the QR code and error areas alone, so an error from an earlier
    // attempt stays visible until a launch succeeds.
    case TLocalWebServerStatus::lwLaunchBefore:
        Lab_Info->setText(MessageTexts[msgWebServerStartPropareData]);
        Lab_Download->setText(DownloadLink(MessageTexts[msgWebServerDownloadApp]));
        Btn_OK->hide();
        break;
    case TLocalWebServerStatus::lwLaunchSuccess:
        Lay_QRCode->show();
        Lay_Error->hide();
        // The URL is fetched anew on each success, so a restart under another address gives a
        // matching code.
        if (FPresenter)
            FQRCode->SetText(FPresenter->GetRunURL());
        Lab_Info->setText(MessageTexts[msgWebServerScanQRCode]);
        Lab_Download->setText(DownloadLink(MessageTexts[msgWebServerDownloadApp]));
        Lab_error->clear();
        Btn_OK->hide();
        Btn_OK->setText(MessageTexts[msgStart]);
        Lab_Info->show();
        Lab_Download->show();
        break;
    case TLocalWebServerStatus::lwLaunchError:
        Lay_Error->show();
        Lay_QRCode->hide();
        // This is the one state that uses AError; the others ignore it.
        Lab_error->setText(AError);
        Btn_OK->hide();
        Lab_Info->hide();
        Lab_Download->hide();
        break;
    }
    // Comes after the switch because both the new texts and the hidden or shown parts change the
    // height needed.
    FitHeight();
}

// ---- the address choice ------------------------------------------------------------------

TFrm_WebPreviewSetting::TFrm_WebPreviewSetting(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_WebPreviewSetting"));
    // The base dialog's content area must already have a box layout, as the cast result is used
    // without a check.
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    box->setSpacing(8);
    Lab_IPInfo = new QLabel(this);
    Lab_IPInfo->setObjectName(QStringLiteral("Lab_IPInfo"));
    Lab_IPInfo->setWordWrap(true);
    Lab_IP = new QLabel(this);
    Lab_IP->setObjectName(QStringLiteral("Lab_IP"));
    Lst_IPList = new QListWidget(this);
    Lst_IPList->setObjectName(QStringLiteral("Lst_IPList"));
    box->addWidget(Lab_IPInfo);
    box->addWidget(Lab_IP);
    box->addWidget(Lst_IPList, 1);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    // 501 by 292 is the room for the content; the dialog's margins are added on top.
    resize(501 + KMarginLeft + KMarginRight, 292 + KMarginTop + KMarginBottom);
    connect(Lst_IPList, &QListWidget::itemSelectionChanged, this, &TFrm_WebPreviewSetting::SelectionChanged);
    // Sets the state for the still empty list: no address in the label and OK disabled.
    SelectionChanged();
}

void TFrm_WebPreviewSetting::InitStringResource()
{
    // Only the title is set here, because the info text depends on the number of addresses and is
    // chosen in showEvent.
    SetTitle(MessageTexts[msgSet]);
}

void TFrm_WebPreviewSetting::SetIPList(const QStringList& AList)
{
    Lst_IPList->clear();
    Lst_IPList->addItems(AList);
    // Called directly as well, since replacing entries when nothing was selected need not raise a
    // selection signal. Fill the list before SetIP, which searches the entries present.
    SelectionChanged();
}

void TFrm_WebPreviewSetting::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Checked on every show, so the text fits the list as last filled. With fewer than two entries
    // there is nothing to choose, and the address label stays empty.
    if (Lst_IPList->count() < 2) {
        Lab_IPInfo->setText(MessageTexts[msgWebServerIPAddress]);
        Lab_IP->clear();
    } else {
        Lab_IPInfo->setText(MessageTexts[msgWebServerSelectIPAddress]);
    }
}

void TFrm_WebPreviewSetting::SelectionChanged()
{
    const QList<QListWidgetItem*> sel = Lst_IPList->selectedItems();
    // A single entry is not repeated in the label even when selected, but OK still depends on the
    // selection alone.
    Lab_IP->setText(sel.isEmpty() || Lst_IPList->count() == 1 ? QString() : sel.first()->text());
    ButtonOK()->setEnabled(!sel.isEmpty());
}

void TFrm_WebPreviewSetting::SetIP(const QString& AValue)
{
    // The old selection goes first, so an unknown address leaves nothing selected and OK disabled
    // instead of keeping the former choice.
    Lst_IPList->clearSelection();
    // The whole text must match; an entry that merely contains the address is not taken. Among
    // duplicates the first wins.
    const QList<QListWidgetItem*> found = Lst_IPList->findItems(AValue, Qt::MatchExactly);
    if (!found.isEmpty()) {
        Lst_IPList->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    SelectionChanged();
}

QString TFrm_WebPreviewSetting::GetIP() const
{
    const QList<QListWidgetItem*> sel = Lst_IPList->selectedItems();
    if (!sel.isEmpty())
        return sel.first()->text();
    // With nothing selected the first entry stands in, and an empty list gives an empty string.
    return Lst_IPList->count() > 0 ? Lst_IPList->item(0)->text() : QString();
}

// ---- the phone-app hint ------------------------------------------------------------------

TForm_DownloadApp::TForm_DownloadApp(QWidget* AOwner, TProjectManager* AProjectManager,
                                     std::function<void(TProjectManager*)> APublish)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager), FPublish(std::move(APublish))
{
    setObjectName(QStringLiteral("Form_DownloadApp"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    Txt_Msg = new QLabel(this);
    Txt_Msg->setObjectName(QStringLiteral("Txt_Msg"));
    Txt_Msg->setWordWrap(true);
    Lbl_Download = new QPushButton(this);
    Lbl_Download->setObjectName(QStringLiteral("Lbl_Download"));
    Lbl_Download->setFlat(true);
    Lbl_Download->setCursor(Qt::PointingHandCursor);
    Lbl_Download->setStyleSheet(QStringLiteral("QPushButton { color: #FE4066; border: none; text-align: left; }"));
    Txt_Publish = new QLabel(this);
    Txt_Publish->setObjectName(QStringLiteral("Txt_Publish"));
    Txt_Publish->setWordWrap(true);
    Btn_Publish = new QPushButton(this);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Chk_NoShow = new QCheckBox(this);
    Chk_NoShow->setObjectName(QStringLiteral("Chk_NoShow"));
    Btn_Helper = new QPushButton(this);
    Btn_Helper->setObjectName(QStringLiteral("Btn_Helper"));
    Btn_OKay = new QPushButton(this);
    Btn_OKay->setObjectName(QStringLiteral("Btn_OK"));
    box->addWidget(Txt_Msg);
    box->addWidget(Lbl_Download, 0, Qt::AlignLeft);
    box->addSpacing(12);
    box->addWidget(Txt_Publish);
    box->addWidget(Btn_Publish, 0, Qt::AlignLeft);
    box->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(Chk_NoShow);
    row->addStretch();
    row->addWidget(Btn_Helper);
    row->addWidget(Btn_OKay);
    box->addLayout(row);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, false);
    // The base's bottom bar is not needed, because the row above holds this dialog's own check
    // box, help and OK buttons.
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(613 + KMarginLeft + KMarginRight, 334 + KMarginTop + KMarginBottom);
    // The box is the opposite of the stored option: showing the form means unchecked. It is set
    // before the connection below, so filling it in does not save the options.
    Chk_NoShow->setChecked(!GetAppOption()->IsShowDownloadAppForm);
    connect(Chk_NoShow, &QCheckBox::toggled, this, [](bool AChecked) {
        // Saved at every toggle, so the choice holds however the dialog is closed.
        GetAppOption()->IsShowDownloadAppForm = !AChecked;
        GetAppOption()->Save();
    });
    connect(Lbl_Download, &QPushButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::PhoneAppDownload), false); });
    connect(Btn_Helper, &QPushButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::DownloadAppHelp), false); });
    connect(Btn_OKay, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(Btn_Publish, &QPushButton::clicked, this, [this] {
        // The result is set before the callback runs. FProjectManager is a QPointer, so if the
        // project manager has been destroyed meanwhile, or no callback was given, nothing is
        // published.
        SetModalResult(KModalResultAbort);
        if (FPublish && FProjectManager)
            FPublish(FProjectManager);
    });
}

void TForm_DownloadApp::InitStringResource()
{
    // All captions of this dialog are set here, so its widgets must exist by then; the constructor
    // creates them before DoCreateInitia. Repeated calls just overwrite the texts.
    SetTitle(MessageTexts[msgPrompt]);
    Txt_Msg->setText(MessageTexts[msgMobilePreviewDownloadAppTips]);
    Lbl_Download->setText(MessageTexts[msgMobilePreviewDownloadApp]);
    Btn_Publish->setText(MessageTexts[msgCloudPublishimmediately]);
    Txt_Publish->setText(MessageTexts[msgMobilePreviewNoDownloadAppTips]);
    Chk_NoShow->setText(MessageTexts[msgDontPromptAgain]);
    Btn_Helper->setText(MessageTexts[msgHelp]);
    Btn_OKay->setText(MessageTexts[msgOK]);
}

#include "moc_View.LocalWebServer.cpp"
