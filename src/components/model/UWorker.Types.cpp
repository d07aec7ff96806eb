#include "components/model/UWorker.Types.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWorkerInterface.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <algorithm>
#include <cmath>

namespace {
int FindPropertyNoCase(const QObject* AObject, const char* AName)
{
    // From the most derived class up, so that a component's own "Width" wins over the
    // graphics item's "width".
    const QMetaObject* mo = AObject->metaObject();
    for (int i = mo->propertyCount() - 1; i >= 0; --i)
        if (qstricmp(mo->property(i).name(), AName) == 0)
            return i;
    return -1;
}

} // namespace

TRadiusObject::TRadiusObject(QObject* ACom) : FRadius(std::make_unique<TRange>(0, 0, 100000, 4)), FCom(ACom)
{
    AssertCondition(ACom && ACom->inherits("TWireComponent"), QStringLiteral("The radius belongs to a component."));
}

TRadiusObject::~TRadiusObject() = default;

void TRadiusObject::SetRadius(const TRange* AValue)
{
    FRadius->CopyFrom(AValue);
    VerifyRadius();
}

void TRadiusObject::SetIsPercent(bool AValue)
{
    FIsPercent = AValue;
    VerifyRadius();
}

void TRadiusObject::InitValue(float ARadius, bool AIsPercent)
{
    FRadius->SetValue(ARadius);
    FIsPercent = AIsPercent;
    VerifyRadius();
}

float TRadiusObject::LargestRadius() const
{
    // Half the smaller side of the component. Read directly: painting asks for it, and a
    // property looked up by name on every paint costs more than the drawing around it.
    const auto* com = static_cast<const TWireComponent*>(FCom);
    return float(std::min(double(com->Width()), double(com->Height())) / 2.0);
}

float TRadiusObject::UsedRadiusValue() const
{
    if (FIsPercent)
        return FRadius->Value() * LargestRadius() / 100.0f;
    return FRadius->Value();
}

void TRadiusObject::VerifyRadius()
{
    const float limit = FIsPercent ? 100.0f : LargestRadius();
    if (std::isnan(FRadius->Value()) || FRadius->Value() > limit)
        FRadius->SetValue(limit);
    FRadius->SetMax(limit);
    // Let the property panel show the clamped value.
    auto* owner = dynamic_cast<IPageWorkerLayerOwner*>(FCom);
    IPageWorkerLayer* layer = owner ? owner->GetPageWorkerLayer() : nullptr;
    // The editor first: without one (pages being read or painted) the lookup by name is wasted.
    if (IWorkerEditor* editor = layer ? layer->GetWorkerEditor() : nullptr)
        if (FindPropertyNoCase(FCom, "Radius") >= 0)
            editor->NotifyPropertiesChange(owner->GetOwnerComponent(), {QStringLiteral("Radius")}, true);
}

// ---- icon and icon-font values ----

namespace {
// The picture of a file, refusing files above the icon limit; ok is false when the file
// could not be read.
QImage ReadIconFile(const QString& APath, bool& AOk)
{
    AOk = false;
    QFile file(APath);
    if (file.size() > kMaxIconFileBytes || !file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.read(kMaxIconFileBytes + 1);
    if (bytes.size() > kMaxIconFileBytes)
        return QImage();
    AOk = true;
    return QImage::fromData(bytes);
}
} // namespace

QImage TIconAssetData::GetBitmap()
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FBitmap.isNull() && !FURL.isEmpty() && QFileInfo::exists(FURL)) {
        bool ok = false;
        FBitmap = ReadIconFile(FURL, ok);
        if (!ok) {
            FURL.clear();
            FBitmap = QImage();
        }
    }
    return FBitmap;
}

void TIconAssetData::SetBitmap(const QImage& AValue)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBitmap = AValue.isNull() ? QImage() : AValue.copy();
}

void TIconAssetData::Assign(IIconAssetData* AAsset)
{
    if (!AAsset)
        return;
    const QImage bitmap = AAsset->GetBitmap();
    const QString id = AAsset->GetID();
    const QString url = AAsset->GetURL();
    std::lock_guard<std::mutex> lock(FLock);
    FID = id;
    FURL = url;
    FBitmap = bitmap.isNull() ? QImage() : bitmap.copy();
}

void TIconAssetData::Clear()
{
    std::lock_guard<std::mutex> lock(FLock);
    FID.clear();
    FURL.clear();
    FBitmap = QImage();
}

QVariant TIconAssetData::ToValue() const
{
    return QVariant(GetID() + QLatin1Char('#') + GetURL());
}

void TIconAssetData::ParseValue(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return;
    const QString text = AValue.toString();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    std::lock_guard<std::mutex> lock(FLock);
    if (hash < 0) {
        FID.clear();
        FURL = text;
    } else {
        FID = text.left(hash);
        FURL = text.mid(hash + 1);
    }
    // Reloaded from the new path on next use.
    FBitmap = QImage();
}

QString TIconAssetData::ToString() const
{
    throw Exception(QStringLiteral("UnKnown Error."));
}

void TSvgAssetData::Assign(const ISvgAssetData* AAsset)
{
    if (!AAsset)
        return;
    FURL = AAsset->GetURL();
    FFontName = AAsset->GetIconFontName();
    FFontCode = AAsset->GetIconFontCode();
}

void TSvgAssetData::Clear()
{
    FURL.clear();
    FFontName.clear();
    FFontCode = -1;
}

QVariant TSvgAssetData::ToValue() const
{
    return QVariant(GetIconFontName() + QLatin1Char('#') + QString::number(GetIconFontCode()) + QLatin1Char('#')
                    + GetURL());
}

void TSvgAssetData::ParseValue(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return;
    const QString text = AValue.toString();
    const qsizetype first = text.indexOf(QLatin1Char('#'));
    FFontName = first < 0 ? text : text.left(first);
    const QString rest = first < 0 ? QString() : text.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char('#'));
    bool ok = false;
    const int code = (second < 0 ? rest : rest.left(second)).toInt(&ok, 10);
    FFontCode = ok ? code : -1;
    FURL = second < 0 ? QString() : rest.mid(second + 1);
}

QString TSvgAssetData::ToString() const
{
    throw Exception(QStringLiteral("UnKnown Error."));
}
