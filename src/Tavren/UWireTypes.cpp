#include "Tavren/UWireTypes.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QByteArray>
#include <QMetaProperty>
#include <cmath>

TWirePlatforms TWirePlatforms::All()
{
    TWirePlatforms r;
    for (int p = int(TWirePlatform::WtMobile); p <= int(TWirePlatform::WtCustom); ++p)
        r.Include(TWirePlatform(p));
    return r;
}

TRange::TRange(QObject* AOwner) : QObject(AOwner) {}

TRange::TRange(float AValue, float AMin, float AMax, float AFrequency)
    : FMax(AMax), FMin(AMin), FFrequency(AFrequency), FValue(AValue)
{
}

void TRange::CopyFrom(const TRange* SourceRange)
{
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
    return QVariant(double(FValue));
}

void TRange::ParseValue(const QVariant& AValue)
{
    bool ok = false;
    const float v = AValue.toFloat(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Single)")
                                .arg(QString::fromLatin1(AValue.typeName() ? AValue.typeName() : "Null")));
    FValue = v;
}

void TWireProjectParams::Create(TWirePlatform APlatform, const QSizeF& AShellSize)
{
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
    // Default single tolerance of the original platform: 1e-4 scaled by the magnitude,
    // and never below it.
    constexpr float kResolution = 1e-4f;
    const float eps = std::max(std::min(std::fabs(A), std::fabs(B)) * kResolution, kResolution);
    return std::fabs(A - B) <= eps;
}

static bool SameSizeF(const QSizeF& A, const QSizeF& B)
{
    return SameSingle(float(A.width()), float(B.width())) && SameSingle(float(A.height()), float(B.height()));
}

bool IsSameProjectParams(const TWireProjectParams& A, const TWireProjectParams& B)
{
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
    if (A.WirePlatform == TWirePlatform::WtDesktop)
        return true;
    const QSizeF& a = A.PageShellSize;
    const QSizeF& b = B.PageShellSize;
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

int WireEnumValue(const QMetaEnum& AEnum, const QString& AName, bool* AFound)
{
    // Stored names are plain ASCII: compare them where they stand, without a copy.
    const QStringView view = QStringView(AName).trimmed();
    bool ascii = true;
    for (const QChar c : view)
        if (c.unicode() >= 0x80 || c.unicode() == 0) {
            ascii = false;
            break;
        }
    if (ascii) {
        *AFound = false;
        if (view.isEmpty())
            return 0;
        auto same = [&view](const char* key, bool anyCase) {
            qsizetype i = 0;
            for (; i < view.size(); ++i) {
                const char a = char(view[i].unicode());
                const char b = key[i];
                if (b == 0)
                    return false;
                if (a == b)
                    continue;
                if (!anyCase)
                    return false;
                const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                if (lower(a) != lower(b))
                    return false;
            }
            return key[i] == 0;
        };
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < AEnum.keyCount(); ++i)
                if (same(AEnum.key(i), pass == 1)) {
                    *AFound = true;
                    return AEnum.value(i);
                }
        return 0;
    }
    const QByteArray name = AName.trimmed().toUtf8();
    *AFound = false;
    if (name.isEmpty())
        return 0;
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (name == AEnum.key(i)) {
            *AFound = true;
            return AEnum.value(i);
        }
    for (int i = 0; i < AEnum.keyCount(); ++i)
        if (qstricmp(name.constData(), AEnum.key(i)) == 0) {
            *AFound = true;
            return AEnum.value(i);
        }
    return 0;
}

#include "moc_UWireTypes.cpp"
