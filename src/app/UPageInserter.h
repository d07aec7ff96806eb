#pragma once
// Putting new content on the window's open page: catalogue entries dragged or
// double-clicked, types found by search or typed as single letters, icons, masters and
// user library components, files dropped from outside and what the clipboard holds. Every
// insertion is one undo step and leaves what it made selected.
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TFrm_Main;
class TWireComponent;
class TWireGroup;
class TWireBaseIconAsset;
class TWireMasterPage;
class TWireUserLibComAsset;
class TWirePageWorker;
class TWirePageWorkScrollArea;
struct TDragObject;
enum class TDragOperation;

class TPageInserter : public QObject {
    Q_OBJECT
public:
    explicit TPageInserter(TFrm_Main& AWindow);

    // A new component of the type at the point (active group coordinates), grid-snapped;
    // none when refused. Make: outside the history (a step of its caller's); Insert: one
    // undo step of its own.
    TWireComponent* MakeComponentByType(const QString& ATypeID, const QPointF& APoint);
    TWireComponent* InsertComponentByType(const QString& ATypeID, const QPointF& APoint);
    // A component placed by command: at the view corner, or at the content point given;
    // recorded as one undo step and selected.
    TWireComponent* InsertComponentAt(const QString& ATypeID, bool AAtViewCorner, float Y = 0, float X = 0);
    // An "Icon" component showing the library icon, at the point of the active group (the
    // view's corner when none), as one undo step; the icon becomes a recent one.
    TWireComponent* InsertIconAsset(TWireBaseIconAsset* AAsset, std::optional<QPointF> AGroupPoint = std::nullopt);
    // An instance of the master on the open page (at the view's corner without a point), one undo step.
    TWireComponent* InsertMasterPage(TWireMasterPage* AMaster, std::optional<QPointF> AGroupPoint = std::nullopt);
    // The components of a user library's sheet on the open page at the point of the active
    // group ((12, 12) without one), as one undo step, selected; false when nothing was
    // placed (a sheet that is gone or damaged is reported).
    bool InsertUserLibComponent(TWireUserLibComAsset* AAsset, std::optional<QPointF> AGroupPoint = std::nullopt,
                                int AUpgradeKind = 4);
    // A picture file placed at the point (active group coordinates) as an image, a GIF or
    // an SVG drawing, as an undo step of its own, or left a draft for the caller to record
    // (ADraft); none when it cannot be loaded (AMessage then says why).
    TWireComponent* InsertImageFile(const QString& AFileName, const QPointF& APoint, QString& AMessage,
                                    bool ADraft = false);
    // The work area's part in the window's own drag: catalogue entries are copied in.
    void DragOver(const TDragObject& AData, const QPointF& AViewPoint, TDragOperation& AOperation);
    void DragDrop(const TDragObject& AData, const QPointF& AViewPoint);
    // Files dropped from outside at a point of the work area's viewport: a project is
    // announced to be opened, pictures are placed 30 px apart, anything else is refused
    // with a message.
    void DropFiles(const QStringList& AFiles, const QPointF& AViewPoint);
    // Pastes what the clipboard holds: picture files, a picture, text as a text area, a
    // component sheet as its components (at the point, or where the sheet chooses when the
    // point is zero).
    void Paste(const QPointF& APoint, bool AFromPoint);
    // A worker without an open page: says so.
    void ShowPageErrorHint();

signals:
    // A project file was among the files dropped (announced once the drop has returned).
    void ProjectFileDropped(const QString& AFileName);

private:
    TWirePageWorker* Worker() const;
    TWirePageWorkScrollArea* WorkArea() const;
    // Runs AMake (it makes the component) as one undoable insertion into the active group;
    // the new component ends selected.
    TWireComponent* InsertAsOneStep(const QString& AWhat, const std::function<TWireComponent*(TWireGroup*)>& AMake);
    TWireComponent* InsertSvgFile(const QString& AFileName, const QPointF& APoint, QString& AMessage, bool ADraft);
    QPointF ViewCornerPoint() const;
    void FitImageSizeToPage(TWireComponent* ACom, const QSize& ANatural);
    // A new component whose default size is larger than the page is made to fit it; APoint
    // is where it was asked to go.
    void FitDefaultSizeToPage(TWireComponent* ACom, const QPointF& APoint);
    // A component put at the default spot moves to the first free spot of the visible page
    // when that spot is taken; it stays when there is none.
    void MoveToFreeSpot(TWireComponent* ACom);
    void PasteClipboardText(const QPointF& APoint, const QString& AText);
    // JPEG and PNG files on the clipboard become images (at most five, 12 apart); true
    // when it held one, pasted or refused.
    bool PasteImageFiles(const QPointF& APoint, QList<TWireComponent*>& ACreated);
    // A picture on the clipboard becomes an image; ABitmapPresent says one was there.
    TWireComponent* PasteClipboardImage(const QPointF& APoint, bool& ABitmapPresent);
    // The mouse's point on the page, or near the visible corner when it is elsewhere.
    QPointF MousePointInContent() const;

    TFrm_Main& FWindow;
};
