/*
 * Carries design resources to and from page components: it applies them to existing components,
 * builds new ones, and reads a font style back as JSON. Applying goes through ApplyResToCom, which
 * picks the treatment by kind and, for a picture, by the file's content. The step pointer tells
 * the two uses apart: ApplyResToComs passes one to gather changes for undo, while CreateComFromRes
 * passes none and adds the finished component to the history as a whole.
 */
#include "online/design/UDesignResources.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "components/kinds/UWireImages.h"
#include "components/kinds/UWireSvg.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "online/design/UDesignCache.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMetaEnum>
#include <cmath>

namespace DesignResources {

namespace {

// Sets a published property and notes the change in the step when there is one.
bool SetProp(TWireComponent* ACom, const QString& AName, const QVariant& AValue, TWorkedOutStep* AStep)
{
    // The result says that the component has the property, not that its value changed. Setting a
    // colour it already has returns true and notes nothing in the step.
    if (!ACom->HasPublishedProperty(AName))
        return false;
    const QVariant old = ACom->GetComponentPropValue(AName);
    ACom->SetComponentPropValue(AName, AValue);
    // The value is read back instead of noting AValue, because the setter may store something
    // else, and redo must restore what was really there.
    if (const QVariant now = ACom->GetComponentPropValue(AName); AStep && !UndoValuesEqual(old, now))
        AStep->Value(ACom, AName, old, now);
    return true;
}

QString FontStylesText(TFontStyles AStyles)
{
    // The flags become their key names joined by "|". GetFontStyleData turns such a text back with
    // keysToValue.
    return QString::fromLatin1(QMetaEnum::fromType<TFontStyles>().valueToKeys(int(AStyles)));
}

QString HAlignName(TDesignTextAlign AAlign)
{
    switch (AAlign) {
    case TDesignTextAlign::Leading:
        return QStringLiteral("HaLeft");
    case TDesignTextAlign::Trailing:
        return QStringLiteral("HaRight");
    case TDesignTextAlign::Center:
        break;
    }
    return QStringLiteral("HaCenter");
}

// The height of one line of the component's text, rounded up.
int LineHeightOf(TWireComponent* ACom)
{
    // A component that is not a text component is measured with the application's default font.
    auto* text = qobject_cast<TWireTextComponent*>(ACom);
    const QFontMetricsF metrics(text ? text->CanvasFont() : QFont());
    return int(std::ceil(metrics.boundingRect(QStringLiteral("^p")).height()));
}

// Sets whatever font properties the component has and skips the rest; true means at least one was
// there. The |= form calls SetProp every time, where || would stop at the first success.
bool ApplyFontStyle(TWireComponent* ACom, const TFontStyleResData* AStyle, TWorkedOutStep* AStep)
{
    bool any = false;
    any |= SetProp(ACom, QStringLiteral("Color"), QVariant::fromValue<uint>(AStyle->BackgroundColor()), AStep);
    any |= SetProp(ACom, QStringLiteral("TextColor"), QVariant::fromValue<uint>(AStyle->TextColor()), AStep);
    any |= SetProp(ACom, QStringLiteral("TextSize"), AStyle->FontSize(), AStep);
    any |= SetProp(ACom, QStringLiteral("TextFontFamily"), AStyle->FontFamily(), AStep);
    any |= SetProp(ACom, QStringLiteral("TextFontStyles"), FontStylesText(AStyle->FontStyles()), AStep);
    if (ACom->HasPublishedProperty(QStringLiteral("LineSpacingMultiple"))) {
        // Measured after the size, family and styles were set, so the height belongs to the new
        // font. With a height of 20 and a line height of 10 the multiple is 30 / 20 = 1.5; with 0
        // it is 1.0. The test above 0 guards the division.
        const int h = LineHeightOf(ACom);
        if (h > 0)
            any |= SetProp(ACom, QStringLiteral("LineSpacingMultiple"), (h + AStyle->LineHeight()) / double(h), AStep);
    }
    // A component made from the style shows its sample; an existing one keeps its text.
    if (!AStep)
        any |= SetProp(ACom, QStringLiteral("Text"), AStyle->Text(), nullptr)
               || SetProp(ACom, QStringLiteral("MultilineText"), AStyle->Text(), nullptr);
    // The alignment goes to one property, with TextHAlignEnum taking precedence where the
    // component has both.
    if (ACom->HasPublishedProperty(QStringLiteral("TextHAlignEnum")))
        any |= SetProp(ACom, QStringLiteral("TextHAlignEnum"), HAlignName(AStyle->TextAlign()), AStep);
    else
        any |= SetProp(ACom, QStringLiteral("TextHAlign"), HAlignName(AStyle->TextAlign()), AStep);
    return any;
}

// Sends a notice to the observers of DesignMessages and leaves the resource as it is. Resources
// other than font styles are passed over.
void TellMissingFont(const TResDataBase* ARes)
{
    const auto* style = dynamic_cast<const TFontStyleResData*>(ARes);
    if (style && !style->ExistFont())
        DesignMessages().NotifyObservers(new TDesignMessage(MessageTexts[msgDesignSystemNotExistFontFamily]), true);
}

// The kind of a picture as its file reads, whatever ending its listing gave it: a PNG
// listed as ".gif" makes an image, a GIF listed as ".png" an animated picture. The
// reader looks at the file's first bytes only.
TResDataType PictureKindOf(const TResDataBase* ARes)
{
    const TResDataType listed = ARes->ResType();
    if (listed != TResDataType::dtPNG && listed != TResDataType::dtGIF && listed != TResDataType::dtSVG)
        return listed;
    // The cast relies on the check above, which lets just the three picture kinds through.
    QImageReader reader(static_cast<const TImageResData*>(ARes)->FileName());
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format == "gif")
        return TResDataType::dtGIF;
    if (format == "svg" || format == "svgz")
        return TResDataType::dtSVG;
    // A file the reader cannot identify keeps its listed kind. Other raster formats count as an
    // image, so a JPEG listed as ".gif" gives dtPNG.
    return format.isEmpty() ? listed : TResDataType::dtPNG;
}

// An empty text means the kind has no component type of its own, which makes CreateComFromRes
// return none for a colour.
QString TypeIDOf(TResDataType AType)
{
    switch (AType) {
    case TResDataType::dtPNG:
        return QStringLiteral("Image");
    case TResDataType::dtSVG:
        return QStringLiteral("Svg");
    case TResDataType::dtGIF:
        return QStringLiteral("Gif");
    case TResDataType::dtTEXT:
        return QStringLiteral("TextArea");
    case TResDataType::dtCOM:
    case TResDataType::dtCOLOR:
        break;
    }
    return {};
}

// New components become one step of the group's page history; off an editing page
// they simply stand.
TWireComponent* AddMade(TWireGroup* AGroup, TWireComponent* ACom)
{
    if (auto session = EditSessionOf(AGroup))
        return session->AddDraft(ACom);
    return ACom;
}

// A Wirefold package is imported as real components; another source is placed as a picture of the
// component. A package that cannot be read is logged and gives none.
TWireComponent* CreateComFromComRes(TComResData* ARes, TWireGroup* AGroup, const QPointF& APoint)
{
    if (ARes->SourceType() == TComResourceType::Wirefold) {
        QString sheet;
        try {
            sheet = ReadComPackage(ARes->SourceFileName());
        } catch (const std::exception&) {
            LogHandledException(QStringLiteral("DesignResources.CreateComFromComRes"));
            return nullptr;
        }
        if (sheet.isEmpty())
            return nullptr;
        // The import selects what it made and makes it one add of the page's history.
        TWireComList made;
        AGroup->ImportCom(sheet, made, APoint);
        // An import can make several components, of which the first is returned, or none when it
        // made nothing. No call of AddMade follows, as the import has made its own history entry.
        return made.value(0);
    }
    auto* image = qobject_cast<TWireImage*>(AGroup->CreateNewCom(QStringLiteral("Image"), APoint, QString()));
    if (!image)
        return nullptr;
    // Without the file the image component is still made, just with no picture set.
    if (QFileInfo::exists(ARes->FileName())) {
        image->SetURL(ARes->FileName());
        image->SetIsAutoSize(true);
    }
    TWireComponent* made = AddMade(AGroup, image);
    if (made)
        AGroup->SelOneItem(made);
    return made;
}

} // namespace

// False means the component does not fit the resource or the picture could not be read; it is then
// left unchanged by the picture cases. AStep is filled for font styles and colours only, so
// picture changes are not noted in it.
bool ApplyResToCom(TWireComponent* ACom, TResDataBase* ARes, const QString& APropName, TWorkedOutStep* AStep)
{
    if (!ACom || !ARes)
        return false;
    // The switch follows the file's real content, so the component must match that and not the
    // listing: a GIF listed as ".png" needs a TWireGif.
    switch (PictureKindOf(ARes)) {
    case TResDataType::dtPNG:
    case TResDataType::dtCOM: {
        auto* image = qobject_cast<TWireImage*>(ACom);
        const auto* res = static_cast<const TImageResData*>(ARes);
        if (!image)
            return false;
        const QImage bitmap = LoadScaledBitmap(res->FileName());
        // Both failures return before the size is touched, so the component does not take the
        // measures of a picture it did not get.
        if (bitmap.isNull() || !image->SetNewBitmap(bitmap, QStringLiteral(".png")))
            return false;
        // The size comes from the loaded bitmap, which may have been scaled down, and not from the
        // size listed for the resource.
        image->SetWidth(float(bitmap.width()));
        image->SetHeight(float(bitmap.height()));
        return true;
    }
    case TResDataType::dtSVG: {
        auto* svg = qobject_cast<TWireSvg*>(ACom);
        const auto* res = static_cast<const TImageResData*>(ARes);
        if (!svg)
            return false;
        svg->SetSourceURL(res->FileName());
        // A resource without a known size leaves the component's own width and height in place.
        if (!res->Size().isEmpty()) {
            svg->SetWidth(float(res->Size().width()));
            svg->SetHeight(float(res->Size().height()));
        }
        return true;
    }
    case TResDataType::dtGIF: {
        auto* gif = qobject_cast<TWireGif*>(ACom);
        const auto* res = static_cast<const TImageResData*>(ARes);
        if (!gif)
            return false;
        gif->SetURL(res->FileName());
        if (!res->Size().isEmpty()) {
            gif->SetWidth(float(res->Size().width()));
            gif->SetHeight(float(res->Size().height()));
        }
        return true;
    }
    case TResDataType::dtTEXT:
        return ApplyFontStyle(ACom, static_cast<const TFontStyleResData*>(ARes), AStep);
    case TResDataType::dtCOLOR: {
        // Without a property name a colour goes to "Color"; callers name another one, such as
        // "TextColor", to colour that instead.
        const QString name = APropName.isEmpty() ? QStringLiteral("Color") : APropName;
        return SetProp(ACom, name, QVariant::fromValue<uint>(static_cast<const TColorResData*>(ARes)->Color()), AStep);
    }
    }
    throw ETavrenError(MessageTexts[msgDesignSystemUnsupportedResType]);
}

// Applies one resource to several components as a single undoable change. True means some
// component had a matching property, even if the values were equal already.
bool ApplyResToComs(TResDataBase* ARes, const QList<TWireComponent*>& AComs, const QString& APropName)
{
    if (!ARes || AComs.isEmpty())
        return false;
    // Pictures are refused before anything is changed, since ApplyResToCom would not note their
    // changes in the step.
    if (ARes->ResType() != TResDataType::dtCOLOR && ARes->ResType() != TResDataType::dtTEXT)
        throw ETavrenError(MessageTexts[msgDesignSystemUnsupportedResType]);
    // On an editing page the whole application is one step of its history, which selects
    // nothing on undo.
    TWorkedOutStep step(AComs.first());
    step.SetSelectsOnUndo(false);
    bool changed = false;
    step.Work([&] {
        for (TWireComponent* com : AComs)
            changed |= ApplyResToCom(com, ARes, APropName, &step);
    });
    step.Commit();
    // Told once after the whole run, not per component.
    TellMissingFont(ARes);
    return changed;
}

// Makes one component at APoint, selects it and returns it, or returns none and leaves nothing
// behind when the resource does not yield one. Component resources take their own way first, as
// they may import a whole package.
TWireComponent* CreateComFromRes(TResDataBase* ARes, TWireGroup* AGroup, const QPointF& APoint)
{
    if (!ARes || !AGroup)
        return nullptr;
    if (ARes->ResType() == TResDataType::dtCOM)
        return CreateComFromComRes(static_cast<TComResData*>(ARes), AGroup, APoint);
    const TResDataType kind = PictureKindOf(ARes);
    const QString typeID = TypeIDOf(kind);
    if (typeID.isEmpty())
        return nullptr;
    if (kind == TResDataType::dtGIF) {
        QSize size;
        // An unreadable GIF is found out before a component exists, so there is nothing to remove
        // again.
        if (!TWireGif::CheckGifFile(static_cast<TImageResData*>(ARes)->FileName(), size))
            return nullptr;
    }
    TWireComponent* com = AGroup->CreateNewCom(typeID, APoint, QString());
    if (!com)
        return nullptr;
    // No step is passed: the component is not in the history yet, and its absence makes
    // ApplyFontStyle fill in the style's sample text.
    const bool applied = ApplyResToCom(com, ARes, QString(), nullptr);
    if (!applied && ARes->ResType() != TResDataType::dtTEXT) {
        // A picture that could not be read makes no empty component.
        AGroup->DeleteCom2(com, false, false);
        return nullptr;
    }
    // A picture is named as the library names it, not by its kind ("GIF Image").
    if (ARes->ResType() != TResDataType::dtTEXT && !ARes->ResName().trimmed().isEmpty())
        com->SetCaption(ARes->ResName().trimmed());
    if (ARes->ResType() == TResDataType::dtTEXT) {
        const auto* style = static_cast<const TFontStyleResData*>(ARes);
        SetProp(com, QStringLiteral("TextVAlignEnum"), QStringLiteral("VaMiddle"), nullptr);
        // A measured height of 0 means there is none to use, and the component keeps its own.
        if (style->MeasureHeight() > 0)
            com->SetHeight(style->MeasureHeight());
        TellMissingFont(ARes);
    }
    // Comes after all properties, caption and height are set, so the history gets the component in
    // its finished state.
    TWireComponent* made = AddMade(AGroup, com);
    if (made)
        AGroup->SelOneItem(made);
    return made;
}

// Reads the component's text look into AJson. It is emptied first, so a false result leaves no old
// data in it. False means no component, or one without both a font family and font styles.
bool GetFontStyleData(TWireComponent* ACom, QString& AJson)
{
    AJson.clear();
    if (!ACom)
        return false;
    TFontStyleRec rec;
    // Text components are read through their own methods. Other kinds are read by property name
    // below, where a property they lack falls back to a fixed value or the record's default.
    if (auto* text = qobject_cast<TWireTextComponent*>(ACom)) {
        rec.Name = MessageTexts[msgDesignSystemEntityTypeFontStyle];
        rec.FontSize = text->TextSize();
        rec.FontFamily = text->TextFontFamily();
        rec.TextColor = text->TextColor();
        rec.FontStyles = text->TextFontStyles();
        rec.Text = text->Text();
        const THoriAlign align = text->GetTextHAlign();
        // Left and right are named; whatever else is set counts as centred. The property branch
        // below follows the same rule.
        rec.Align = align == THoriAlign::HaLeft ? TDesignTextAlign::Leading
                    : align == THoriAlign::HaRight ? TDesignTextAlign::Trailing
                                                   : TDesignTextAlign::Center;
        const QVariant spacing = ACom->GetComponentPropValue(QStringLiteral("LineSpacingMultiple"));
        rec.LineHeight = spacing.isValid() ? qint32(std::lround(spacing.toDouble())) : 0;
        rec.BackgroundColor = ACom->GetColor();
    } else if (ACom->HasPublishedProperty(QStringLiteral("TextFontFamily"))
               && ACom->HasPublishedProperty(QStringLiteral("TextFontStyles"))) {
        rec.FontFamily = ACom->GetComponentPropValue(QStringLiteral("TextFontFamily")).toString();
        // The property holds key names joined by "|", the form FontStylesText writes, and they are
        // turned back into flags here.
        rec.FontStyles = TFontStyles::fromInt(
            QMetaEnum::fromType<TFontStyles>().keysToValue(ACom->GetComponentPropValue(QStringLiteral("TextFontStyles")).toString().toLatin1()));
        rec.TextColor = ACom->HasPublishedProperty(QStringLiteral("TextColor"))
                            ? ACom->GetComponentPropValue(QStringLiteral("TextColor")).toUInt()
                            : 0xFF000000u;
        rec.FontSize = ACom->HasPublishedProperty(QStringLiteral("TextSize"))
                           ? ACom->GetComponentPropValue(QStringLiteral("TextSize")).toInt()
                           : 12;
        if (ACom->HasPublishedProperty(QStringLiteral("TextHAlign"))) {
            const QString align = ACom->GetComponentPropValue(QStringLiteral("TextHAlign")).toString();
            rec.Align = align == QLatin1String("HaLeft") ? TDesignTextAlign::Leading
                        : align == QLatin1String("HaRight") ? TDesignTextAlign::Trailing
                                                            : TDesignTextAlign::Center;
        }
        if (ACom->HasPublishedProperty(QStringLiteral("Text")))
            rec.Text = ACom->GetComponentPropValue(QStringLiteral("Text")).toString();
    } else {
        return false;
    }
    // An empty family means the component names no font itself, so the family of the component
    // models is written and the stored style always names one where they have it.
    if (rec.FontFamily.isEmpty())
        rec.FontFamily = TWireComModelManager::Instance().FontFamily();
    AJson = rec.ToJSONString();
    return true;
}

// Gives a null image when the file is missing or cannot be read; callers test isNull. A picture
// within the limit is loaded at its own size and is not enlarged.
QImage LoadScaledBitmap(const QString& AFileName, int ALimit)
{
    if (!QFileInfo::exists(AFileName))
        return {};
    QImageReader reader(AFileName);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > ALimit || size.height() > ALimit)) {
        // The smaller ratio makes both sides fit and keeps the proportions. For 4000 x 1000 and a
        // limit of 2000 the ratios are 2 and 0.5, so 0.5 gives 2000 x 500. The scaled size must be
        // set before read() to have an effect.
        const double ratio = std::min(double(ALimit) / size.height(), double(ALimit) / size.width());
        reader.setScaledSize(QSize(int(std::floor(size.width() * ratio)), int(std::floor(size.height() * ratio))));
    }
    return reader.read();
}

} // namespace DesignResources
