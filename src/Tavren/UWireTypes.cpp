/*
 * Converts and compares the small values of the component model. Enumeration values are mapped to
 * Qt flags and looked up by stored name, ranges pass through variants, and project parameters are
 * compared field by field or by page size alone. Sizes and ratios go through SameSingle, so that
 * rounding does not count as a change, whereas UndoValuesEqual compares numbers without a
 * tolerance. Apart from a few constant tables the functions keep no state.
 */
#include "Tavren/UWireTypes.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaProperty>
#include <cmath>

TWirePlatforms TWirePlatforms::All()
{
    TWirePlatforms r;
    // Relies on the platform ordinals being contiguous from WtMobile to WtCustom: 0 to 5 set the
    // bits 0x3F. A platform added after WtCustom is not included until this bound is moved.
    for (int p = int(TWirePlatform::WtMobile); p <= int(TWirePlatform::WtCustom); ++p)
        r.Include(TWirePlatform(p));
    return r;
}

TRange::TRange(QObject* AOwner) : QObject(AOwner) {}

// Sets no QObject parent, so whoever creates the range this way must see to its deletion.
TRange::TRange(float AValue, float AMin, float AMax, float AFrequency)
    : FMax(AMax), FMin(AMin), FFrequency(AFrequency), FValue(AValue)
{
}

void TRange::CopyFrom(const TRange* SourceRange)
{
    // A missing source leaves the range as it was.
    if (!SourceRange)
        return;
    CopyFromNewDatas(SourceRange->FValue, SourceRange->FMin, SourceRange->FMax, SourceRange->FFrequency);
}

void TRange::CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency)
{
    FValue = AValue;
    FMin = AMin;
    FMax = AMax;
    FFrequency = AFrequency;
}

QString TRange::ToString() const
{
    RaiseUnknownError();
}

QVariant TRange::ToValue() const
{
    // Widened to double, so a reader sees the single-precision value: 0.1 arrives as about
    // 0.100000001.
    return QVariant(double(FValue));
}

void TRange::ParseValue(const QVariant& AValue)
{
    bool ok = false;
    // Converted into a local first, so that a failed conversion throws with the old value still in
    // place. A numeric text such as "12.5" is accepted; the bounds are not applied.
    const float v = AValue.toFloat(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Single)")
                                .arg(QString::fromLatin1(AValue.typeName() ? AValue.typeName() : "Null")));
    FValue = v;
}

void TWireProjectParams::Create(TWirePlatform APlatform, const QSizeF& AShellSize)
{
    // PageRatio, the mobile type, the font family and the title are not touched, so a reused
    // record carries them over.
    WirePlatform = APlatform;
    PageShellSize = AShellSize;
    ScreenOrientation = TWireScreenOrientation::WoPortrait;
    FDefaultPageSize = QSize(0, 0);
    FDefaultFontSize = 0;
    FBackgroundColor = 0;
    FIsShowIndexTitle = false;
}

bool SameSingle(float A, float B)
{
    // Sizes and ratios that went through text or single precision differ in their last
    // digits: a tolerance of 1e-4 relative to the magnitude, never below 1e-4, counts them
    // as the same value.
    constexpr float kResolution = 1e-4f;
    // For 1000 and 1000.05 the tolerance is about 0.1 and they count as equal; for 1 and 1.05 it
    // is 0.0001 and they differ. The lower bound keeps values around zero comparable, where a
    // purely relative tolerance would shrink to nothing.
    const float eps = std::max(std::min(std::fabs(A), std::fabs(B)) * kResolution, kResolution);
    return std::fabs(A - B) <= eps;
}

static bool SameSizeF(const QSizeF& A, const QSizeF& B)
{
    return SameSingle(float(A.width()), float(B.width())) && SameSingle(float(A.height()), float(B.height()));
}

bool IsSameProjectParams(const TWireProjectParams& A, const TWireProjectParams& B)
{
    // The project title is not compared, so two records that differ only in title count as the
    // same.
    return A.WirePlatform == B.WirePlatform && SameSingle(A.PageRatio, B.PageRatio)
        && A.ScreenOrientation == B.ScreenOrientation && SameSizeF(A.PageShellSize, B.PageShellSize)
        && A.FBackgroundColor == B.FBackgroundColor && A.FDefaultFontSize == B.FDefaultFontSize
        && A.FDefaultFontFamily == B.FDefaultFontFamily && A.FDefaultPageSize == B.FDefaultPageSize
        && A.FMobileType == B.FMobileType && A.FIsShowIndexTitle == B.FIsShowIndexTitle;
}

bool IsMobileProjectParams(const TWireProjectParams& P)
{
    return IsMobilePlatform(P.WirePlatform);
}

bool IsSamePageSize(const TWireProjectParams& A, const TWireProjectParams& B)
{
    const bool aMobile = IsMobileProjectParams(A);
    const bool bMobile = IsMobileProjectParams(B);
    if (aMobile != bMobile)
        return false;
    // Here both are mobile or neither is. When A is a desktop project the sizes are not looked at.
    if (A.WirePlatform == TWirePlatform::WtDesktop)
        return true;
    // The default page sizes: the shell size is the open page's frame at run time, never
    // stored, so a file read back has none to compare.
    const QSizeF a(A.FDefaultPageSize);
    const QSizeF b(B.FDefaultPageSize);
    // A turned device keeps its page size with the sides swapped: 375 x 812 in portrait matches
    // 812 x 375 in landscape.
    if (aMobile && A.ScreenOrientation != B.ScreenOrientation)
        return SameSingle(float(a.width()), float(b.height())) && SameSingle(float(a.height()), float(b.width()));
    return SameSizeF(a, b);
}

int GetPlatformDefaultFontSize(TWirePlatform APlatform)
{
    switch (APlatform) {
    case TWirePlatform::WtMobile:
    case TWirePlatform::WtPad:
    case TWirePlatform::WtWeb:
        return 14;
    default:
        return 12;
    }
}

Qt::Alignment HoriAlignToTextAlign(THoriAlign AAlign)
{
    switch (AAlign) {
    case THoriAlign::HaLeft: return Qt::AlignLeft;
    case THoriAlign::HaCenter: return Qt::AlignHCenter;
    case THoriAlign::HaRight: return Qt::AlignRight;
    }
    // Reached only by a value outside the enumeration, such as one cast from a number; the other
    // two mappings below end with a default in the same way.
    return Qt::AlignLeft;
}

Qt::Alignment VertAlignToTextAlign(TVertAlign AAlign)
{
    switch (AAlign) {
    case TVertAlign::VaTop: return Qt::AlignTop;
    case TVertAlign::VaMiddle: return Qt::AlignVCenter;
    case TVertAlign::VaBottom: return Qt::AlignBottom;
    }
    return Qt::AlignTop;
}

Qt::PenStyle DashModeToStrokeDash(TWireStrokeDash ADash)
{
    switch (ADash) {
    case TWireStrokeDash::SdSolid: return Qt::SolidLine;
    case TWireStrokeDash::SdDash: return Qt::DashLine;
    case TWireStrokeDash::SdDot: return Qt::DotLine;
    case TWireStrokeDash::SdDashDot: return Qt::DashDotLine;
    case TWireStrokeDash::SdDashDotDot: return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

bool IsBuiltInIconFontName(const QString& AFamily)
{
    static const QStringList kNames = {
        QStringLiteral("tvFreeIcon"), QStringLiteral("tviconfontA"), QStringLiteral("tvFontAwesome"),
        QStringLiteral("tvFontCustom"), QStringLiteral("tvIcoFont"), QStringLiteral("tvIcoMoonFree"),
        QStringLiteral("TvIonicons"), QStringLiteral("tviconfontB")};
    return kNames.contains(AFamily, Qt::CaseInsensitive);
}

bool HasMultilineTextProp(const QObject* AObject)
{
    if (!AObject)
        return false;
    const QMetaObject* mo = AObject->metaObject();
    // The property count includes inherited properties, so a base class that declares the property
    // is enough.
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(QLatin1String("MultilineText"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString GetDemoProjectFileName()
{
    return GetDemoFolder() + QStringLiteral("/Demo.wf");
}

void CopySize(QSize& Dest, const QSize& Source)
{
    Dest = Source;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers AModifiers, Qt::MouseButtons AButtons, bool AIsDouble)
{
    // The touch, pen and horizontal flags are never set here, as the arguments carry nothing about
    // them.
    TShiftState s;
    if (AModifiers & Qt::ShiftModifier) s |= TShiftStateFlag::ssShift;
    if (AModifiers & Qt::AltModifier) s |= TShiftStateFlag::ssAlt;
    if (AModifiers & Qt::ControlModifier) s |= TShiftStateFlag::ssCtrl;
    if (AModifiers & Qt::MetaModifier) s |= TShiftStateFlag::ssCommand;
    if (AButtons & Qt::LeftButton) s |= TShiftStateFlag::ssLeft;
    if (AButtons & Qt::RightButton) s |= TShiftStateFlag::ssRight;
    if (AButtons & Qt::MiddleButton) s |= TShiftStateFlag::ssMiddle;
    if (AIsDouble) s |= TShiftStateFlag::ssDouble;
    return s;
}

// Returns 0 both for a miss and for a name whose value is 0, so callers must look at AFound to
// tell them apart. For example, " RLTILE " is trimmed, fails the exact pass and then matches
// rlTile, giving 0 with AFound true.
int WireEnumValue(const QMetaEnum& AEnum, const QString& AName, bool* AFound)
{
    *AFound = false;
    const QStringView view = QStringView(AName).trimmed();
    if (view.isEmpty())
        return 0;
    // Stored names are short ASCII words, read many times per component: they are spelled
    // on the stack rather than in a new array.
    char ascii[64];
    QByteArray utf8;
    const char* name = ascii;
    qsizetype size = view.size();
    // Strictly less than the buffer size, which leaves room for the closing zero: 63 characters
    // fit, 64 go through the UTF-8 array.
    bool spelled = size < qsizetype(sizeof(ascii));
    for (qsizetype i = 0; spelled && i < size; ++i) {
        const char16_t c = view[i].unicode();
        // The first character that is not plain ASCII, or is zero, ends the loop; the partly
        // filled buffer is then abandoned for the converted array.
        spelled = c < 0x80 && c != 0;
        ascii[i] = char(c);
    }
    if (spelled) {
        ascii[size] = 0;
    } else {
        utf8 = view.toUtf8();
        name = utf8.constData();
        size = utf8.size();
    }
    // A full pass for the exact spelling comes first, so that a key differing only in case cannot
    // win over an exact one listed later.
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (QByteArrayView(name, size) == QByteArrayView(AEnum.key(i))) {
            *AFound = true;
            return AEnum.value(i);
        }
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (qstricmp(name, AEnum.key(i)) == 0) {
            *AFound = true;
            return AEnum.value(i);
        }
    return 0;
}


bool UndoValuesEqual(const QVariant& A, const QVariant& B)
{
    // A null value equals only another null, so null and an empty text or 0 count as a change.
    if (A.isNull() != B.isNull())
        return false;
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // One numeric side is enough: the text "200" equals the number 200, and true equals 1. If the
    // other side does not convert, the comparison falls through to the ones below. Two texts never
    // come this way, so "200" and "200.0" differ.
    if (isNumber(A) || isNumber(B)) {
        bool okA = false, okB = false;
        const double a = A.toDouble(&okA), b = B.toDouble(&okB);
        if (okA && okB)
            return a == b;
    }
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return A.toString() == B.toString();
    return A == B;
}

#include "moc_UWireTypes.cpp"
