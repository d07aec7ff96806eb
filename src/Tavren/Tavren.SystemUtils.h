#pragma once
// The lowest layer of routines: raising and asserting, invariant numbers, deferred
// calls on the main thread, shell opening, MD5 digests, files and folders, random
// texts and the small text forms of points, sizes and rectangles used in files.
#include "Tavren/Tavren.Error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QIODevice;
class QTimer;

// ---- raising and asserting ----

[[noreturn]] void RaiseError(const QString& message);
[[noreturn]] void RaiseTavrenError(const QString& message);
[[noreturn]] void RaiseIngoreInfoError(const QString& message);
[[noreturn]] void RaiseUnknownError();
void AssertCondition(bool condition, const QString& message);
void AssertCondition2(bool condition, const QString& message);

// Frees the object held in the variable (nothing when it holds none) and clears it.
template <class T>
void FreeObjectAndNil(T*& object)
{
    T* p = object;
    object = nullptr;
    delete p;
}
template <class T>
void FreeObjectAndNil(std::unique_ptr<T>& object)
{
    object.reset();
}

enum class TLastErrorType { ertPermissionError, ertIsBeingUsed, ertNotEnoughDiskSpace, ertOutOfMemory, ertOther };
// Classifies the calling thread's last operating-system error (errno).
TLastErrorType GetLastErrorType();
TLastErrorType LastErrorTypeOf(int errorNumber);

// ---- invariant numbers ----
// Numbers in files and requests always use a point, whatever the user's locale.

// Sets the process's C-library number conversions to the point (Qt applies the
// user's locale at start); called once by the start-up code.
void InitInvariantFormat();

// Up to 15 significant digits, no trailing zeros, fixed notation when the magnitude
// is at least 0.00001 and the integral part has at most 15 digits, else "1.5E-6".
QString FloatToStrInv(double value);
// The same text written into a caller's buffer, for writers that put many numbers into a
// document: the length, with a terminating zero after it.
constexpr int kFloatTextCapacity = 32;
int FloatToCharsInv(double value, char (&buffer)[kFloatTextCapacity]);
// Raises EConvertError for a malformed text.
double StrToFloatInv(const QString& text);
double StrToFloatDefInv(const QString& text, double defaultValue);
bool TryStrToFloatInv(const QString& text, double& value);
// Number patterns of the classic kind: "0", "#", ".", ",", "E+", "E-", "e+", "e-",
// quoted literals and up to three sections "positive;negative;zero".
QString FormatFloatInv(const QString& pattern, double value);
// A floating-point variant through FloatToStrInv, Booleans "True"/"False", null "".
QString VarToStrInv(const QVariant& value);
bool IsVarNull(const QVariant& value);
void SetVarNull(QVariant& value);
// The text of a length-prefixed 8-bit string.
QString ShortStrToStr(const QByteArray& shortString);

// ---- clock ----
// The current local time of the program; tests replace it to drive dates.
QDateTime GetNow();
void SetNowFunction(std::function<QDateTime()> now); // empty restores the system clock
std::function<QDateTime()> GetNowFunction();           // empty: the system clock

// ---- deferred calls ----

// Runs the closure once on the main thread after `delayMs`; 0 runs it at once,
// inside the call. When `owner` is destroyed first, the closure never runs.
void CallByTimeOut(int delayMs, std::function<void()> proc, QObject* owner = nullptr);
// Hands the closure from any thread to the main thread; it runs later there,
// also when the caller is the main thread.
void CallBySyncThread(std::function<void()> proc);
// What happens with an exception that escapes a deferred closure: by default it is
// logged with its stack trace; the error-report code installs its own handler.
void SetDeferredCallFailureHandler(std::function<void(std::exception_ptr)> handler);
std::function<void(std::exception_ptr)> GetDeferredCallFailureHandler(); // empty: the default
// Runs a closure that was handed over to the main thread, never letting an
// exception escape into the event loop.
void RunGuarded(const std::function<void()>& proc);

// The one-shot timer behind CallByTimeOut (made on the main thread). In a namespace of its
// own: the timer component kind bears the same name.
namespace TavrenSystemUtils {
class TWireTimer : public QObject {
    Q_OBJECT
public:
    TWireTimer(int delayMs, std::function<void()> proc, QObject* notifyOwner);
    ~TWireTimer() override;
    bool HasFired() const { return FFired; }

private:
    void OnTimer();
    QTimer* FTimer;
    std::function<void()> FTimerProc;
    QPointer<QObject> FNotifyOwner;
    bool FHadOwner;
    bool FFired = false;
};
} // namespace TavrenSystemUtils

// ---- shell ----

void ShellOpen(const QString& target);
// Returns a value above 32 on success (32 or less on failure).
int ShellOpenEx(const QString& target, bool maximized);
void ShowInExplorer(const QString& path);
// Starts the program detached with the parameters, each passed as one argument.
bool RunProgram(const QString& program, const QStringList& parameters, bool visible);

// ---- MD5 (32 upper-case hexadecimal digits) ----

QString GetFileMD5(const QString& fileName);
QString GetStreamMD5(QIODevice& stream);
QString GetStringMD5(const QString& text);

// ---- files and folders (relative paths are taken relative to Documents) ----

QString GetDocumentsFolder();
void EnsureDirectory(const QString& folder);
void EnsureFileDirectory(const QString& fileName);
// The path expanded against the Documents folder. The current folder is left alone.
QString ExpandDocumentsPath(const QString& path);
void CopyFileForce(const QString& source, const QString& destination);
void CopyDirectory(const QString& source, const QString& destination);
void DeleteFileIfExists(const QString& fileName, bool raiseOnError);
void DeleteDirectoryFiles(const QString& folder, bool recursive, bool removeFolder);
void DeleteOldFiles(const QString& folder, int days);
void DeleteOldFiles(const QString& folder, int days, const std::function<bool(const QString&)>& filter);
qint64 GetDirectorySize(const QString& folder, bool recursive);
QStringList GetDirectoryFiles(const QString& folder);
QStringList GetFilesInDir(const QString& folder, const QString& extension);
qint64 GetFileSizeByPath(const QString& fileName);
// The one spelling of a file's path by which it is compared: the canonical path of an
// existing file (links and "." / ".." resolved), else the cleaned absolute path (taken
// against the current folder, as the command line gives it). Empty for an empty path.
QString CanonicalFilePath(const QString& path);
// Whether two spellings name one file; compared exactly, as Linux names are case-sensitive.
bool IsSameFilePath(const QString& a, const QString& b);

// ---- random texts ----

QString RandomString(int count);
QString RandomStringExcept(const QString& oldText, int count);

// ---- text forms ----
// Rectangles are held by their left, top, right and bottom edges in the texts,
// right = left + width (QRect::right() is one less).

QString PointToText(const QPoint& point);
QPoint TextToPoint(const QString& text);
QString SizeToText(const QSize& size);
QString SizeFToText(const QSizeF& size);
QPointF TextToPointF(const QString& text);
QString RectToText(const QRect& rect);
QRect TextToRect(const QString& text);
QString RectFToText(const QRectF& rect);
QRectF TextToRectF(const QString& text);
QString RectFArrayToText(const QList<QRectF>& rects);
QList<QRectF> TextToRectFArray(const QString& text);

// ---- URL texts (percent encoding, blanks as "+"); on any failure the input ----
QString UrlEncodeSafe(const QString& text);
// Takes the text by value: a text the caller hands over is decoded in place.
QString UrlDecodeSafe(QString text);
