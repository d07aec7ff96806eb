/*
 * Keeps a freehand drawing both as a list of points and as the text of that list, and paints it
 * through a cached picture. The editor opened by a double-click is handed a callback object that
 * reads the points and writes them back through SetPointList, which renews the text and commits
 * the edit. SetPointListContent goes the other way, from text to points. PrepareDraw renders the
 * strokes when no picture is cached and DrawComponent copies it out, so a change to points, colour
 * or thickness has to drop the picture.
 */
#include "components/kinds/UWireGraffiti.h"
#include "components/model/UEditSession.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UGraffitiCanvas.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWorkerCanvas.h"
#include "Tavren/Tavren.HandledException.h"

namespace {
constexpr TAlphaColor kEmptyFrameColor = 0xFF41C7D6;

// Turns NaN and infinity into 0, since either would spoil the extents that PrepareDraw takes from
// the points.
float FiniteOrZero(double AValue)
{
    return std::isfinite(AValue) ? float(AValue) : 0.f;
}
} // namespace

// ---- points ----

TGraffitiPoint TGraffitiPoint::ReadString(const QString& AText)
{
    const auto fail = [] { throw Exception(QStringLiteral("TGraffitiPoint, invalid string.")); };
    if (!AText.startsWith(u'(') || !AText.endsWith(u')'))
        fail();
    QString inner = AText;
    inner.remove(u'(');
    inner.remove(u')');
    const QStringList parts = inner.split(u',');
    // Fields after the third are ignored; fewer than three make the piece invalid.
    if (parts.size() < 3)
        fail();
    bool ok = false;
    // The type is read strictly, unlike the coordinates: it decides where strokes begin, so a bad
    // one rejects the whole point.
    const int type = parts[2].trimmed().toInt(&ok);
    if (!ok)
        fail();
    // A number that does not read (or is not finite) is 0.
    return {FiniteOrZero(StrToFloatDefInv(parts[0], 0)), FiniteOrZero(StrToFloatDefInv(parts[1], 0)), type};
}

// Gives the form ReadString accepts, with the type last, such as "(10,20,1)".
QString TGraffitiPoint::WriteString() const
{
    return u'(' + FloatToStrInv(X) + u',' + FloatToStrInv(Y) + u',' + QString::number(CoordinateType) + u')';
}

QString GraffitiPointsToText(const TGraffitiPointList& APoints)
{
    QStringList texts;
    texts.reserve(APoints.size());
    for (const TGraffitiPoint& p : APoints)
        texts << p.WriteString();
    return texts.join(u'|');
}

TGraffitiPointList GraffitiPointsFromText(const QString& AText)
{
    // Splitting an empty text would still give one empty piece, which ReadString would reject and
    // the handler would log.
    TGraffitiPointList points;
    if (AText.isEmpty())
        return points;
    for (const QString& piece : AText.split(u'|')) {
        try {
            points.append(TGraffitiPoint::ReadString(piece));
        } catch (const std::exception&) {
            // A piece that does not read is left out; the rest of the drawing stays.
            LogHandledException(QStringLiteral("GraffitiPointsFromText"), TLevel::Debug());
        }
    }
    return points;
}

// A point of type 1 starts a new stroke and any other type extends the current one. Types 1, 0, 0,
// 1 therefore give a path through three points and then a dot.
void DrawGraffitiStrokes(QPainter& ACanvas, const TGraffitiPointList& APoints, const QPointF& AOffset)
{
    QPainterPath path;
    int count = 0;
    const auto flush = [&] {
        // A zero-length path draws nothing: a single point is drawn as the pen's round dot.
        if (count == 1)
            ACanvas.drawPoint(path.currentPosition());
        else if (count > 0)
            ACanvas.drawPath(path);
        path = QPainterPath();
        count = 0;
    };
    for (const TGraffitiPoint& p : APoints) {
        const QPointF at = QPointF(p.X, p.Y) + AOffset;
        if (p.CoordinateType == 1) {
            flush();
            // Only the start is moved by half a pixel, so a following point at the same position
            // still makes a segment with some length.
            path.moveTo(at + QPointF(0.5, 0.5));
        } else {
            path.lineTo(at);
        }
        ++count;
    }
    // No further start point follows the last stroke, so it has to be drawn here.
    flush();
}

// Finds where the line from AInside to AOutside leaves the rectangle from (0,0) to ASize, or gives
// (-1,-1) when no crossing is found. With size 100 by 100, inside (50,50) and outside (150,70),
// the slope is 0.2 and the result is (100,60).
QPointF GraffitiBorderPoint(const QSizeF& ASize, const QPointF& AInside, const QPointF& AOutside)
{
    const double L = 0, T = 0, R = ASize.width(), B = ASize.height();
    const QPointF P = AInside, Q = AOutside;
    const QPointF none(-1, -1);
    if (P.x() == L || P.x() == R || P.y() == T || P.y() == B)
        return P;
    if (Q.x() == L || Q.x() == R || Q.y() == T || Q.y() == B)
        return Q;
    // A vertical line is settled here because the slope below would divide by zero.
    if (Q.x() == P.x()) {
        if (Q.y() <= T)
            return {P.x(), T};
        if (Q.y() >= B)
            return {P.x(), B};
        return none;
    }
    // A horizontal line has slope 0, by which atY would divide.
    if (Q.y() == P.y()) {
        if (Q.x() <= L)
            return {L, P.y()};
        if (Q.x() >= R)
            return {R, P.y()};
        return none;
    }
    const double k = (Q.y() - P.y()) / (Q.x() - P.x());
    const auto atX = [&](double x) { return QPointF(x, P.y() + k * (x - P.x())); };
    const auto atY = [&](double y) { return QPointF(P.x() + (y - P.y()) / k, y); };
    const auto sideCrossing = [&]() -> QPointF {
        if (Q.x() <= L) {
            const QPointF c = atX(L);
            return c.y() >= T && c.y() <= B ? c : none;
        }
        if (Q.x() >= R) {
            const QPointF c = atX(R);
            return c.y() >= T && c.y() <= B ? c : none;
        }
        return none;
    };
    // The top or bottom edge is tried first, and a crossing beyond the corners passes on to the
    // sides. From (50,50) to (250,150) in a 100 by 100 box, the bottom is met at x = 150, so the
    // right side gives (100,75).
    if (Q.y() < T || Q.y() > B) {
        const QPointF c = atY(Q.y() < T ? T : B);
        if (c.x() >= L && c.x() <= R)
            return c;
        if (Q.x() < L || Q.x() > R)
            return sideCrossing();
        return none;
    }
    return sideCrossing();
}

// ---- the editor's view of the graffiti ----

QVariant TGraffitiCallback::GetComponentValue()
{
    return QVariant::fromValue(FGraffiti->PointList());
}

void TGraffitiCallback::SetComponentValue(const QVariant& AValue)
{
    FGraffiti->SetPointList(AValue.value<TGraffitiPointList>());
}

// Marks the current page as modified, if there is one, before announcing the change; without a
// canvas there is nothing to tell.
void TGraffitiCallback::BeforeCloseEditor()
{
    IPageWorkerCanvas* canvas = WorkerCanvas(FGraffiti);
    if (!canvas)
        return;
    if (canvas->HasCurrentPage())
        canvas->SetCurrentPageModified();
    canvas->ContentChanged(FGraffiti, TPageContentChangedType::CcComProperyChanged);
}

float TGraffitiCallback::GetStrokeThickness()
{
    return FGraffiti->StrokeThickness()->Value();
}

TAlphaColor TGraffitiCallback::GetStrokeColor()
{
    return FGraffiti->GetColor();
}

float TGraffitiCallback::GetMasterScaleValue()
{
    IPageWorkerLayer* layer = FGraffiti->PageLayer();
    return layer ? layer->GetScaleValue() : 1.f;
}

// ---- the kind ----

TWireGraffiti::TWireGraffiti()
    : FStrokeThickness(std::make_unique<TRange>(6.f, 1.f, 20.f, 1.f)), FCallback(std::make_unique<TGraffitiCallback>(this))
{
}

// The editor was given raw pointers to this component and to FCallback, so it must be discarded
// before the members are destroyed. An editor belonging to another component is left alone.
TWireGraffiti::~TWireGraffiti()
{
    // An editor open on this drawing goes with it, without committing.
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        if (auto* editor = dynamic_cast<TGraffitiCanvas*>(canvas->CurrentComponentEditor());
            editor && editor->Component() == this)
            editor->Discard();
}

void TWireGraffiti::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The base setter is called directly, which skips the cache drop and repaint of the override.
    TWireComponent::SetColor(0xFFFF0000);
    SetSize(QSizeF(400, 400));
}

// True while the canvas has an editor open, whichever component that editor belongs to.
bool TWireGraffiti::IsEditStatus() const
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    return canvas && canvas->CurrentComponentEditor();
}

// Leaves FPointListContent as it was; SetPointList writes it anew once the new points are in.
void TWireGraffiti::ClearPointList()
{
    FPointList.clear();
    DropDrawCache();
}

void TWireGraffiti::SetPointListContent(const QString& AValue)
{
    FPointList = GraffitiPointsFromText(AValue);
    // The text is rebuilt from the points that were read, so rejected pieces vanish from it and it
    // matches the list. No edit is committed on this path, which loading also uses.
    FPointListContent = GraffitiPointsToText(FPointList);
    DropDrawCache();
    Repaint();
}

// AValue must not be FPointList itself, because the old points are cleared before it is read.
void TWireGraffiti::SetPointList(const TGraffitiPointList& AValue)
{
    const QString old = FPointListContent;
    ClearPointList();
    const int indent = FCallback->GetMasterIndentSize();
    for (const TGraffitiPoint& p : AValue)
        FPointList.append(p.Clone(float(indent), float(indent)));
    Repaint();
    FPointListContent = GraffitiPointsToText(FPointList);
    // An editor closed without a change yields the same text and so commits no edit.
    if (FPointListContent == old)
        return;
    // The drawing is shown as drawn; on a page the step's redo sets it from its text.
    if (auto session = EditSessionOf(this))
        session->CommitLiveEdit(this, {{QStringLiteral("PointListContent"), old}});
}

void TWireGraffiti::SetStrokeThickness(TRange* AValue)
{
    if (!AValue)
        return;
    // Only the number is copied; the caller's range object is not kept.
    FStrokeThickness->SetValue(AValue->Value());
    DropDrawCache();
    Repaint();
}

void TWireGraffiti::SetColor(TAlphaColor AValue)
{
    // The colour is painted into the cached picture, so a repaint alone would still show the old
    // one.
    TWireComponent::SetColor(AValue);
    DropDrawCache();
    Repaint();
}

void TWireGraffiti::DoDoubleClickAfterSelected()
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    if (!canvas || GetIsPreview() || canvas->CurrentComponentEditor())
        return;
    auto* editor = new TGraffitiCanvas(this, FCallback.get());
    // The editor is registered before it is shown, and from then on the check above refuses a
    // second one.
    canvas->SetCurrentComponentEditor(editor);
    editor->ShowEditor(this);
}

void TWireGraffiti::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseDown(AButton, AShift, AX, AY);
    if (AButton == Qt::LeftButton && AShift.testFlag(TShiftStateFlag::ssDouble) && !GetIsPreview() && IsSelected())
        DoDoubleClickAfterSelected();
}

// ---- painting ----

void TWireGraffiti::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    // An existing picture is reused as it is, which is why the setters drop it.
    if (FPointList.isEmpty() || !FBitmap.isNull())
        return;
    // The extents start at 0 because the picture's origin is the component's top left corner;
    // negative coordinates do not enlarge it.
    float maxX = 0, maxY = 0;
    for (const TGraffitiPoint& p : FPointList) {
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    const float t = FStrokeThickness->Value();
    // Only what the component shows is cached: a point far away must not allocate a huge picture.
    const double w = std::min<double>(maxX, Width()) + std::max(t, 0.f);
    const double h = std::min<double>(maxY, Height()) + std::max(t, 0.f);
    // Points reaching 120 by 80 in a 400 by 400 component with thickness 6 give a picture of 127
    // by 87 pixels. The added one rounds up and keeps both sides at least 1.
    FBitmap = QImage(int(std::trunc(w)) + 1, int(std::trunc(h)) + 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before the strokes go on.
    FBitmap.fill(Qt::transparent);
    QPainter p(&FBitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The round cap is what makes a single point appear as a round dot.
    QPen pen(QColor::fromRgba(GetColor()), t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    DrawGraffitiStrokes(p, FPointList);
}

void TWireGraffiti::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    // An empty drawing shows a frame and a hint while editing, and nothing of its own in the
    // preview.
    if (FPointList.isEmpty()) {
        if (GetIsPreview())
            return;
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(kEmptyFrameColor), 0.5));
        ACanvas.drawRect(SnapRectToHalfPixel(GetContentRect()));
        QFont font(TWireComModelManager::Instance().FontFamily());
        font.setPixelSize(12);
        ACanvas.setFont(font);
        ACanvas.setPen(QColor(Qt::black));
        ACanvas.drawText(LocalRect(), Qt::AlignCenter | Qt::TextWordWrap, MessageTexts[msgComDefaultTextDoubleToEdit]);
        return;
    }
    if (FBitmap.isNull())
        return;
    // Source and target are the same rectangle, so the picture is cropped to the component and
    // never scaled.
    const QRectF part(0, 0, std::min<double>(Width(), FBitmap.width()), std::min<double>(Height(), FBitmap.height()));
    ACanvas.drawImage(part, FBitmap, part);
}

// ---- stored keys ----

void TWireGraffiti::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("strokeThickness"), FStrokeThickness->Value());
    // Writes the kept text rather than the list, which is why every change of the points has to
    // renew it.
    r.WriteXmlString(QStringLiteral("pointList"), FPointListContent);
}

void TWireGraffiti::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Taken as stored, even outside the inspector's range; a value that is no number keeps
    // the current width.
    const float t = r.ReadXmlFloat(QStringLiteral("strokeThickness"));
    // NaN fails the finite test, so the thickness set earlier stays; 0 is accepted.
    if (std::isfinite(t) && t >= 0)
        FStrokeThickness->SetValue(t);
    DropDrawCache();
    // Comes after the thickness so that the repaint it requests finds both values in place.
    SetPointListContent(r.ReadXmlString(QStringLiteral("pointList")));
}
