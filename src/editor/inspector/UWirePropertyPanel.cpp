/*
 * Builds a row of title, state button and editor for the properties a panel accepts, then shows,
 * fills and sizes those rows for a selection. The derived constructors put their name filters into
 * the builder and may change the layout mode; Initia has to run after that and before the first
 * load, since it makes the rows from those filters. A load replaces the builder's property
 * objects, ties them to rows, hides the rows left without one and arranges the rest. The builder
 * owns the property objects, so a row's pointer to one holds only until the next load.
 */
#include "editor/inspector/UWirePropertyPanel.h"

#include <QPainter>
#include <QSet>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireComBase.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"

namespace {
constexpr int kRowHeight = 22;
constexpr int kRowGap = 4;

// A row's title width, item width and whether it has a title.
float TitleWidthOf(const TPropMapEntry& AEntry)
{
    if (AEntry.Title.isEmpty())
        return 0;
    return AEntry.TitleWidth > 0 ? AEntry.TitleWidth : 100;
}

// Zero or a negative size in the map means 100. Only the side-by-side layout uses this width;
// stacked rows take theirs from the parent or the group.
float ItemWidthOf(const TPropMapEntry& AEntry)
{
    return AEntry.PropItemSize > 0 ? AEntry.PropItemSize : 100;
}
} // namespace

// Makes no rows yet: the derived constructors still have to set the name lists and the layout mode
// that Initia reads.
TWirePropPanelBase::TWirePropPanelBase(QWidget* AOwner, bool AHasGroups)
    : TKvAccordion(AOwner), FBuilder(std::make_unique<TPropertyValueBuidler>()), FHasGroups(AHasGroups)
{
    FBuilder->MasterPanel = this;
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    setPalette(p);
    connect(this, &TKvAccordion::ItemExpandChanged, this, [this](QObject*, bool AIsExpand, TKvAccordionItem* AItem) {
        // ApplyExpandStates opens and closes groups itself; without this check, restoring the
        // stored states would write them back as if the user had toggled them.
        if (FApplyingExpand)
            return;
        QString typeID;
        // The state is kept per category and component type under the key "category_type". A mixed
        // selection has no single type, so its toggles are not stored.
        if (FBuilder->IsSelSameTypeCom(typeID))
            GetAppOption()->GetWorker()->PropPanelCategoryExpandState->Push(AItem->ID() + QLatin1Char('_') + typeID,
                                                                            AIsExpand);
    });
}

TWirePropPanelBase::~TWirePropPanelBase()
{
    // The rows go with the panel; the property objects must not outlive their editors.
    FBuilder->ClearPropObjects();
}

void TWirePropPanelBase::Initia()
{
    const TPropertyValueBuidler& b = *FBuilder;
    const auto has = [](const QStringList& AList, const QString& AName) { return AList.contains(AName, Qt::CaseInsensitive); };
    QSet<QString> seen;
    FPropList.clear();
    for (const TPropMapEntry& e : TPropMap::GetItems()) {
        // Names compare without regard to case. An empty include list lets every name through,
        // while a filled one admits only its own: with "X,Y", "Width" is dropped. Names starting
        // with an underscore never get a row.
        if (has(b.ExcludeDefaultPropsList, e.Name) || (!b.IncludeOnlyPropsList.isEmpty() && !has(b.IncludeOnlyPropsList, e.Name))
            || (!b.ExcludePropsList.isEmpty() && has(b.ExcludePropsList, e.Name)) || e.Name.startsWith(QLatin1Char('_')))
            continue;
        // A name the map lists twice gets one row: look-ups find the first.
        if (seen.contains(e.Name.toLower()))
            continue;
        seen.insert(e.Name.toLower());
        FPropList.push_back(e);
    }
    // Entries without a category join that of the map's first entry, even if this panel filtered
    // that entry out.
    const QString firstCategory = TPropMap::Count() > 0 ? TPropMap::GetFirstItem().CategoryID : QString();
    if (FHasGroups) {
        // Groups come from the accepted entries alone, so none is made without a row, and they
        // follow the order in which their categories first appear.
        for (const TPropMapEntry& e : FPropList) {
            const QString id = e.CategoryID.isEmpty() ? firstCategory : e.CategoryID;
            if (FindItem(id))
                continue;
            TKvAccordionItem* item = AddAccordionItem(id, false);
            item->Content()->SetPadding(Items().size() == 1 ? 0 : 4, 4, 0, 6);
        }
    }
    for (const TPropMapEntry& e : FPropList) {
        QWidget* parent = this;
        if (FHasGroups) {
            TKvAccordionItem* item = FindItem(e.CategoryID.isEmpty() ? firstCategory : e.CategoryID);
            if (!item)
                throw Exception(QStringLiteral("Prop' AccordionItem can not found."));
            parent = item->Content();
        }
        auto* row = new TPropLayout(parent);
        row->setObjectName(QStringLiteral("Row_") + e.Name);
        row->Entry = e;
        // This editor needs a double row, 44 pixels instead of 22; SizeRow repeats the same rule.
        row->resize(row->width(), e.Name == QLatin1String("ArrowPointShowModes") ? 2 * kRowHeight : kRowHeight);
        row->setProperty("KvMarginBottom", FLayoutMode == TDirection::SmVert ? kRowGap : 0);
        row->LeftLayout = new QWidget(row);
        row->TextControl = new QLabel(e.Title, row->LeftLayout);
        QFont f = row->TextControl->font();
        f.setPixelSize(11);
        row->TextControl->setFont(f);
        row->TextControl->setWordWrap(false);
        row->StateButton = new TStateButton(row->LeftLayout);
        row->StateButton->setObjectName(QStringLiteral("State_") + e.Name);
        row->StateButton->PropName = e.Name;
        row->StateButton->hide();
        // The popup works with a builder of its own, so it needs the selection before it opens.
        // The list is read at click time and therefore follows later loads. The popup point is the
        // button's lower left corner in window coordinates.
        row->StateButton->OnClick = [this](TStateButton* AButton) {
            TWirePropStateManager* states = GetPropStateManager();
            const QList<TWireComponent*> coms = FBuilder->ComList();
            states->Builder()->SetCurrentComList(&coms);
            QWidget* form = AButton->window();
            states->Popup(AButton->PropName, AButton, AButton->mapTo(form, QPoint(0, AButton->height())));
        };
        // May be null for a control class without an editor. The row is cached all the same, and
        // LoadProperties then leaves it hidden.
        row->Editor = FBuilder->CreatePropControl(row, e.Name);
        row->hide();
        // The cache keeps map order, which ArrangeRows uses as the order on screen.
        FCache.push_back({e.Name, row->Editor, row});
    }
    ApplyExpandStates();
    if (FLayoutMode == TDirection::SmHori)
        setFixedHeight(kRowHeight);
}

TPropLayout* TWirePropPanelBase::RowOf(const QString& APropName) const
{
    for (const TPropControlCache& c : FCache)
        if (c.Name.compare(APropName, Qt::CaseInsensitive) == 0)
            return c.Row;
    return nullptr;
}

// Opens every group for a mixed selection, and otherwise restores the state stored for the type.
// FApplyingExpand must stay set around the loop to mute the handler from the constructor.
void TWirePropPanelBase::ApplyExpandStates()
{
    if (!FHasGroups)
        return;
    QString typeID;
    const bool same = FBuilder->IsSelSameTypeCom(typeID);
    TMapBoolean* states = GetAppOption()->GetWorker()->PropPanelCategoryExpandState;
    FApplyingExpand = true;
    for (TKvAccordionItem* item : Items())
        item->SetIsExpand(!same || states->Get(item->ID() + QLatin1Char('_') + typeID));
    FApplyingExpand = false;
}

void TWirePropPanelBase::LoadProperties(const QList<TWireComponent*>& AComList)
{
    if (FBuilder->IsPropNotifyPageWorker)
        return;
    FBuilder->ClearPropObjects();
    // BuildComPropjects raises an error for an empty list, so the load ends here, without calling
    // OnLoadFinished.
    if (AComList.isEmpty())
        return;
    FBuilder->SetCurrentComList(&AComList);
    FBuilder->BuildComPropjects();
    ApplyExpandStates();
    // Each flag survives only if all components can be sized that way. If one of two allows both
    // directions and the other only horizontal, Width stays editable and Height is shown disabled.
    bool hori = true;
    bool vert = true;
    for (TWireComponent* c : AComList) {
        hori = hori && c->SizeModes().testFlag(TDirection::SmHori);
        vert = vert && c->SizeModes().testFlag(TDirection::SmVert);
    }
    // States: not for containers, nor for components with several link areas.
    bool states = true;
    // One component that fails turns the state buttons off for the whole selection: link counts of
    // 1 and 2 give none.
    for (TWireComponent* c : AComList)
        states = states && !dynamic_cast<ICompositeCom*>(c) && c->Links()->Count() == 1;
    QSet<TPropLayout*> shown;
    for (const auto& obj : FBuilder->PropObjects()) {
        TPropLayout* row = RowOf(obj->PropName());
        if (!row || !row->Editor) {
            // No editor for this property: the row stays hidden, the rest still load.
            TLogger::GetInstance()->Warn(QStringLiteral("No property editor. Com's ClassName: ")
                                         + QString::fromLatin1(AComList.back()->metaObject()->className())
                                         + QStringLiteral(", Property Name: ") + obj->PropName()
                                         + QStringLiteral(", Current Panel: ")
                                         + QString::fromLatin1(metaObject()->className()));
            continue;
        }
        // A refused row never enters "shown", so the loop below hides it and clears its pointer.
        if (!FBuilder->AssignValueToPropControl(row->Editor, obj.get()))
            continue;
        row->PropObject = obj.get();
        obj->TitleControl = row->TextControl;
        const bool enabled = obj->PropName() == QLatin1String("Width")    ? hori
            : obj->PropName() == QLatin1String("Height")                   ? vert
                                                                            : true;
        row->setEnabled(enabled);
        obj->Enabled = enabled;
        const bool stateShown = states && row->Entry.IsSupportState;
        // Asked relative to the row, because the row itself may still be hidden at this point and
        // isVisible would then report false for a button that is switched on.
        if (row->StateButton->isVisibleTo(row) != stateShown)
            row->StateButton->setVisible(stateShown);
        if (stateShown)
            row->StateButton->RefreshFlag(AComList.back());
        shown.insert(row);
    }
    // Only rows whose visibility changes are touched.
    for (const TPropControlCache& c : FCache) {
        // A row not filled by this load may still point to an object deleted by ClearPropObjects
        // above, so its pointer is reset.
        const bool visible = shown.contains(c.Row);
        if (!visible)
            c.Row->PropObject = nullptr;
        if (c.Row->isVisibleTo(c.Row->parentWidget()) != visible)
            c.Row->setVisible(visible);
    }
    // Has to follow the visibility changes, since hidden rows take no space.
    ArrangeRows();
    RefreshLayoutAfterLoadProperties();
    if (OnLoadFinished)
        OnLoadFinished();
}

void TWirePropPanelBase::SizeRow(TPropLayout* ARow)
{
    const TPropMapEntry& e = ARow->Entry;
    const float title = TitleWidthOf(e);
    const float item = ItemWidthOf(e);
    const float state = ARow->StateButton && !ARow->StateButton->isHidden() ? 18 : 0;
    const int h = e.Name == QLatin1String("ArrowPointShowModes") ? 2 * kRowHeight : kRowHeight;
    // "left" is where the editor starts. Stacked rows reserve the 18 pixels of the state button
    // even when it is hidden, so equal title widths keep editors aligned: a title of 80 gives 100.
    // Side by side, only a shown button takes room: no title, a button and an item of 100 make a
    // row of 118.
    float left = 0;
    if (FLayoutMode == TDirection::SmVert)
        left = title > 0 ? title + 18 + 2 : 2;
    else
        left = title + state + (title > 0 ? 2 : 0);
    // A grouped row keeps the width its group gave it (inside the group's padding).
    const int width = FLayoutMode != TDirection::SmVert ? int(left + item)
        : FHasGroups                                    ? ARow->width()
                                                        : ARow->parentWidget()->width() - int(ARow->x());
    // However narrow the panel gets, at least 10 pixels remain for the editor.
    ARow->resize(std::max(width, int(left) + 10), h);
    ARow->LeftLayout->setGeometry(0, 0, int(left), h);
    ARow->TextControl->setGeometry(0, 0, int(title), h);
    // A row without a title shows no empty title beside its editor.
    ARow->TextControl->setVisible(title > 0);
    if (ARow->StateButton)
        ARow->StateButton->setGeometry(int(title), 0, 18, h);
    if (QWidget* ed = ARow->Editor) {
        const int rest = ARow->width() - int(left);
        // An editor marked "wfFill" takes all the remaining space. Others keep their own size, cut
        // to the row and centred vertically: a height of 18 in a row of 22 starts at 2.
        if (ed->property("wfFill").toBool())
            ed->setGeometry(int(left), 0, rest, h);
        else
            ed->setGeometry(int(left), (h - std::min(h, ed->height())) / 2, std::min(ed->width(), rest), std::min(h, ed->height()));
    }
}

void TWirePropPanelBase::ArrangeRows()
{
    if (FHasGroups) {
        // The groups place their rows inside their padding first; each row then fits its
        // editor into the width it got.
        ReCalcLayout();
        for (const TPropControlCache& c : FCache)
            if (!c.Row->isHidden())
                SizeRow(c.Row);
        // The second pass lets the groups take up the row sizes that SizeRow has just set.
        ReCalcLayout();
        return;
    }
    int pos = 0;
    int line = 0;
    for (const TPropControlCache& c : FCache) {
        if (c.Row->isHidden())
            continue;
        if (FLayoutMode == TDirection::SmVert) {
            c.Row->move(0, pos);
            c.Row->resize(width(), c.Row->height());
            SizeRow(c.Row);
            // QRect::bottom is the last pixel inside, hence the 1: a first row of 22 ends at 21
            // and the next starts at 26.
            pos = c.Row->geometry().bottom() + 1 + kRowGap;
        } else {
            // The width must be known before the wrap test. In a panel of 240, two rows of 120 do
            // not share a line, as the second would start at 124 and end at 244. A row at position
            // 0 never wraps, so an overwide one leaves no empty line before it.
            SizeRow(c.Row);
            // A row that would pass the panel's right edge starts the next line.
            if (pos > 0 && pos + c.Row->width() > width()) {
                pos = 0;
                ++line;
            }
            c.Row->move(pos, line * (kRowHeight + kRowGap));
            pos = c.Row->geometry().right() + 1 + kRowGap;
        }
    }
    // "pos" includes a gap after the last row, which is taken off: two rows give 52 - 4 = 48. With
    // no visible rows the result would be -4, so it is held at 0.
    if (FLayoutMode == TDirection::SmVert)
        setMinimumHeight(std::max(0, pos - kRowGap));
    else
        setFixedHeight((line + 1) * kRowHeight + line * kRowGap);
}

void TWirePropPanelBase::resizeEvent(QResizeEvent* AEvent)
{
    TKvAccordion::resizeEvent(AEvent);
    // A new width can move the line breaks. Without groups, the height set there depends only on
    // the width and the rows, so a further resize at the same width changes nothing.
    ArrangeRows();
}

void TWirePropPanelBase::UpdatePropControlValue(const QStringList& APropNames)
{
    FBuilder->IsUpdateProperties = true;
    // The destructor lowers the flag on every way out, including the early return below and an
    // exception.
    const struct Reset {
        TPropertyValueBuidler* B;
        ~Reset() { B->IsUpdateProperties = false; }
    } reset{FBuilder.get()};
    TWireComponent* com = FBuilder->CurrentCom();
    if (!com || FBuilder->ComList().isEmpty())
        return;
    for (const QString& n : APropNames)
        if (TWirePropObject* o = FBuilder->FindPropObject(n); o && o->PropControl)
            FBuilder->RefreshControlValue(o);
}

void TWirePropPanelBase::RefreshStateFlags()
{
    TWireComponent* com = FBuilder->CurrentCom();
    for (const TPropControlCache& c : FCache)
        if (c.Row->StateButton && !c.Row->StateButton->isHidden())
            c.Row->StateButton->RefreshFlag(com);
}

// Lasts until the next load, which decides the enabled state of its rows anew. Does nothing if the
// current selection has no such property or it has no editor.
void TWirePropPanelBase::SetPropEnable(const QString& APropName, bool AValue)
{
    TWirePropObject* o = FBuilder->FindPropObject(APropName);
    if (!o || !o->PropControl)
        return;
    if (TPropLayout* row = RowOf(APropName)) {
        row->setEnabled(AValue);
        row->update();
    }
    o->Enabled = AValue;
}

// Returns false if the property has no object, editor or row at present. Callers changing several
// rows can pass false for AIsUpdateAtOnce until the last one, so that the rows are arranged once.
// A later load sets the visibility again.
bool TWirePropPanelBase::SetPropVisible(const QString& APropName, bool AValue, bool AIsUpdateAtOnce)
{
    TWirePropObject* o = FBuilder->FindPropObject(APropName);
    TPropLayout* row = RowOf(APropName);
    if (!o || !o->PropControl || !row)
        return false;
    row->setVisible(AValue);
    o->Visible = AValue;
    if (FLayoutMode == TDirection::SmVert)
        row->setProperty("KvMarginBottom", AValue ? 1 : 0);
    if (AIsUpdateAtOnce)
        ArrangeRows();
    return true;
}

void TWirePropPanelBase::ResetPropTitleString()
{
    for (const TPropControlCache& c : FCache) {
        TPropMapEntry e;
        if (!TPropMap::GetItem(c.Name, e))
            continue;
        // TitleWidthOf reads the title in the entry, so it must change along with the label. Rows
        // are not arranged again here; their widths depend on whether a title is empty, not on its
        // length.
        c.Row->Entry.Title = e.Title;
        c.Row->TextControl->setText(e.Title);
    }
}

// ---------------------------------------------------------------- the six panels

TCommonPropertyPanel::TCommonPropertyPanel(QWidget* AOwner) : TWirePropPanelBase(AOwner, true)
{
    ItemContentGap = 4;
    // Apart from Animate, each of these names is taken by one of the five panels below. A name
    // moved between panels has to change in both lists, or it gets two rows or none.
    Builder()->ExcludePropsList = QStringLiteral(
        "X,Y,Width,Height,LinkEvent,Animate,LinkAniAutoDelay,LinkAniDuration,TextFontFamily,TextSize,TextColor,"
        "StylesEnum,TextHAlignEnum,TextVAlignEnum,FontWeightStyle")
                                      .split(QLatin1Char(','));
}

TPositionPropertyPanel::TPositionPropertyPanel(QWidget* AOwner) : TWirePropPanelBase(AOwner, false)
{
    // The list only selects; the rows still appear in map order.
    Builder()->IncludeOnlyPropsList = QStringLiteral("X,Y").split(QLatin1Char(','));
}

TSizePropertyPanel::TSizePropertyPanel(QWidget* AOwner) : TWirePropPanelBase(AOwner, false)
{
    Builder()->IncludeOnlyPropsList = QStringLiteral("Width,Height").split(QLatin1Char(','));
}

TLinkPropertyPanel::TLinkPropertyPanel(QWidget* AOwner) : TWirePropPanelBase(AOwner, false)
{
    Builder()->IncludeOnlyPropsList = QStringLiteral("LinkEvent,LinkAniAutoDelay,LinkAniDuration").split(QLatin1Char(','));
}

TTextPropertyPanel::TTextPropertyPanel(QWidget* AOwner) : TWirePropPanelBase(AOwner, false)
{
    // Needed before Initia, which fixes the height to one row in this mode; ArrangeRows raises it
    // when the rows wrap.
    SetLayoutMode(TDirection::SmHori);
    Builder()->IncludeOnlyPropsList = QStringLiteral("TextFontFamily,TextSize,FontWeightStyle").split(QLatin1Char(','));
}

TTextPropertyPanel2::TTextPropertyPanel2(QWidget* AOwner) : TWirePropPanelBase(AOwner, false)
{
    SetLayoutMode(TDirection::SmHori);
    Builder()->IncludeOnlyPropsList =
        QStringLiteral("TextColor,StylesEnum,TextHAlignEnum,TextVAlignEnum").split(QLatin1Char(','));
}
