#pragma once
// Component sheets: the text in which components leave a page (the clipboard, user
// libraries) and come back. TComSheetPacker writes them; TCopyHelper puts a sheet on the
// clipboard, recognises one there and pastes it into the page worker's active group,
// choosing where the components land. A sheet from the clipboard is outside input: it is
// parsed without document types, bounded in size and count, and refused with a message
// when a component kind is unknown.
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

class TWirePageWorker;
class TWireComponent;

// The clipboard sheet's tag: the one fixed identifier that marks a text as a sheet.
extern const char* const kClipboardSheetTag;

class TComSheetPacker {
public:
    // A clipboard sheet of the components; empty for none.
    static QString PackCopyData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList);
    // The same with the library tag "ComponentLib".
    static QString PackLibraryData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList);
    static QString PackData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList, const QString& ATag);
};

class TCopyHelper {
public:
    // Bounds of outside input.
    static constexpr qsizetype kMaxSheetChars = qsizetype(64) * 1024 * 1024;
    static constexpr int kMaxSheetComponents = 20000;

    void Copy(const QString& AComXMLData, const QRectF& ASelRect);
    // Pastes the clipboard sheet into the worker's active group; the created components are
    // appended to AResultList. Returns a message for the user when the sheet is refused
    // (nothing changes then), empty otherwise.
    QString Paste(TWirePageWorker* AWorker, QList<TWireComponent*>& AResultList, bool AIsAutoLocalPoint,
                  const QPointF& AOffSetPos, bool AIgnoreSystemSetting);
    void ResetCounter();
    int PasteCount() const { return FPasteCount; }
    QRectF SourceSelComsRect() const { return FPaste_SourceSelComsRect; }

    // The clipboard text when it is a sheet, else empty.
    static QString GetClipboartValidXML();
    static bool IsValidSheet(const QString& AText);
    // A master may only be pasted at page level.
    static bool CanPasteInto(TWirePageWorker* AWorker, const QString& AText);
    // Bounding rectangle of the sheet's components; empty without components.
    static QRectF SourceComBounds(const QString& AText);
    // Why a sheet cannot be pasted (unreadable, too many components, an unknown kind), or
    // empty when it can.
    static QString CheckSheet(const QString& AText);
    // The sheet with its components' "x" and "y" moved into the worker's work space.
    static QString DoAdjustComsXMLDataToWorkSpace(const QString& AData, TWirePageWorker* AWorker,
                                                  bool AIgnorePoistionInXML, const QPoint& AOffsetPos);

private:
    int FPasteCount = 0;
    bool FIsPasteIncreaseInOtherPage = false;
    QRectF FPaste_SourceSelComsRect;
};

// The one helper of the process.
TCopyHelper& CopyHelper();
