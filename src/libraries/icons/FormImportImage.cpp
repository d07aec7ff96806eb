/*
 * Lets the user choose a picture from a local file, a web address or a photo search, and hands it
 * to the caller through RegisterImportImageDialog. Each source has its own page in a stack, and
 * the results are read from the page shown when the dialog closes. Downloads and searches run
 * asynchronously: a flag per source holds back a second request, and callbacks test a guarded
 * pointer before touching a widget. Search replies become addresses in TWireFlickrImageBean, and
 * the grid downloads a thumbnail for each one it shows. The grid is created on first show, so no
 * search can run earlier.
 */
#include "libraries/icons/FormImportImage.h"
#include "Tavren/Service/UServiceClient.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireImageCache.h"
#include "components/model/UWireIconAssets.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// A function rather than a constant, so the text is looked up in MessageTexts at each call.
const QString kDownloadFailed() { return MessageTexts[msgImportDesignDownloadImageError]; }

// The time a download may go without data before it is given up.
constexpr int kWebReadTimeoutMs = 15000;
// Milliseconds allowed for connecting, 10 seconds, shared by the picture downloads, the header
// request and the photo search.
constexpr int kWebConnectTimeoutMs = 10000;

// Holds the replaceable file chooser in a static that is built on first use and shared by all
// these dialogs. While it is empty, OpenImageFile falls back to QFileDialog.
TFrm_ImportImage::TFileChooser& FileChooser()
{
    static TFrm_ImportImage::TFileChooser chooser;
    return chooser;
}

// Why a transfer failed, in a line for the user under the failure text.
QString FailureReason(const TBaseRequest* ARequest)
{
    // Kinds without a text of their own give an empty string, which WebFailed takes as the sign to
    // show the general failure line alone.
    switch (ARequest->FailureKind()) {
    case TRequestFailure::rfHttpStatus:
        return QString(MessageTexts[msgImportImageHttpStatus]).replace(QLatin1String("%d"), QString::number(ARequest->FailureStatus()));
    case TRequestFailure::rfTooLarge:
        // The shift turns bytes into whole MiB, rounding down: 10485760 >> 20 gives 10.
        return QString(MessageTexts[msgImportImageTooLarge]).replace(QLatin1String("%d"), QString::number(kMaxWebImageBytes >> 20));
    case TRequestFailure::rfTimeout:
    case TRequestFailure::rfTooSlow:
        return MessageTexts[msgImportImageTimeout];
    default:
        return QString();
    }
}

// A memory download tied to AOwner (whose destruction cancels it) that frees itself.
TMemoryDownload* StartMemoryDownload(QObject* AOwner, const QString& AURL, bool ABrowserHeaders,
                                     std::function<void(const QByteArray&)> AOnComplete,
                                     std::function<void(const QString& AReason)> AOnFail,
                                     std::function<void(int)> AOnProgress)
{
    // Limits and callbacks are all set before Start, as the answer may come any time after it. The
    // object releases itself, so a caller that keeps the returned pointer must drop it when the
    // complete or fail callback runs.
    auto* d = new TMemoryDownload(AURL);
    d->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    // The grid's thumbnails ask for this header; the download of a typed address does not.
    if (ABrowserHeaders) {
        d->AddHeader(QStringLiteral("Accept"),
                     QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"));
    }
    d->SetMaxBytes(kMaxWebImageBytes);
    d->SetConnectTimeout(kWebConnectTimeoutMs);
    d->SetReadTimeout(kWebReadTimeoutMs);
    d->SetHandleRedirect(true);
    // d is captured raw because these callbacks are held by d itself and read its data or failure
    // while it is still alive.
    d->OnCompleteProc = [d, AOnComplete] { AOnComplete(d->MemoryStream()); };
    d->OnFailedProc = [d, AOnFail] { AOnFail(FailureReason(d)); };
    d->OnProgressProc = std::move(AOnProgress);
    d->SetAutoRelease(true);
    d->AddFreeNotifySelf(AOwner);
    d->Start();
    return d;
}

// Gives a null image for empty data and for data whose size cannot be read; otherwise the
// decoder's result. Checking the size first spares a full decode of bytes that are no picture.
// Callers test isNull and need no other error sign.
QImage DecodePicture(const QByteArray& ABytes)
{
    if (ABytes.isEmpty() || !PeekWireImageSize(ABytes).isValid())
        return QImage();
    return DecodeWireImage(ABytes);
}

// A placeholder label over an edit, shown while the edit is empty.
QLabel* PlaceholderOver(QLineEdit* AEdit, const QString& AName)
{
    // A child of the edit, so it moves, hides and is destroyed with it. Its visibility is set in
    // UpdatePlaceholders.
    auto* label = new QLabel(AEdit);
    label->setObjectName(AName);
    // Lets clicks on the label pass to the edit beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: #A0A0A0;"));
    label->move(6, 3);
    return label;
}
} // namespace

// ---- search reply ----

TWireFlickrImageBean::TWireFlickrImageBean(const QString& AData)
{
    static const QString prefix = QStringLiteral("jsonFlickrApi(");
    const QString text = AData.trimmed();
    // Text without the wrapper counts as a reply with no pictures: the list is set, but empty. The
    // returns further down leave ImageURLs unassigned, for a reply that is wrapped but malformed.
    // Search shows the same hint for both.
    if (!text.startsWith(prefix, Qt::CaseInsensitive)) {
        ImageURLs = QStringList();
        return;
    }
    if (!text.endsWith(QLatin1Char(')')))
        return;
    // Cuts the wrapper off both ends. The text jsonFlickrApi({}) has 17 characters; without the 14
    // of the prefix and the closing bracket, the 2 characters {} remain.
    const QString json = text.mid(prefix.size(), text.size() - prefix.size() - 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue photos = doc.object().value(QStringLiteral("photos"));
    // A missing photos value becomes an empty object here, so the lookup does not fail; the test
    // below then rejects the reply.
    const QJsonValue photo = photos.toObject().value(QStringLiteral("photo"));
    if (!photos.isObject() || !photo.isArray())
        return;
    // Collected aside and assigned at the end, so one malformed entry discards the whole reply
    // instead of leaving a partial list.
    QStringList urls;
    for (const QJsonValue& v : photo.toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue farm = o.value(QStringLiteral("farm"));
        const QJsonValue server = o.value(QStringLiteral("server"));
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue secret = o.value(QStringLiteral("secret"));
        if (!v.isObject() || !farm.isDouble() || !server.isString() || !id.isString() || !secret.isString())
            return;
        urls << PhotoStaticURL(farm.toInt(), server.toString(), id.toString(), secret.toString());
    }
    ImageURLs = urls;
}

QString PhotoStaticURL(int AFarm, const QString& AServer, const QString& AId, const QString& ASecret)
{
    const QString host = GetServiceAddress(TServiceAddress::saPhotoStaticHost);
    // Parsing the host as a URL strips a port, so localhost followed by a port is still recognised
    // below.
    const QString hostName = QUrl(QStringLiteral("http://") + host).host();
    // A numeric address or localhost cannot carry a farm subdomain, so the prefix is left out for
    // them. For farm 5, server 12, id 34 and secret ab the path is /12/34_ab.jpg, and a named host
    // gets farm5. in front.
    const bool isAddress = !QHostAddress(hostName).isNull() || hostName == QLatin1String("localhost");
    // Parts are encoded one by one, so the slashes and the underscore that join them stay as
    // written.
    const auto part = [](const QString& AText) { return THttpService::URLEncode(AText); };
    return QStringLiteral("http://") + (isAddress ? QString() : QStringLiteral("farm") + QString::number(AFarm) + u'.')
        + host + u'/' + part(AServer) + u'/' + part(AId) + u'_' + part(ASecret) + QStringLiteral(".jpg");
}

// Its replies are the search service's own, no envelope.
TServiceRequest PhotoSearchRequest(const QString& AText, int APageIndex, int APerPage)
{
    // The dialog counts pages from 0 and the query from 1, so index 0 asks for page 1. The reply
    // is requested as text, because its JSON sits inside the function-call wrapper that
    // TWireFlickrImageBean removes.
    return TServiceRequest(TServiceAddress::saPhotoSearchHost, QStringLiteral("/services/rest"))
        .Queries({ { QStringLiteral("method"), QStringLiteral("flickr.photos.search") },
                   { QStringLiteral("api_key"), GetServiceAddress(TServiceAddress::saPhotoSearchKey) },
                   { QStringLiteral("format"), QStringLiteral("json") },
                   { QStringLiteral("sort"), QStringLiteral("relevance") },
                   { QStringLiteral("page"), QString::number(APageIndex + 1) },
                   { QStringLiteral("per_page"), QString::number(APerPage) },
                   { QStringLiteral("text"), AText } })
        .Auth(TServiceAuth::None)
        .Busy(false)
        .TextReply()
        .Timeouts(kWebConnectTimeoutMs, kWebReadTimeoutMs);
}

// ---- picture view ----

TImportImageView::TImportImageView(QWidget* AParent) : QWidget(AParent) {}

void TImportImageView::SetBitmap(const QImage& AImage)
{
    FBitmap = AImage;
    update();
}

// Keeps 10 pixels free on each side and never enlarges. In a 220 x 120 widget the free area is 200
// x 100: a 50 x 40 picture is drawn at its own size at (85, 40), while a 400 x 100 one is scaled
// to 200 x 50 at (10, 35). A picture exactly as wide or high as the area takes the scaling path.
// Without a picture the rectangle is null.
QRectF TImportImageView::ImageRect() const
{
    if (FBitmap.isNull())
        return QRectF();
    const double W = width() - 20, H = height() - 20;
    if (W > FBitmap.width() && H > FBitmap.height())
        return QRectF(QPointF((width() - FBitmap.width()) / 2.0, (height() - FBitmap.height()) / 2.0), QSizeF(FBitmap.size()));
    const QRectF area = QRectF(rect()).adjusted(10, 10, -10, -10);
    const QSizeF s = QSizeF(FBitmap.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

void TImportImageView::paintEvent(QPaintEvent*)
{
    if (FBitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ImageRect(), FBitmap);
}

void TImportImageView::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        emit Clicked();
}

// ---- thumbnails ----

TWireImageGridItem::TWireImageGridItem(QWidget* AParent) : QWidget(AParent) {}

// Stops a download that would go on for a thumbnail no longer there. The pointer is set only while
// one runs, since both end callbacks clear it.
TWireImageGridItem::~TWireImageGridItem()
{
    if (FImageDownloader)
        FImageDownloader->Cancel();
}

void TWireImageGridItem::SetSelected(bool AValue)
{
    FIsSelected = AValue;
    update();
}

// Stores the address at once, so the grid can return it before the picture has arrived, then
// starts the download. An empty address starts nothing and leaves the status alone, which is how
// grid cells without a result stay blank.
void TWireImageGridItem::SetURL(const QString& AValue)
{
    FURL = AValue;
    if (AValue.isEmpty())
        return;
    // Clear may delete the thumbnail while its download runs, so the callbacks hold a guarded
    // pointer and do nothing once it is null.
    const QPointer<TWireImageGridItem> self(this);
    FDownloadStatus = TLoadingStatus::LsLoading;
    FImageDownloader = StartMemoryDownload(
        this, AValue, true,
        [self](const QByteArray& AData) {
            if (!self)
                return;
            // Cleared first: the request releases itself after its answer, and the destructor
            // would otherwise cancel an object that is gone.
            self->FImageDownloader = nullptr;
            self->FContentBmp = DecodePicture(AData);
            // A completed transfer is not yet a picture; bytes that do not decode end in the
            // failed state with the same text as a broken download.
            if (self->FContentBmp.isNull()) {
                self->FHintText = kDownloadFailed();
                self->FDownloadStatus = TLoadingStatus::LsFailed;
            } else {
                self->FDownloadStatus = TLoadingStatus::LsSuccess;
            }
            self->update();
        },
        [self](const QString&) {
            if (!self)
                return;
            self->FImageDownloader = nullptr;
            self->FDownloadStatus = TLoadingStatus::LsFailed;
            self->FHintText = kDownloadFailed();
            self->update();
        },
        [self](int APercent) {
            if (!self)
                return;
            self->FDownloadStatus = TLoadingStatus::LsLoading;
            self->FHintText = MessageTexts[msgDownload] + QString::number(APercent) + u'%';
            self->update();
        });
}

// Fills the inner area along the picture's longer side, keeps the ratio and centres the other
// side. With a 100 x 100 area at (7, 7), a 400 x 200 picture has ratio 2 and height 50, so it
// lands at (7, 32) with size 100 x 50. A 200 x 400 picture gets width 50 and left 32. Square
// pictures take the second branch. The empty test also prevents a division by zero height.
QRectF TWireImageGridItem::FitRect(const QSizeF& APicture, const QRectF& AInner)
{
    if (APicture.isEmpty())
        return QRectF();
    const double ratio = APicture.width() / APicture.height();
    QRectF r;
    if (APicture.width() > APicture.height()) {
        const double h = std::round(AInner.width() / ratio);
        r = QRectF(AInner.left(), AInner.top() + (AInner.height() - h) / 2, AInner.width(), h);
    } else {
        const double w = std::round(AInner.height() * ratio);
        r = QRectF(AInner.left() + (AInner.width() - w) / 2, AInner.top(), w, AInner.height());
    }
    // Rounds the edges instead of the sizes, so all four sides fall on whole pixels.
    return QRectF(QPointF(std::round(r.left()), std::round(r.top())), QPointF(std::round(r.right()), std::round(r.bottom())));
}

void TWireImageGridItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFEFEFEF));
    p.drawRoundedRect(all.adjusted(2, 2, -2, -2), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(FIsSelected ? 0xFFFE4066 : 0xFFA0A0A0), 2));
    p.drawRoundedRect(all.adjusted(1, 1, -1, -1), 5, 5);
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::black);
    // Both states show nothing but FHintText, which the download callbacks fill. An item in
    // neither these nor the success state shows the empty frame.
    if (FDownloadStatus == TLoadingStatus::LsLoading || FDownloadStatus == TLoadingStatus::LsFailed) {
        p.drawText(all, Qt::AlignCenter, FHintText);
    } else if (FDownloadStatus == TLoadingStatus::LsSuccess) {
        if (FContentBmp.isNull()) {
            p.drawText(all, Qt::AlignCenter, kDownloadFailed());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(FitRect(FContentBmp.size(), all.adjusted(7, 7, -7, -7)), FContentBmp);
        }
    }
}

void TWireImageGridItem::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        emit Clicked(this);
}

void TWireImageGridItem::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        emit DoubleClicked(this);
}

TWireImageGird::TWireImageGird(QWidget* AOwner, int ALineSpacing, int APadding)
    : QWidget(AOwner), FPadding(APadding), FLineSpacing(ALineSpacing)
{
    setObjectName(QStringLiteral("ImageGrid"));
}

// Lays out six cells, three across and two down, whatever the number of addresses; surplus
// addresses are ignored and surplus cells stay blank. An empty list adds no cells. Cells are
// appended, so Clear has to run before the next list, or the addresses would go to the old cells.
void TWireImageGird::AddURL(const QStringList& AURLList)
{
    if (AURLList.isEmpty())
        return;
    // Three columns have two gaps between them and two rows have one. At 640 x 450 with padding
    // and spacing 10, a cell is 200 x 210, and cell 4 (column 1, row 1) starts at (220, 230). The
    // sizes are taken once, so the grid must have its final size by now.
    const double w = (width() - 2.0 * FPadding - 2.0 * FLineSpacing) / 3;
    const double h = (height() - 2.0 * FPadding - FLineSpacing) / 2;
    for (int i = 0; i < 6; ++i) {
        auto* item = new TWireImageGridItem(this);
        item->setObjectName(QStringLiteral("GridItem%1").arg(i));
        const double left = FPadding + (i % 3) * (w + FLineSpacing);
        const double top = FPadding + (i / 3) * (h + FLineSpacing);
        item->setGeometry(QRectF(left, top, w, h).toRect());
        connect(item, &TWireImageGridItem::Clicked, this, &TWireImageGird::OnItemSelected);
        // Selects before it emits, because the dialog closes on this signal and then reads the
        // selected thumbnail.
        connect(item, &TWireImageGridItem::DoubleClicked, this, [this](TWireImageGridItem* AItem) {
            OnItemSelected(AItem);
            emit ItemDoubleClicked();
        });
        item->show();
        FGridItemList << item;
    }
    // One cell is selected from the start, so confirming without a click takes the first result.
    FGridItemList.first()->SetSelected(true);
    for (int i = 0; i < std::min<qsizetype>(6, AURLList.size()); ++i)
        FGridItemList[i]->SetURL(AURLList[i]);
}

// Deletes the cells at once, which also cancels their running downloads. Painting is held off
// meanwhile, so a half-emptied grid is not drawn.
void TWireImageGird::Clear()
{
    setUpdatesEnabled(false);
    qDeleteAll(FGridItemList);
    FGridItemList.clear();
    setUpdatesEnabled(true);
}

// The image is null while the selected thumbnail is still loading or has failed, and also when the
// grid is empty.
QImage TWireImageGird::GetSelectedBitmap() const
{
    for (TWireImageGridItem* i : FGridItemList)
        if (i->Selected())
            return i->ContentBmp();
    return QImage();
}

// Unlike the picture, the address is available as soon as the cell has been given one, even if its
// download fails.
QString TWireImageGird::GetSelectedURL() const
{
    for (TWireImageGridItem* i : FGridItemList)
        if (i->Selected())
            return i->URL();
    return QString();
}

// Sets every cell, not just the sender, which is what keeps the selection to a single one.
void TWireImageGird::OnItemSelected(TWireImageGridItem* ASender)
{
    for (TWireImageGridItem* i : FGridItemList)
        i->SetSelected(i == ASender);
    update();
}

// ---- the dialog ----

void TFrm_ImportImage::SetFileChooser(TFileChooser AChooser)
{
    FileChooser() = std::move(AChooser);
}

// Builds the list of sources, the three stacked pages and the options row, then wires the signals.
// Captions are set in InitStringResource and the stored choices in showEvent. List rows and stack
// pages must keep the same order: local file, web address, photo search.
TFrm_ImportImage::TFrm_ImportImage(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_ImportImage"));
    QWidget* content = ContentArea();
    auto* outer = new QVBoxLayout();
    outer->setContentsMargins(10, 10, 10, 0);
    auto* row = new QHBoxLayout();
    outer->addLayout(row, 1);
    // A widget can have only one layout, so an existing one takes these rows as a nested layout.
    // The cast requires it to be a box layout.
    if (content->layout())
        static_cast<QBoxLayout*>(content->layout())->addLayout(outer, 1);
    else
        content->setLayout(outer);

    FListBox1 = new QListWidget(content);
    FListBox1->setObjectName(QStringLiteral("ListBox1"));
    FListBox1->setFixedWidth(110);
    for (const char* name : {"LstItem_LocalImage", "LstItem_WebImage", "LstItem_Filckr"}) {
        auto* item = new QListWidgetItem(FListBox1);
        // The item is already in the list here, so count - 1 is its own row: 0, 1 and 2.
        // ShowSource uses this number as the stack index.
        item->setData(Qt::UserRole, FListBox1->count() - 1);
        item->setData(Qt::UserRole + 1, QString::fromLatin1(name));
    }
    row->addWidget(FListBox1);
    auto* pages = new QWidget(content);
    auto* stack = new QStackedLayout(pages);
    row->addWidget(pages, 1);

    // Local file.
    FLayLocal = new QWidget(pages);
    FLayLocal->setObjectName(QStringLiteral("Lay_Local"));
    auto* ll = new QVBoxLayout(FLayLocal);
    auto* lrow = new QHBoxLayout();
    FEdtLocal = new QLineEdit(FLayLocal);
    FEdtLocal->setObjectName(QStringLiteral("Edt_Local"));
    // The path is only displayed. Typing one would load no picture, yet GetImageURL would return
    // the typed text.
    FEdtLocal->setEnabled(false);
    FBtnLocalFolder = new QToolButton(FLayLocal);
    FBtnLocalFolder->setObjectName(QStringLiteral("Btn_Local_Folder"));
    FBtnLocalFolder->setText(QStringLiteral("\u2026"));
    lrow->addWidget(FEdtLocal, 1);
    lrow->addWidget(FBtnLocalFolder);
    ll->addLayout(lrow);
    auto* localRect = new QWidget(FLayLocal);
    localRect->setObjectName(QStringLiteral("Rectangle_Local_Image"));
    auto* lr = new QGridLayout(localRect);
    FImgLocal = new TImportImageView(localRect);
    FImgLocal->setObjectName(QStringLiteral("Img_Local"));
    FBtnOpenFile = new QToolButton(localRect);
    FBtnOpenFile->setObjectName(QStringLiteral("Btn_OpenFile"));
    FBtnOpenFile->setText(QStringLiteral("+"));
    FBtnOpenFile->setFixedSize(96, 96);
    // Drawn over the empty picture's middle on purpose.
    FBtnOpenFile->setProperty("layoutOverlay", true);
    FBtnOpenFile->setFocusPolicy(Qt::StrongFocus);
    QFont big = FBtnOpenFile->font();
    big.setPixelSize(48);
    FBtnOpenFile->setFont(big);
    // Picture and button share one grid cell, so the button lies over the view until a file is
    // loaded and OpenImageFile hides it.
    lr->addWidget(FImgLocal, 0, 0);
    lr->addWidget(FBtnOpenFile, 0, 0, Qt::AlignCenter);
    ll->addWidget(localRect, 1);
    stack->addWidget(FLayLocal);

    // Web address.
    FLayWeb = new QWidget(pages);
    FLayWeb->setObjectName(QStringLiteral("Lay_Web"));
    auto* wl = new QVBoxLayout(FLayWeb);
    auto* wrow = new QHBoxLayout();
    FEdtWeb = new QLineEdit(FLayWeb);
    FEdtWeb->setObjectName(QStringLiteral("Edt_Web"));
    FLabWebEnterURL = PlaceholderOver(FEdtWeb, QStringLiteral("Lab_Web_EnterURL"));
    FBtnWebDownload = new QToolButton(FLayWeb);
    FBtnWebDownload->setObjectName(QStringLiteral("Btn_Web_Download"));
    FBtnWebDownload->setText(QStringLiteral("\u2193"));
    wrow->addWidget(FEdtWeb, 1);
    wrow->addWidget(FBtnWebDownload);
    wl->addLayout(wrow);
    auto* webRect = new QWidget(FLayWeb);
    webRect->setObjectName(QStringLiteral("Rectangle_Web_image"));
    auto* wr = new QGridLayout(webRect);
    FImgWeb = new TImportImageView(webRect);
    FImgWeb->setObjectName(QStringLiteral("Img_Web"));
    FLabWebInfo = new QLabel(webRect);
    FLabWebInfo->setObjectName(QStringLiteral("Lab_Web_info"));
    FLabWebInfo->setAlignment(Qt::AlignCenter);
    FLabWebInfo->setWordWrap(true);
    FLabWebInfo->hide();
    // The view and the message share a cell as well; the download code shows one and hides the
    // other.
    wr->addWidget(FImgWeb, 0, 0);
    wr->addWidget(FLabWebInfo, 0, 0, Qt::AlignCenter);
    wl->addWidget(webRect, 1);
    stack->addWidget(FLayWeb);

    // Photo search.
    FLayFlickr = new QWidget(pages);
    FLayFlickr->setObjectName(QStringLiteral("Lay_Flickr"));
    auto* fl = new QVBoxLayout(FLayFlickr);
    auto* frow = new QHBoxLayout();
    FEdtFlickr = new QLineEdit(FLayFlickr);
    FEdtFlickr->setObjectName(QStringLiteral("Edt_Flickr"));
    FLabFlickrSearch = PlaceholderOver(FEdtFlickr, QStringLiteral("Lab_Flickr_Search"));
    FBtnFlickrSearch = new QToolButton(FLayFlickr);
    FBtnFlickrSearch->setObjectName(QStringLiteral("KVSpeedButton_Flikr_Search"));
    FBtnFlickrSearch->setText(QStringLiteral("\U0001F50D"));
    frow->addWidget(FEdtFlickr, 1);
    frow->addWidget(FBtnFlickrSearch);
    fl->addLayout(frow);
    FRectFlikrImages = new QWidget(FLayFlickr);
    FRectFlikrImages->setObjectName(QStringLiteral("Rectangle_Flikr_Images"));
    auto* gridLayout = new QGridLayout(FRectFlikrImages);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    FAniFlickrLoading = new QLabel(QStringLiteral("\u231B"), FRectFlikrImages);
    FAniFlickrLoading->setObjectName(QStringLiteral("Ani_Flickr_Loading"));
    FAniFlickrLoading->hide();
    FLabFlickrInfo = new QLabel(FRectFlikrImages);
    FLabFlickrInfo->setObjectName(QStringLiteral("Lab_Flickr_Info"));
    FLabFlickrInfo->hide();
    gridLayout->addWidget(FLabFlickrInfo, 0, 0, Qt::AlignCenter);
    gridLayout->addWidget(FAniFlickrLoading, 0, 0, Qt::AlignCenter);
    fl->addWidget(FRectFlikrImages, 1);
    auto* prow = new QHBoxLayout();
    FBtnPrePage = new QToolButton(FLayFlickr);
    FBtnPrePage->setObjectName(QStringLiteral("Btn_Flickr_PrePage"));
    FBtnPrePage->setText(QStringLiteral("<"));
    FBtnNextPage = new QToolButton(FLayFlickr);
    FBtnNextPage->setObjectName(QStringLiteral("Btn_Flickr_NextPage"));
    FBtnNextPage->setText(QStringLiteral(">"));
    // There is nothing to page through before a search has answered.
    FBtnPrePage->setEnabled(false);
    FBtnNextPage->setEnabled(false);
    prow->addStretch(1);
    prow->addWidget(FBtnPrePage);
    prow->addWidget(FBtnNextPage);
    fl->addLayout(prow);
    stack->addWidget(FLayFlickr);

    auto* crow = new QHBoxLayout();
    FChkIsOriginSize = new QCheckBox(content);
    FChkIsOriginSize->setObjectName(QStringLiteral("Chk_IsOriginSize"));
    FChkIsOriginSize->setChecked(true);
    FChkIsCompress = new QCheckBox(content);
    FChkIsCompress->setObjectName(QStringLiteral("Chk_IsCompress"));
    FChkIsCompress->setVisible(false);
    crow->addWidget(FChkIsOriginSize);
    crow->addWidget(FChkIsCompress);
    crow->addStretch(1);
    outer->addLayout(crow);

    connect(FListBox1, &QListWidget::currentRowChanged, this, [this](int ARow) {
        // The row is -1 when no item is current, and then there is no page to show or choice to
        // store.
        if (ARow < 0)
            return;
        // Remembered in the options, so the next dialog opens on the same source.
        GetAppOption()->Worker->ImportImageMethod = ARow;
        ShowSource(FListBox1->item(ARow)->data(Qt::UserRole).toInt());
    });
    connect(FBtnLocalFolder, &QToolButton::clicked, this, [this] { OpenImageFile(); });
    connect(FBtnOpenFile, &QToolButton::clicked, this, [this] { OpenImageFile(); });
    connect(FImgLocal, &TImportImageView::Clicked, this, [this] { OpenImageFile(); });
    // The button checks the content type before downloading; Return in the edit passes false and
    // downloads straight away.
    connect(FBtnWebDownload, &QToolButton::clicked, this, [this] { StartWebDownload(true); });
    connect(FBtnFlickrSearch, &QToolButton::clicked, this, [this] { StartSearch(); });
    connect(FBtnNextPage, &QToolButton::clicked, this, [this] {
        ++FFlickPageIndex;
        // Both buttons go off while the page loads. An answer with pictures, or a failed request,
        // turns them on again according to the page index.
        FBtnPrePage->setEnabled(false);
        FBtnNextPage->setEnabled(false);
        Search();
    });
    connect(FBtnPrePage, &QToolButton::clicked, this, [this] {
        // The index never drops below 0, the first page.
        FFlickPageIndex = std::max(0, FFlickPageIndex - 1);
        FBtnPrePage->setEnabled(false);
        FBtnNextPage->setEnabled(false);
        Search();
    });
    for (QLineEdit* e : {FEdtWeb, FEdtFlickr}) {
        connect(e, &QLineEdit::textChanged, this, [this] { UpdatePlaceholders(); });
        // The filter catches Return and the loss of focus in the two edits.
        e->installEventFilter(this);
    }
    connect(FChkIsCompress, &QCheckBox::toggled, this, [this] { CompressChanged(); });

    // Takes three fifths of the screen's width and 64 percent of its height, with 600 as the lower
    // bound for the height before the pixel ratio divides it. On a 1920 x 1000 area at ratio 1
    // that makes 1152 x 640; on an area 800 high, 512 is raised to 600. A ratio below 1 counts as
    // 1.
    if (QScreen* screen = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        resize(int(std::round(s.width() * 3.0 / 5)),
               int(std::round(std::max(600.0, s.height() * 3.2 / 5) / std::max(1.0, screen->devicePixelRatio()))));
    }
    DoCreateInitia(BtOk | BtCancel, StReturn | StEscape, false);
    SetFormResizable(true);
    UpdatePlaceholders();
}

TFrm_ImportImage::~TFrm_ImportImage() = default;

void TFrm_ImportImage::InitStringResource()
{
    SetTitle(MessageTexts[msgImportImage]);
    // Indexed by list row, so there must be a text for each source, in the order the constructor
    // adds them.
    const QString texts[] = {MessageTexts[msgLocal], MessageTexts[msgWeb], QStringLiteral("Flickr")};
    for (int i = 0; i < FListBox1->count(); ++i)
        FListBox1->item(i)->setText(texts[i]);
    FBtnLocalFolder->setToolTip(MessageTexts[msgBrowse]);
    FLabWebEnterURL->setText(MessageTexts[msgImportDesignEnterImageURL]);
    // The placeholder labels are in no layout, so they have to be resized by hand whenever their
    // text changes.
    FLabWebEnterURL->adjustSize();
    FBtnWebDownload->setToolTip(MessageTexts[msgImportDesignDownloadPicture]);
    FLabFlickrSearch->setText(MessageTexts[msgSearch]);
    FLabFlickrSearch->adjustSize();
    FLabFlickrInfo->setText(kDownloadFailed());
    FChkIsCompress->setText(MessageTexts[msgImportDesignCompressImage]);
    // Sets the caption of FChkIsOriginSize, which depends on the compress state as well as the
    // language.
    SetIsCompress(FIsCompress);
}

// Changes the flag and the caption of the other check box, but leaves FChkIsCompress itself alone,
// so it fires no toggled signal.
void TFrm_ImportImage::SetIsCompress(bool AValue)
{
    FIsCompress = AValue;
    FChkIsOriginSize->setText(MessageTexts[AValue ? msgImportDesignActualRatio : msgImportDesignOriginSize]);
}

// The compress box is shown only for such a project. GetImageBitmap tests that visibility, so this
// also decides whether the picture can be scaled.
void TFrm_ImportImage::SetIsMoilbeProject(bool AValue)
{
    FIsMoilbeProject = AValue;
    FChkIsCompress->setVisible(AValue);
}

void TFrm_ImportImage::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Set-up runs on the first show only; later shows keep the user's page, picture and results.
    if (FShown)
        return;
    FShown = true;
    FFlickrImageGrid = new TWireImageGird(FRectFlikrImages, 10, 10);
    static_cast<QGridLayout*>(FRectFlikrImages->layout())->addWidget(FFlickrImageGrid, 0, 0);
    // The grid was added after the two labels and would cover them, so they are brought to the
    // front.
    FLabFlickrInfo->raise();
    FAniFlickrLoading->raise();
    connect(FFlickrImageGrid, &TWireImageGird::ItemDoubleClicked, this, [this] { SetModalResult(mrOk); });
    TWorkerData* worker = GetAppOption()->Worker;
    // The stored number is clamped to the three rows, so 7 becomes 2 and -1 becomes 0.
    FListBox1->setCurrentRow(std::clamp(worker->ImportImageMethod, 0, 2));
    // Called directly as well, since setCurrentRow sends no signal when the row is already
    // current, and the page and focus would then not be set.
    ShowSource(FListBox1->currentRow());
    FChkIsOriginSize->setChecked(worker->IsImportImageComIsOriginSize);
    // Without the block, restoring an unchecked state could run CompressChanged and put its
    // question to the user while the dialog is opening.
    const QSignalBlocker block(FChkIsCompress);
    FChkIsCompress->setChecked(worker->IsImportImageComIsCompress);
}

void TFrm_ImportImage::ShowSource(int ATag)
{
    // The stack has no field of its own; it is reached as the layout of the widget that holds the
    // pages.
    auto* stack = static_cast<QStackedLayout*>(FLayLocal->parentWidget()->layout());
    stack->setCurrentIndex(ATag);
    if (ATag == 1)
        FEdtWeb->setFocus();
    else if (ATag == 2)
        FEdtFlickr->setFocus();
}

bool TFrm_ImportImage::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == FEdtWeb || AWatched == FEdtFlickr) && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (AWatched == FEdtWeb)
                StartWebDownload(false);
            else
                StartSearch();
            // The key is consumed here, so Return starts the download or search and is not passed
            // on through the edit.
            return true;
        }
    }
    if ((AWatched == FEdtWeb || AWatched == FEdtFlickr) && AEvent->type() == QEvent::FocusOut)
        UpdatePlaceholders();
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

// Hides each label as soon as its edit holds text. Called on every text change, on loss of focus
// and once from the constructor.
void TFrm_ImportImage::UpdatePlaceholders()
{
    FLabWebEnterURL->setVisible(FEdtWeb->text().isEmpty());
    FLabFlickrSearch->setVisible(FEdtFlickr->text().isEmpty());
}

// Stores the new state and updates the caption. For a mobile project, switching compression off is
// then questioned. Answering No checks the box again, which runs this method a second time with
// true: the state is stored as on, and no question follows.
void TFrm_ImportImage::CompressChanged()
{
    const bool checked = FChkIsCompress->isChecked();
    GetAppOption()->Worker->IsImportImageComIsCompress = checked;
    FIsCompress = checked;
    SetIsCompress(checked);
    if (FIsMoilbeProject && !checked) {
        TAlert::YesNo(MessageTexts[msgImportDesignQueryCompressImage], MessageTexts[msgWaring]);
        if (AlertModalResult == mrNo)
            FChkIsCompress->setChecked(true);
    }
}

// Loads a picture the user picks. Both buttons are disabled while the chooser and alerts are open,
// so each way out has to call restore. A refused file leaves the earlier picture and path in
// place, because both are set only after a successful decode.
void TFrm_ImportImage::OpenImageFile()
{
    TLogger::GetInstance()->Info(QStringLiteral("TFrm_ImportImage.OpenImageFile"));
    FBtnOpenFile->setEnabled(false);
    FBtnLocalFolder->setEnabled(false);
    const QPointer<TFrm_ImportImage> self(this);
    // Tests the guarded pointer itself, so it may be called after a modal window during which the
    // dialog was destroyed.
    const auto restore = [self] {
        if (self) {
            self->FBtnOpenFile->setEnabled(true);
            self->FBtnLocalFolder->setEnabled(true);
        }
    };
    const QString file = FileChooser() ? FileChooser()(this)
                                       : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                      QStringLiteral("Image Files (*.jpg *.png *.jpeg)"));
    // The chooser runs its own event loop, in which the dialog may have been destroyed.
    if (!self)
        return;
    if (file.isEmpty())
        return restore();
    const QString ext = QFileInfo(file).suffix().toLower();
    const qint64 size = QFileInfo(file).size();
    // JPEG files may have 1 MiB and PNG files 2, where 0 means no rule here. A JPEG of exactly
    // 1048576 bytes passes and one byte more is refused. The extension decides, not the content.
    const int limitMb = (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) ? 1 : ext == QLatin1String("png") ? 2 : 0;
    if (limitMb > 0 && size > qint64(limitMb) * 1048576) {
        TAlert::Ok(QString(MessageTexts[msgImageFileSizeTooLarge]).replace(QLatin1String("%d"), QString::number(limitMb)));
        return restore();
    }
    // The size is tested before the file is opened, so an oversized one is never read into memory.
    // Too large, unreadable and undecodable files all end as a null picture.
    QFile f(file);
    // Other kinds have no size rule of their own; the decoder's bound still holds.
    const QImage picture = f.size() <= kMaxImageFileBytes && f.open(QIODevice::ReadOnly) ? DecodePicture(f.readAll()) : QImage();
    if (picture.isNull()) {
        TAlert::Ok(kDownloadFailed());
        if (self)
            self->FBtnOpenFile->show();
        return restore();
    }
    FImgLocal->SetBitmap(picture);
    FEdtLocal->setText(file);
    FBtnOpenFile->hide();
    restore();
}

// Starts loading the typed address, optionally after a header request that checks the type. An
// empty address or a load in progress is ignored. FIsWebLoading stays set across both requests and
// is cleared by WebFailed or by the finished download, so each end has to pass through one of
// them.
void TFrm_ImportImage::StartWebDownload(bool ACheckTypeFirst)
{
    const QString url = FEdtWeb->text().trimmed();
    if (url.isEmpty() || FIsWebLoading)
        return;
    FIsWebLoading = true;
    FLabWebInfo->clear();
    FLabWebInfo->show();
    // The earlier picture is hidden, making room for the progress text in the same cell.
    FImgWeb->hide();
    if (!ACheckTypeFirst) {
        DownloadWebImage();
        return;
    }
    auto* head = new THttpRequest(url);
    head->SetMethod(HmHeader);
    head->SetConnectTimeout(kWebConnectTimeoutMs);
    head->SetReadTimeout(kWebReadTimeoutMs);
    head->SetHandleRedirect(true);
    const QPointer<TFrm_ImportImage> self(this);
    head->OnLoadSuccess = [self, head](const QString&) {
        if (!self)
            return;
        QString type;
        // If the header occurs more than once, the last value is the one that counts.
        const TParamHeaders& headers = head->ResponseHeader();
        for (int i = 0; i < headers.Count(); ++i)
            if (headers.GetPairs(i).Header.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                type = headers.GetPairs(i).Value;
        // Only JPEG and PNG types are let through, so image/gif is refused here with the
        // not-a-picture text. The path without this check leaves the verdict to the decoder.
        static const QStringList accepted = {QStringLiteral("image/jpeg"), QStringLiteral("application/x-jpg"),
                                             QStringLiteral("application/x-jpe"), QStringLiteral("image/png"),
                                             QStringLiteral("application/x-png")};
        if (accepted.contains(type))
            self->DownloadWebImage();
        else
            self->WebFailed(MessageTexts[msgImportImageNotPicture]);
    };
    head->OnLoadFailed = [self, head](THttpError) {
        if (self)
            self->WebFailed(FailureReason(head));
    };
    // As with the memory downloads, the request frees itself and is tied to the dialog.
    head->SetAutoRelease(true);
    head->AddFreeNotifySelf(this);
    head->Start();
}

void TFrm_ImportImage::DownloadWebImage()
{
    const QPointer<TFrm_ImportImage> self(this);
    StartMemoryDownload(
        this, FEdtWeb->text().trimmed(), false,
        [self](const QByteArray& AData) {
            if (!self)
                return;
            // Cleared before decoding, so a new download can start whichever way the decode turns
            // out.
            self->FIsWebLoading = false;
            const QImage picture = DecodePicture(AData);
            // The transfer worked but the bytes are no picture, for example an error page, so the
            // user gets that reason instead of a network one.
            if (picture.isNull())
                return self->WebFailed(MessageTexts[msgImportImageNotPicture]);
            self->FLabWebInfo->hide();
            self->FImgWeb->SetBitmap(picture);
            self->FImgWeb->show();
        },
        [self](const QString& AReason) {
            if (self)
                self->WebFailed(AReason);
        },
        [self](int APercent) {
            if (self)
                self->FLabWebInfo->setText(MessageTexts[msgDownload] + u' ' + QString::number(APercent) + u'%');
        });
}

// Ends a web load without a picture. The old bitmap is dropped, not just hidden, so GetImageBitmap
// and GetImageURL return nothing for this page. With a reason, the message has two lines; without
// one, only the general text.
void TFrm_ImportImage::WebFailed(const QString& AReason)
{
    FIsWebLoading = false;
    FImgWeb->SetBitmap(QImage());
    FImgWeb->hide();
    FLabWebInfo->setText(AReason.isEmpty() ? kDownloadFailed() : kDownloadFailed() + u'\n' + AReason);
    FLabWebInfo->show();
}

void TFrm_ImportImage::StartSearch()
{
    if (FEdtFlickr->text().trimmed().isEmpty())
        return;
    // Kept apart from the edit, so paging goes on with the text that was searched even if the edit
    // has changed since.
    FFlickrSearchText = FEdtFlickr->text().trimmed();
    Search();
}

// Fetches the page at FFlickPageIndex for the stored text and fills the grid. It does nothing
// while a search runs or before the grid exists. The old thumbnails go first, which also stops
// their downloads.
void TFrm_ImportImage::Search()
{
    if (FIsFlickerLoading || !FFlickrImageGrid)
        return;
    FFlickrImageGrid->Clear();
    FIsFlickerLoading = true;
    FAniFlickrLoading->show();
    FLabFlickrInfo->hide();
    const QPointer<TFrm_ImportImage> self(this);
    TServiceClient::Send(this, PhotoSearchRequest(FFlickrSearchText, FFlickPageIndex, FFlickrPrePageSize),
                         [self](const TServiceResult& AResult) {
                             if (!self)
                                 return;
                             // Reset before the reply is looked at, so neither early return below
                             // can block later searches.
                             self->FIsFlickerLoading = false;
                             self->FAniFlickrLoading->hide();
                             // A failed request and a payload that is not a string both become an
                             // empty text, which the test below treats as no pictures.
                             const QString text = AResult.Succeeded() && AResult.Payload.is_string()
                                 ? QString::fromStdString(AResult.Payload.get<std::string>())
                                 : QString();
                             const TWireFlickrImageBean bean(text);
                             if (text.isEmpty() || !bean.ImageURLs || bean.ImageURLs->isEmpty()) {
                                 self->FLabFlickrInfo->show();
                                 // After a failed request the page buttons come back, so the user
                                 // can move on; going back is offered only beyond page 0.
                                 if (!AResult.Succeeded()) {
                                     self->FBtnNextPage->setEnabled(true);
                                     self->FBtnPrePage->setEnabled(self->FFlickPageIndex != 0);
                                 }
                                 return;
                             }
                             self->FFlickrImageGrid->AddURL(*bean.ImageURLs);
                             self->FBtnNextPage->setEnabled(true);
                             self->FBtnPrePage->setEnabled(self->FFlickPageIndex != 0);
                         });
}

// Returns the picture of the page in front, or a null image if it has none. isVisibleTo ignores
// whether the dialog itself is open, so this still works after exec has returned, when isVisible
// would be false for every page.
QImage TFrm_ImportImage::GetImageBitmap() const
{
    QImage picture;
    if (FLayFlickr->isVisibleTo(this) && FFlickrImageGrid)
        picture = FFlickrImageGrid->GetSelectedBitmap();
    else if (FLayLocal->isVisibleTo(this))
        picture = FImgLocal->Bitmap();
    else if (FLayWeb->isVisibleTo(this))
        picture = FImgWeb->Bitmap();
    else
        return QImage();
    // A detached copy, so scaling it leaves the picture held by the view or thumbnail unchanged.
    picture = picture.copy();
    // Scales only when the compress box is shown and checked and the target size is not empty. A
    // checked but hidden box has no effect.
    if (FChkIsCompress->isVisibleTo(this) && FChkIsCompress->isChecked() && !FCompressSize.isEmpty())
        ScaleBitmapTo(picture, FCompressSize, true);
    return picture;
}

// Gives the origin of the picture: the photo's address, the local file path or the typed web
// address. The local and web pages answer only when a picture is loaded, whereas the photo page
// gives the selected address even before its thumbnail has arrived.
QString TFrm_ImportImage::GetImageURL() const
{
    if (FLayFlickr->isVisibleTo(this) && FFlickrImageGrid)
        return FFlickrImageGrid->GetSelectedURL();
    if (FLayLocal->isVisibleTo(this) && FImgLocal->Bitmap().width() > 0)
        return FEdtLocal->text();
    if (FLayWeb->isVisibleTo(this) && FImgWeb->Bitmap().width() > 0)
        return FEdtWeb->text().trimmed();
    return QString();
}

bool TFrm_ImportImage::GetIsOriginSize() const
{
    return FChkIsOriginSize->isChecked();
}

// Installs the function that runs this dialog for a request. The options go in before exec, and
// the results are read after it, while the dialog object still exists.
void RegisterImportImageDialog()
{
    SetImportImageDialog([](TImportImageRequest& ARequest) {
        TFrm_ImportImage dialog(GetMainForm());
        dialog.SetIsCompress(ARequest.IsCompress);
        dialog.SetCompressSize(QSizeF(ARequest.TargetSize));
        dialog.SetIsMoilbeProject(ARequest.IsMobileProject);
        // Cancelling leaves the request as it came.
        if (dialog.exec() != mrOk)
            return false;
        ARequest.Bitmap = dialog.GetImageBitmap();
        ARequest.SourceURL = dialog.GetImageURL();
        ARequest.IsOriginSize = dialog.GetIsOriginSize();
        // OK without a picture, such as with a thumbnail still loading, also reports false. The
        // result fields have been overwritten by then, so callers should go by the return value.
        return !ARequest.Bitmap.isNull();
    });
}
