#pragma once
// The "Import image" dialog: a picture from a local file, from a web address, or from the
// photo-search service (six thumbnails a page). The caller reads the chosen picture, its
// source and the original-size choice after OK.
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/Tavren.HttpUtils.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TMemoryDownload;
class THttpRequest;

// Web pictures above this size are refused while they arrive.
inline constexpr qint64 kMaxWebImageBytes = 20LL * 1024 * 1024;

// The photo addresses of one search reply: empty for a reply without the JSONP frame,
// none when the reply cannot be read.
class TWireFlickrImageBean {
public:
    explicit TWireFlickrImageBean(const QString& AData);
    std::optional<QStringList> ImageURLs;
};
// "http://farm<farm>.<static host>/<server>/<id>_<secret>.jpg"; a host given as an IP
// address (a local stand-in) has no farm sub-domains, so it is used as it is.
QString PhotoStaticURL(int AFarm, const QString& AServer, const QString& AId, const QString& ASecret);
// The search request: method, key, format, sort, page (counted from 1 by the service),
// per_page and the text, in this order.
class TServiceRequest;
TServiceRequest PhotoSearchRequest(const QString& AText, int APageIndex, int APerPage);

// A picture shown in the dialog: at its own size, centred, when it fits the area less
// 20; otherwise fitted into the area with margins of 10.
class TImportImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImportImageView(QWidget* AParent);
    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AImage);
    QRectF ImageRect() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

signals:
    void Clicked();

private:
    QImage FBitmap;
};

enum class TLoadingStatus { LsNone, LsLoading, LsFailed, LsSuccess };

// One thumbnail of the search: downloads its address and draws it fitted.
class TWireImageGridItem : public QWidget {
    Q_OBJECT
public:
    explicit TWireImageGridItem(QWidget* AParent);
    ~TWireImageGridItem() override;
    bool Selected() const { return FIsSelected; }
    void SetSelected(bool AValue);
    QString URL() const { return FURL; }
    void SetURL(const QString& AValue);
    QImage ContentBmp() const { return FContentBmp; }
    TLoadingStatus Status() const { return FDownloadStatus; }
    QString HintText() const { return FHintText; }
    // The rectangle the picture is drawn into (inside the item, inset by 7).
    static QRectF FitRect(const QSizeF& APicture, const QRectF& AInner);

signals:
    void Clicked(TWireImageGridItem*);
    void DoubleClicked(TWireImageGridItem*);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    bool FIsSelected = false;
    QString FURL;
    QString FHintText;
    QImage FContentBmp;
    TLoadingStatus FDownloadStatus = TLoadingStatus::LsNone;
    TMemoryDownload* FImageDownloader = nullptr;
};

// The grid of six thumbnails in two rows of three.
class TWireImageGird : public QWidget {
    Q_OBJECT
public:
    TWireImageGird(QWidget* AOwner, int ALineSpacing, int APadding);
    void AddURL(const QStringList& AURLList);
    void Clear();
    QList<TWireImageGridItem*> Items() const { return FGridItemList; }
    QImage GetSelectedBitmap() const;
    QString GetSelectedURL() const;
    void OnItemSelected(TWireImageGridItem* ASender);

signals:
    void ItemDoubleClicked();

private:
    QList<TWireImageGridItem*> FGridItemList;
    int FPadding;
    int FLineSpacing;
};

class TFrm_ImportImage : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ImportImage(QWidget* AOwner = nullptr);
    ~TFrm_ImportImage() override;

    bool IsCompress() const { return FIsCompress; }
    void SetIsCompress(bool AValue);
    QSizeF CompressSize() const { return FCompressSize; }
    void SetCompressSize(const QSizeF& AValue) { FCompressSize = AValue; }
    bool IsMoilbeProject() const { return FIsMoilbeProject; }
    void SetIsMoilbeProject(bool AValue);

    // A copy of the picture of the visible page (scaled when compressing); null when none.
    QImage GetImageBitmap() const;
    // The source of that picture: a photo address, a local path or a web address.
    QString GetImageURL() const;
    bool GetIsOriginSize() const;

    // The controls, for the window tests.
    QListWidget* SourceList() const { return FListBox1; }
    QLineEdit* EdtLocal() const { return FEdtLocal; }
    QToolButton* BtnLocalFolder() const { return FBtnLocalFolder; }
    QToolButton* BtnOpenFile() const { return FBtnOpenFile; }
    TImportImageView* ImgLocal() const { return FImgLocal; }
    QLineEdit* EdtWeb() const { return FEdtWeb; }
    QToolButton* BtnWebDownload() const { return FBtnWebDownload; }
    TImportImageView* ImgWeb() const { return FImgWeb; }
    QLabel* LabWebInfo() const { return FLabWebInfo; }
    QLineEdit* EdtFlickr() const { return FEdtFlickr; }
    QToolButton* BtnFlickrSearch() const { return FBtnFlickrSearch; }
    QToolButton* BtnPrePage() const { return FBtnPrePage; }
    QToolButton* BtnNextPage() const { return FBtnNextPage; }
    QLabel* LabFlickrInfo() const { return FLabFlickrInfo; }
    TWireImageGird* ImageGrid() const { return FFlickrImageGrid; }
    QCheckBox* ChkIsOriginSize() const { return FChkIsOriginSize; }
    QCheckBox* ChkIsCompress() const { return FChkIsCompress; }
    bool IsWebLoading() const { return FIsWebLoading; }
    bool IsFlickerLoading() const { return FIsFlickerLoading; }
    int FlickrPageIndex() const { return FFlickPageIndex; }

    // The file the open dialog answers with; tests answer it themselves.
    using TFileChooser = std::function<QString(QWidget* AParent)>;
    static void SetFileChooser(TFileChooser AChooser);

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowSource(int ATag);
    void OpenImageFile();
    void StartWebDownload(bool ACheckTypeFirst);
    void DownloadWebImage();
    void WebFailed(const QString& AReason);
    void StartSearch();
    void Search();
    void UpdatePlaceholders();
    void CompressChanged();

    QListWidget* FListBox1 = nullptr;
    QWidget* FLayLocal = nullptr;
    QWidget* FLayWeb = nullptr;
    QWidget* FLayFlickr = nullptr;
    QLineEdit* FEdtLocal = nullptr;
    QToolButton* FBtnLocalFolder = nullptr;
    QToolButton* FBtnOpenFile = nullptr;
    TImportImageView* FImgLocal = nullptr;
    QLineEdit* FEdtWeb = nullptr;
    QLabel* FLabWebEnterURL = nullptr;
    QToolButton* FBtnWebDownload = nullptr;
    TImportImageView* FImgWeb = nullptr;
    QLabel* FLabWebInfo = nullptr;
    QLineEdit* FEdtFlickr = nullptr;
    QLabel* FLabFlickrSearch = nullptr;
    QToolButton* FBtnFlickrSearch = nullptr;
    QWidget* FRectFlikrImages = nullptr;
    QToolButton* FBtnPrePage = nullptr;
    QToolButton* FBtnNextPage = nullptr;
    QLabel* FAniFlickrLoading = nullptr;
    QLabel* FLabFlickrInfo = nullptr;
    QCheckBox* FChkIsOriginSize = nullptr;
    QCheckBox* FChkIsCompress = nullptr;
    TWireImageGird* FFlickrImageGrid = nullptr;

    bool FIsWebLoading = false;
    bool FIsFlickerLoading = false;
    int FFlickPageIndex = 0;
    int FFlickrPrePageSize = 6;
    QString FFlickrSearchText;
    bool FIsCompress = false;
    QSizeF FCompressSize;
    bool FIsMoilbeProject = false;
    bool FShown = false;
};

// Registers the dialog as the program's image import dialog.
void RegisterImportImageDialog();
