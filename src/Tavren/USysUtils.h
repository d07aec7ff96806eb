#pragma once
// Small routines shared by forms, the component model and the file formats: typed XML
// access, resource pictures, file-name checks, text splitting, identifiers, date texts
// and a description of the operating system.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QIODevice>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <pugixml.hpp>

class QWidget;

// ---- texts and names -------------------------------------------------------------------

bool SameTextEx(const QString& a, const QString& b, bool linguistic = false);
// A new GUID: 36 upper-case characters with hyphens, no braces.
QString NewGuidStr();
// The platform name the services know this client by.
QString GetClientOSName();
QString ToBackslashPath(const QString& path);
bool IsHttpURL(const QString& text);
QString GetFirstLine(const QString& text);
bool HasCtrlKey(Qt::KeyboardModifiers shift);
// The "%s" and "%d" place holders of a message filled in order; extra values are ignored.
QString FillPercent(QString text, const QStringList& values);

enum : int { SplitModeLines = 0, SplitModeCommas = 1 };
// Clears the list and fills it with the pieces of the text; an unknown mode raises
// "Delimite mode error.".
void SplitDelimitedText(QStringList& list, int mode, const QString& text);

QString GetInvalidNamePattern(bool withPoint);
QString ReplaceInvalidNameChars(const QString& text, const QString& replacement);
bool IsValidFileName(const QString& name, bool forbidPoint);
// A title or service ID made fit to be one file or folder name: without "/", "\\",
// control and reserved characters, leading dots and surrounding blanks, at most 200
// bytes; "_" when nothing is left.
QString SafeFileComponent(const QString& text);
// Each Chinese character replaced by the capital initial of its reading.
QString GetPinyinInitials(const QString& text);

// ---- numbers in texts ------------------------------------------------------------------
// Integers as the file formats write them: decimal, or hexadecimal after "$", "x" or "0x",
// with an optional sign. Hexadecimal values wrap to the type's width; decimal ones that do
// not fit fail.
bool TryTextToInt(const QString& text, int& value);
bool TryTextToInt64(const QString& text, qint64& value);
// "True"/"False" in any case, or a number (0 is false, anything else true).
bool TryTextToBool(const QString& text, bool& value);
inline QString BoolToText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// ---- text encodings of settings files --------------------------------------------------
// Ansi stands for the system's 8-bit code page, which is UTF-8 here; it has no byte-order
// mark, while Utf8 writes one.
enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
// The encoding named by a leading byte-order mark, and the mark's length; none: false.
bool DetectByteOrderMark(const QByteArray& bytes, TTextEncoding& encoding, int& markLength);
QByteArray ByteOrderMark(TTextEncoding encoding);
QString DecodeText(const QByteArray& bytes, TTextEncoding encoding, int offset = 0);
QByteArray EncodeText(const QString& text, TTextEncoding encoding);
// Decodes bytes whose encoding a byte-order mark tells, else with the fallback encoding.
QString DecodeTextDetectingBOM(const QByteArray& bytes, TTextEncoding fallback);
// Splits at CR LF, CR or LF; a final line break adds no empty line.
QStringList SplitTextLines(const QString& text);

// The whole content of a file; a missing file raises EFileNotFoundError, any other
// failure ETavrenError with the reason.
QByteArray ReadFileBytes(const QString& fileName);
// Replaces the file's content atomically: a crash or a full disk never leaves it half
// written. Raises ETavrenError with the reason on failure.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes);
// The same for a file that only its owner may read: the new content is written 0600 from
// its first byte on, and the folder is narrowed to its owner (0700) when it is ours.
void WriteOwnerOnlyFileAtomically(const QString& fileName, const QByteArray& bytes);

// ---- resources, forms and platform services -------------------------------------------

// Built-in resources are Qt resources named ":/" + the resource name (looked up as given,
// then in upper case, as resource names ignore case). None when missing.
std::unique_ptr<QIODevice> CreateRCDataStream(const QString& name);
// A picture from the built-in resources; a null image when missing or unreadable.
// QImage is safe on any thread, so workers load it themselves.
QImage LoadBitmapFromResourceKey(const QString& key);
QString ResourceKeyFromPath(const QString& path);
QImage LoadBitmapFromResourcePath(const QString& path);

enum : int {
    ImageFileBmp = 0, ImageFileJpeg = 1, ImageFileGif = 2, ImageFilePcx = 3,
    ImageFilePng = 4, ImageFileUnknown = 5
};
int GetImageFileType(const QString& fileName);

QSize GetDefaultDialogSize();
QWidget* FindParentForm(QWidget* control);
QWidget* GetActiveOrMainForm();
// The program's main window, or none before it exists.
QWidget* MainWindowOrNone();
// The owner of timers and requests that nobody else owns: the main window once it
// exists, until then the application object.
QObject* DefaultOwner();
QImage CaptureFormBitmap(QWidget* form);
void SetAppCursor(Qt::CursorShape cursor);
double QueryDefaultFontSize();
QString QueryDefaultFontFamily();
QPointF QueryMousePos();

// ---- dates and the operating system ---------------------------------------------------

// Date and time patterns use the classic letters: y, m, d, h, n (minutes), s, z,
// am/pm, a/p, "/" and ":" separators and quoted literals.
// The user's long time format (Qt pattern) without the time zone, which a time of day
// does not carry.
QString UserLongTimeFormat();
QString FormatDateTimeWith(const QString& dateFormat, const QString& timeFormat, const QDateTime& value);
// The value in one classic pattern, with "/" and ":" as the separators.
QString FormatDateTimeClassic(const QString& pattern, const QDateTime& value);
QDateTime ISO8601TextToDate(const QString& text);
QString DateToISO8601Text(const QDateTime& value);
QString GetOSArchitectureName();
QString GetOSPlatformName();
QString GetOSInfoText();

// Debug output (the debug log, not the log files).
void LogVariant(const QVariant& value);
void LogRect(const QRectF& rect);
void LogValues(const QVariantList& values);

// ---- XML -------------------------------------------------------------------------------

// An element or attribute name: literals are used as they are, QStrings converted once.
class XmlName {
public:
    XmlName(const char* name) : FName(name) {}
    XmlName(const QString& name) : FUtf8(name.toUtf8()), FName(FUtf8.constData()) {}
    XmlName(const XmlName&) = delete;
    XmlName& operator=(const XmlName&) = delete;
    const char* c_str() const { return FName; }
private:
    QByteArray FUtf8;
    const char* FName;
};

QString ReadXmlAttrStr(const pugi::xml_node& node, const XmlName& name, const QString& def = QString());
bool ReadXmlAttrBool(const pugi::xml_node& node, const XmlName& name, bool def);
int ReadXmlAttrInt(const pugi::xml_node& node, const XmlName& name, int def);
qint64 ReadXmlAttrInt64(const pugi::xml_node& node, const XmlName& name, qint64 def);
double ReadXmlAttrFloat(const pugi::xml_node& node, const XmlName& name, double def);

QString ReadXmlChildText(const pugi::xml_node& node, const XmlName& name, const QString& def = QString());
bool ReadXmlChildBool(const pugi::xml_node& node, const XmlName& name, bool def);
int ReadXmlChildInt(const pugi::xml_node& node, const XmlName& name, int def);
qint64 ReadXmlChildInt64(const pugi::xml_node& node, const XmlName& name, qint64 def);
double ReadXmlChildFloat(const pugi::xml_node& node, const XmlName& name, double def);

void WriteXmlAttrStr(pugi::xml_node node, const XmlName& name, const QString& value);
void WriteXmlAttrBool(pugi::xml_node node, const XmlName& name, bool value);
void WriteXmlAttrInt(pugi::xml_node node, const XmlName& name, int value);
void WriteXmlAttrInt64(pugi::xml_node node, const XmlName& name, qint64 value);
void WriteXmlAttrFloat(pugi::xml_node node, const XmlName& name, double value);

// Finds the first child element with the name or appends one, and sets its text.
pugi::xml_node WriteXmlChildText(pugi::xml_node node, const XmlName& name, const QString& value);
pugi::xml_node WriteXmlChildBool(pugi::xml_node node, const XmlName& name, bool value);
pugi::xml_node WriteXmlChildInt(pugi::xml_node node, const XmlName& name, int value);
pugi::xml_node WriteXmlChildInt64(pugi::xml_node node, const XmlName& name, qint64 value);
pugi::xml_node WriteXmlChildFloat(pugi::xml_node node, const XmlName& name, double value);

// The first child element with the name; an empty node when there is none.
pugi::xml_node FindXmlChild(const pugi::xml_node& node, const XmlName& name);
bool HasXmlChild(const pugi::xml_node& node, const XmlName& name);
// Removes every attribute and every child node.
void ClearXmlNode(pugi::xml_node node);
// Makes the destination a copy of the source's attributes and children (its name stays).
void CopyXmlNode(pugi::xml_node destination, const pugi::xml_node& source);

// Element text and names as QString.
QString XmlNodeName(const pugi::xml_node& node);
QString XmlNodeText(const pugi::xml_node& node);

// Documents. Input may come from anywhere: document type declarations are skipped, so
// no entity is ever declared, expanded or fetched. A whitespace-only text that is an
// element's only content is kept (a label may consist of one blank).
constexpr unsigned XmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;
// No document of this program nests elements deeper: a page's groups stop at 200 levels
// of at most three elements each. Deeper input is refused as it is read, so that no walk
// over it (ours, or the XML library's own removal of a subtree) can run out of stack.
constexpr int MaxXmlElementDepth = 1000;
// How deep elements nest below the node (its children count 1), found without recursion;
// the count stops once it passes limit.
int XmlElementDepth(const pugi::xml_node& node, int limit = MaxXmlElementDepth);
// What reading outside XML came to: the parser's result, and whether the elements nested
// deeper than MaxXmlElementDepth.
struct TXmlReadResult {
    pugi::xml_parse_result Parsed;
    bool TooDeep = false;
    explicit operator bool() const { return Parsed && !TooDeep; }
    // Why the text was refused; empty when it was read.
    QString Reason() const;
};
// The one way in for XML from outside (files, archives, the clipboard, the network, other
// processes): parses with the options, then measures the nesting without recursion. A
// refused document is emptied, so nothing walks what was read.
TXmlReadResult ParseBoundedXml(pugi::xml_document& doc, const void* data, size_t size,
                               unsigned options = XmlParseOptions, pugi::xml_encoding encoding = pugi::encoding_auto);
TXmlReadResult ParseBoundedXml(pugi::xml_document& doc, const QByteArray& bytes, unsigned options = XmlParseOptions,
                               pugi::xml_encoding encoding = pugi::encoding_auto);
// Parses the bytes into the document; raises ETavrenError with the parser's reason, or
// for nesting beyond MaxXmlElementDepth.
void LoadXmlFromBytes(pugi::xml_document& doc, const QByteArray& bytes);
void LoadXmlFromText(pugi::xml_document& doc, const QString& text);
// Reads and parses a file; a missing file raises EFileNotFoundError.
void LoadXmlFromFile(pugi::xml_document& doc, const QString& fileName);
// The document as UTF-8 text; indented unless raw is asked for.
QByteArray SaveXmlToBytes(const pugi::xml_document& doc, unsigned flags = pugi::format_default);
QString XmlNodeToText(const pugi::xml_node& node, unsigned flags = pugi::format_raw);
// Writes the document atomically; raises ETavrenError on failure.
void SaveXmlToFile(const pugi::xml_document& doc, const QString& fileName, unsigned flags = pugi::format_default);
