/*
 * Builds the page property panel and moves values between its controls and the shown page. SetPage
 * and RefreshPageSize load the stored values; a change by the user then runs UpdateApplyState,
 * which compares the ticked rows with the page and, for the all-pages choice, with the project's
 * defaults to decide whether the apply button is enabled. Apply hands the ticked values to the
 * OnApply callback and reloads the controls. The remark goes its own way: it is written to the
 * page when the memo loses focus. Two flags steer this: FIsAllow mutes the change handlers,
 * FIsCanResponseChanged keeps the button off.
 */
#include "editor/inspector/FramePageProperty.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/USysUtils.h"
#include "editor/inspector/UWirePropertyBuilder.h"

namespace {
// Longest remark the memo keeps, counted in QChar units, as both characterCount() and left()
// count.
constexpr int kRemarkMax = 5000;

// Makes a box for whole numbers. The range is left to the caller and has to be set before a value,
// because a spin box clamps what it is given to its current range.
TKvSpinBox* NewSizeBox(QWidget* AParent, const QString& AName, double AStep)
{
    auto* box = new TKvSpinBox(AParent);
    box->setObjectName(AName);
    box->setDecimals(0);
    box->setSingleStep(AStep);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Sized by the inspector's width, not by the longest number the range allows.
    box->setMinimumWidth(40);
    return box;
}

// Moves the check box and its properties into one new row widget, so hiding the row hides both;
// LoadValues relies on this for the page size. The fixed check box width lines up the property
// columns of all rows.
QWidget* Row(QWidget* AParent, TKvCheckBox* ACheck, QWidget* AProps)
{
    auto* row = new QWidget(AParent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    ACheck->setParent(row);
    ACheck->setFixedWidth(100);
    l->addWidget(ACheck);
    AProps->setParent(row);
    l->addWidget(AProps, 1);
    return row;
}

// Installs the layout on AProps itself, so it may be called once per widget: Qt refuses a second
// layout on a widget that already has one.
QHBoxLayout* PropsLayout(QWidget* AProps)
{
    auto* l = new QHBoxLayout(AProps);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    return l;
}

// Stands in for an empty stored family, both when a page is loaded and when ApplyWanted compares,
// so a page without a family of its own does not count as changed.
QString DefaultFamily()
{
    return QueryDefaultFontFamily();
}
} // namespace

TFrame_PageProperty::TFrame_PageProperty(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_PageProperty"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("VertScrollBox1"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Created without a parent because setWidget() below hands its ownership to the scroll area.
    auto* context = new QWidget;
    context->setObjectName(QStringLiteral("Lay_Context"));
    auto* v = new QVBoxLayout(context);
    // Narrow side margins: on a low screen the column shows a scroll bar beside the rows,
    // and the rows must still fit the column's usual width without scrolling sideways.
    v->setContentsMargins(4, 6, 4, 6);
    v->setSpacing(10);
    scroll->setWidget(context);

    Lbl_Properties = new QLabel(context);
    Lbl_Properties->setObjectName(QStringLiteral("Lbl_Properties"));
    v->addWidget(Lbl_Properties);

    Chk_Size = new TKvCheckBox(context);
    Chk_Size->setObjectName(QStringLiteral("Chk_Size"));
    Lay_PageSizeProp = new QWidget(context);
    Lay_PageSizeProp->setObjectName(QStringLiteral("Lay_PageSizeProp"));
    Spn_W = NewSizeBox(Lay_PageSizeProp, QStringLiteral("Spn_W"), 50);
    Spn_H = NewSizeBox(Lay_PageSizeProp, QStringLiteral("Spn_H"), 50);
    auto* times = new QLabel(QStringLiteral("\u00D7"), Lay_PageSizeProp);
    QHBoxLayout* sizeLayout = PropsLayout(Lay_PageSizeProp);
    sizeLayout->addWidget(Spn_W, 1);
    sizeLayout->addWidget(times);
    sizeLayout->addWidget(Spn_H, 1);
    Lyt_PageSize = Row(context, Chk_Size, Lay_PageSizeProp);
    Lyt_PageSize->setObjectName(QStringLiteral("Lyt_PageSize"));
    v->addWidget(Lyt_PageSize);

    Chk_Color = new TKvCheckBox(context);
    Chk_Color->setObjectName(QStringLiteral("Chk_Color"));
    Lay_BgProp = new QWidget(context);
    Lay_BgProp->setObjectName(QStringLiteral("Lay_BgProp"));
    Cob_BgColor = new TKvComboColorBox(Lay_BgProp);
    Cob_BgColor->setObjectName(QStringLiteral("Cob_BgColor"));
    Cob_BgColor->SetIsUseGradient(false);
    Cob_BgColor->SetIsUseAlpha(false);
    Cob_BgColor->SetShowArrow(true);
    Cob_BgColor->setFixedSize(44, 22);
    LSSBtn_BGColor = new QPushButton(QStringLiteral("\u21BA"), Lay_BgProp);
    LSSBtn_BGColor->setObjectName(QStringLiteral("LSSBtn_BGColor"));
    LSSBtn_BGColor->setFixedWidth(24);
    QHBoxLayout* bg = PropsLayout(Lay_BgProp);
    bg->addWidget(Cob_BgColor);
    bg->addStretch(1);
    bg->addWidget(LSSBtn_BGColor);
    v->addWidget(Row(context, Chk_Color, Lay_BgProp));

    Chk_FontSize = new TKvCheckBox(context);
    Chk_FontSize->setObjectName(QStringLiteral("Chk_FontSize"));
    Lay_FontSizeProp = new QWidget(context);
    Lay_FontSizeProp->setObjectName(QStringLiteral("Lay_FontSizeProp"));
    Sb_FontSize = NewSizeBox(Lay_FontSizeProp, QStringLiteral("Sb_FontSize"), 2);
    Sb_FontSize->setRange(8, 300);
    LSSBtn_DefaultFontSize = new QPushButton(QStringLiteral("\u21BA"), Lay_FontSizeProp);
    LSSBtn_DefaultFontSize->setObjectName(QStringLiteral("LSSBtn_DefaultFontSize"));
    LSSBtn_DefaultFontSize->setFixedWidth(24);
    QHBoxLayout* fs = PropsLayout(Lay_FontSizeProp);
    fs->addWidget(Sb_FontSize, 1);
    fs->addWidget(LSSBtn_DefaultFontSize);
    v->addWidget(Row(context, Chk_FontSize, Lay_FontSizeProp));

    Chk_FontFamily = new TKvCheckBox(context);
    Chk_FontFamily->setObjectName(QStringLiteral("Chk_FontFamily"));
    Lay_FamilyProp = new QWidget(context);
    Lay_FamilyProp->setObjectName(QStringLiteral("Lay_FamilyProp"));
    Cmb_FontFamily = new TKvComboBox(Lay_FamilyProp);
    Cmb_FontFamily->setObjectName(QStringLiteral("Cmb_FontFamily"));
    Cmb_FontFamily->setMaxVisibleItems(20);
    // The longest family name would otherwise set the panel's width.
    Cmb_FontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Cmb_FontFamily->setMinimumContentsLength(6);
    // A narrow box shows the family's start; its whole name is a tooltip away.
    connect(Cmb_FontFamily, &QComboBox::currentTextChanged, Cmb_FontFamily,
            [this](const QString& AText) { Cmb_FontFamily->setToolTip(AText); });
    Cmb_FontFamily->setToolTip(Cmb_FontFamily->currentText());
    // Filled after the tooltip connection is made, so the first family, which becomes current
    // here, gets its tooltip too.
    Cmb_FontFamily->addItems(TPropertyValueBuidler::UsableFontFamilies());
    Btn_DefaultFontFamily = new QPushButton(QStringLiteral("\u21BA"), Lay_FamilyProp);
    Btn_DefaultFontFamily->setObjectName(QStringLiteral("Btn_DefaultFontFamily"));
    Btn_DefaultFontFamily->setFixedWidth(24);
    QHBoxLayout* ff = PropsLayout(Lay_FamilyProp);
    ff->addWidget(Cmb_FontFamily, 1);
    ff->addWidget(Btn_DefaultFontFamily);
    v->addWidget(Row(context, Chk_FontFamily, Lay_FamilyProp));

    auto* applyTo = new QWidget(context);
    applyTo->setObjectName(QStringLiteral("Layout1"));
    auto* at = new QHBoxLayout(applyTo);
    at->setContentsMargins(0, 0, 0, 0);
    Lab_ApplyTo = new QLabel(applyTo);
    Lab_ApplyTo->setMinimumWidth(60);
    // Both radio buttons share the parent applyTo, which is what makes them exclude each other;
    // the nested layout plays no part in that.
    Rbt_Current = new QRadioButton(applyTo);
    Rbt_Current->setObjectName(QStringLiteral("Rbt_Current"));
    Rbt_All = new QRadioButton(applyTo);
    Rbt_All->setObjectName(QStringLiteral("Rbt_All"));
    // The two choices one above the other: side by side they widen the inspector.
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(Rbt_Current);
    choices->addWidget(Rbt_All);
    at->addWidget(Lab_ApplyTo, 0, Qt::AlignTop);
    at->addLayout(choices, 1);
    v->addWidget(applyTo);

    Btn_Apply = new QPushButton(context);
    Btn_Apply->setObjectName(QStringLiteral("Btn_Apply"));
    Btn_Apply->setMinimumWidth(66);
    Btn_Apply->setFixedHeight(30);
    Btn_Apply->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Btn_Apply);
    bottom->addSpacing(10);
    v->addLayout(bottom);

    Lab_Remark = new QLabel(context);
    v->addWidget(Lab_Remark);
    Mem_Remark = new QPlainTextEdit(context);
    Mem_Remark->setObjectName(QStringLiteral("Mem_Remark"));
    Mem_Remark->setReadOnly(true);
    Mem_Remark->setMinimumHeight(120);
    // Two filters are needed: mouse presses arrive at the memo's viewport, while focus changes
    // arrive at the memo itself. See eventFilter.
    Mem_Remark->viewport()->installEventFilter(this);
    Mem_Remark->installEventFilter(this);
    Text1 = new QLabel(Mem_Remark);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The hint lies on top of the memo, so without this a press on its text would not reach the
    // viewport and editing would not start.
    Text1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Text1->move(6, 4);
    v->addWidget(Mem_Remark);
    v->addStretch(1);

    ResetTexts();
    // The last choices of the user.
    TPagePropertyData* options = GetAppOption()->GetPagePropertyData();
    // Restored before the signals are connected below, so setting these states runs none of the
    // handlers.
    Chk_Size->setChecked(options->ApplyPageSize);
    Chk_Color->setChecked(options->ApplyPageColor);
    Chk_FontSize->setChecked(options->ApplyFontSize);
    Chk_FontFamily->setChecked(options->ApplyFontFamily);
    (options->ApplyTo == TPagePropsApplyRang::paAll ? Rbt_All : Rbt_Current)->setChecked(true);

    for (TKvCheckBox* c : {Chk_Size, Chk_Color, Chk_FontSize, Chk_FontFamily})
        connect(c, &QCheckBox::toggled, this, [this] { CheckChanged(); });
    for (QRadioButton* r : {Rbt_All, Rbt_Current})
        connect(r, &QRadioButton::toggled, this, [this] {
            // FIsAllow reads the other way round: true means the handlers keep quiet, false means
            // a change re-evaluates the apply button. The same test guards the handlers that
            // follow.
            if (!FIsAllow)
                UpdateApplyState();
        });
    for (TKvSpinBox* s : {Spn_W, Spn_H, Sb_FontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FIsAllow)
                UpdateApplyState();
        });
    connect(Cob_BgColor, &TKvComboColorBox::Changed, this, [this] {
        if (!FIsAllow)
            UpdateApplyState();
    });
    connect(Cmb_FontFamily, &QComboBox::currentIndexChanged, this, [this] {
        if (!FIsAllow)
            UpdateApplyState();
    });
    connect(LSSBtn_BGColor, &QPushButton::clicked, this, [this] {
        Cob_BgColor->SetColor(0xFFFFFFFF);
        // Called directly, so the button is right whether or not SetColor raises Changed.
        UpdateApplyState();
    });
    // The platform is asked at the time of the click, so the default follows the page shown then.
    // The button state is refreshed through the spin box's own valueChanged.
    connect(LSSBtn_DefaultFontSize, &QPushButton::clicked, this,
            [this] { Sb_FontSize->setValue(GetPlatformDefaultFontSize(Platform())); });
    connect(Btn_DefaultFontFamily, &QPushButton::clicked, this, [this] {
        const int i = Cmb_FontFamily->findText(DefaultFamily());
        // A default family that is not in the list leaves the selection as it is.
        if (i >= 0)
            Cmb_FontFamily->setCurrentIndex(i);
    });
    connect(Btn_Apply, &QPushButton::clicked, this, [this] { Apply(); });
    // characterCount() includes the document's closing paragraph separator, hence the minus one:
    // 5000 typed characters give 5001 and pass, one more gives 5002 and is cut back to 5000.
    connect(Mem_Remark, &QPlainTextEdit::textChanged, this, [this] {
        // The memo has no length limit of its own.
        if (Mem_Remark->document()->characterCount() - 1 > kRemarkMax) {
            QString text = Mem_Remark->toPlainText().left(kRemarkMax);
            // Setting the text would raise textChanged again and re-enter this handler. The cursor
            // is then moved because setPlainText puts it at the start.
            QSignalBlocker block(Mem_Remark);
            Mem_Remark->setPlainText(text);
            Mem_Remark->moveCursor(QTextCursor::End);
        }
        Text1->setVisible(Mem_Remark->toPlainText().trimmed().isEmpty());
    });
    for (QWidget* w : {Lay_PageSizeProp, Lay_BgProp, Lay_FontSizeProp, Lay_FamilyProp})
        w->setEnabled(false);
    // Unmuted for this one call so that CheckChanged also settles the apply button. Afterwards the
    // handlers stay muted until SetPage or RefreshPageSize has loaded a page.
    FIsAllow = false;
    CheckChanged();
    FIsAllow = true;
}

// Sets only texts and tooltips and touches no values, so it can be run again at any time after the
// controls exist.
void TFrame_PageProperty::ResetTexts()
{
    Btn_Apply->setText(MessageTexts[msgApply]);
    Lbl_Properties->setText(MessageTexts[msgPagePropertyStyle]);
    Chk_Size->setText(MessageTexts[msgPagePropertySize]);
    Chk_Color->setText(MessageTexts[msgPagePropertyBackground]);
    Chk_FontSize->setText(MessageTexts[msgPagePropertyFontSize]);
    Chk_FontFamily->setText(MessageTexts[msgPagePropertyFontFamily]);
    Lab_Remark->setText(MessageTexts[msgPagePropertyRemark]);
    Text1->setText(MessageTexts[msgPagePropertyClickHereEdit]);
    // The hint is in no layout, so nothing else would fit its size to a new text.
    Text1->adjustSize();
    Lab_ApplyTo->setText(MessageTexts[msgPagePropertyApplyTo]);
    Rbt_All->setText(MessageTexts[msgPagePropertyAllPages]);
    Rbt_Current->setText(MessageTexts[msgPagePropertyCurrentPage]);
    LSSBtn_DefaultFontSize->setToolTip(MessageTexts[msgPagePropertyRevertDefaultFontSize]);
    LSSBtn_BGColor->setToolTip(MessageTexts[msgPagePropertyRevertDefaultColor]);
    Btn_DefaultFontFamily->setToolTip(MessageTexts[msgPagePropertyRevertDefaultFontFamily]);
}

// Without a page or its document the answer is the web platform, so callers get a usable value in
// every case.
TWirePlatform TFrame_PageProperty::Platform() const
{
    return FPage && FPage->PageDocument() ? FPage->PageDocument()->GetWirePlatform() : TWirePlatform::WtWeb;
}

// Does nothing when the page is already shown; RefreshPageSize is the way to reload the same page.
// With a null page the controls keep their last values, but the button goes off.
void TFrame_PageProperty::SetPage(TWirePage* AValue)
{
    if (FPage == AValue)
        return;
    FPage = AValue;
    // Makes UpdateApplyState turn the button off whatever the comparison says. A newly shown page
    // therefore starts with it disabled, even if the all-pages choice finds a project default that
    // differs, until the user changes something.
    FIsCanResponseChanged = false;
    FIsAllow = true;
    LoadValues();
    UpdateApplyState();
    FIsCanResponseChanged = true;
    FIsAllow = false;
}

// Reloads even when the page is the same one. Unlike SetPage it leaves FIsCanResponseChanged
// alone, so the button follows the real comparison and may come out enabled.
void TFrame_PageProperty::RefreshPageSize(TWirePage* APage)
{
    FPage = APage;
    FIsAllow = true;
    LoadValues();
    UpdateApplyState();
    FIsAllow = false;
}

// Copies the page's values into the controls. Callers set FIsAllow first, because the setters
// below raise the same signals as the user's edits. Without a page or document the controls are
// left untouched.
void TFrame_PageProperty::LoadValues()
{
    if (!FPage || !FPage->PageDocument())
        return;
    Pages::TWirePageDocument* doc = FPage->PageDocument();
    const TWirePlatform p = Platform();
    Lay_PageSizeProp->setEnabled(Chk_Size->isChecked());
    Lay_BgProp->setEnabled(Chk_Color->isChecked());
    Lay_FontSizeProp->setEnabled(Chk_FontSize->isChecked());
    Lay_FamilyProp->setEnabled(Chk_FontFamily->isChecked());
    // The ranges come before the values, since setValue clamps: a web page stored as 400 wide
    // shows 500, but if the previous page's range were still in force the limit would be that
    // platform's.
    switch (p) {
    case TWirePlatform::WtWeb:
        Spn_W->setRange(500, 3000);
        Spn_H->setRange(200, 6000);
        break;
    case TWirePlatform::WtDesktop:
        Spn_W->setRange(200, 6000);
        Spn_H->setRange(200, 6000);
        break;
    case TWirePlatform::WtCustom:
        Spn_W->setRange(100, 6000);
        Spn_H->setRange(50, 6000);
        break;
    default:
        Spn_W->setRange(0, 6000);
        Spn_H->setRange(0, 6000);
    }
    // Other platforms get no size row. ApplyWanted and Apply name the excluded platforms instead,
    // so the lists have to be kept in step when a platform is added.
    const bool sized = p == TWirePlatform::WtWeb || p == TWirePlatform::WtDesktop || p == TWirePlatform::WtCustom;
    Lyt_PageSize->setVisible(sized);
    const QSize size = doc->PageSize();
    Spn_W->setValue(size.width());
    Spn_H->setValue(size.height());
    // A stored colour of 0 counts as not set and is shown as opaque white; ApplyWanted makes the
    // same substitution for the page.
    Cob_BgColor->SetColor(doc->BackgroundColor() ? doc->BackgroundColor() : TAlphaColor(0xFFFFFFFF));
    Sb_FontSize->setValue(doc->FontSize() > 0 ? doc->FontSize() : GetPlatformDefaultFontSize(p));
    const QString family = doc->FontFamily().trimmed().isEmpty() ? DefaultFamily() : doc->FontFamily().trimmed();
    int i = Cmb_FontFamily->findText(family);
    // A family missing from the list is appended, so the page's real choice is shown instead of
    // another one. With 30 entries it becomes index 30, the new count less one. It stays in the
    // list for later pages.
    if (i < 0 && !family.isEmpty()) {
        Cmb_FontFamily->addItem(family);
        i = Cmb_FontFamily->count() - 1;
    }
    Cmb_FontFamily->setCurrentIndex(i);
    Mem_Remark->setPlainText(doc->Remark());
    Text1->setVisible(doc->Remark().trimmed().isEmpty());
}

// Tells whether applying would change something: one ticked row that differs from the page is
// enough. For all pages a difference from the project default counts as well: with page and boxes
// at 1200 x 800 and a project default of 1024 x 768 the answer is false for the current page but
// true for all.
bool TFrame_PageProperty::ApplyWanted() const
{
    if (!FProjectManager || !FPage || !FPage->PageDocument() || !FProjectManager->GetDocument())
        return false;
    Pages::TWirePageDocument* doc = FPage->PageDocument();
    const TWireProjectParams& project = FProjectManager->GetDocument()->ProjectParam()->Params;
    const bool all = Rbt_All->isChecked();
    const TWirePlatform p = Platform();
    if (Chk_Size->isChecked() && p != TWirePlatform::WtMobile && p != TWirePlatform::WtPad && p != TWirePlatform::WtBlank) {
        const QSize typed(qRound(Spn_W->value()), qRound(Spn_H->value()));
        if (typed != doc->PageSize() || (all && typed != project.FDefaultPageSize))
            return true;
    }
    if (Chk_Color->isChecked()) {
        const TAlphaColor page = doc->BackgroundColor() ? doc->BackgroundColor() : TAlphaColor(0xFFFFFFFF);
        if (Cob_BgColor->Color() != page || (all && Cob_BgColor->Color() != project.FBackgroundColor))
            return true;
    }
    if (Chk_FontSize->isChecked()) {
        const int typed = qRound(Sb_FontSize->value());
        const int page = doc->FontSize() > 0 ? doc->FontSize() : GetPlatformDefaultFontSize(p);
        // The page's missing size falls back to the page's platform default, the project's to that
        // of the project's own platform.
        const int def = project.FDefaultFontSize > 0 ? project.FDefaultFontSize : GetPlatformDefaultFontSize(project.WirePlatform);
        if (typed != page || (all && typed != def))
            return true;
    }
    // Index -1 means no family is selected, so there is nothing to apply; Apply drops the property
    // in the same case.
    if (Chk_FontFamily->isChecked() && Cmb_FontFamily->currentIndex() >= 0) {
        const QString chosen = Cmb_FontFamily->currentText();
        const QString page = doc->FontFamily().isEmpty() ? DefaultFamily() : doc->FontFamily();
        const QString def = project.FDefaultFontFamily.isEmpty() ? DefaultFamily() : project.FDefaultFontFamily;
        if (chosen != page || (all && chosen != def))
            return true;
    }
    return false;
}

void TFrame_PageProperty::UpdateApplyState()
{
    Btn_Apply->setEnabled(FIsCanResponseChanged && ApplyWanted());
}

// Reports the ticks alone. Apply later removes the properties that the page or the selection
// cannot supply.
QList<TPageProp> TFrame_PageProperty::CheckedProps() const
{
    QList<TPageProp> props;
    if (Chk_Size->isChecked())
        props << TPageProp::PageSize;
    if (Chk_Color->isChecked())
        props << TPageProp::PageColor;
    if (Chk_FontSize->isChecked())
        props << TPageProp::FontSize;
    if (Chk_FontFamily->isChecked())
        props << TPageProp::FontFamily;
    return props;
}

// The rows follow their ticks even while FIsAllow is true; only the check of the apply button is
// muted.
void TFrame_PageProperty::CheckChanged()
{
    Lay_PageSizeProp->setEnabled(Chk_Size->isChecked());
    Lay_BgProp->setEnabled(Chk_Color->isChecked());
    Lay_FontSizeProp->setEnabled(Chk_FontSize->isChecked());
    Lay_FamilyProp->setEnabled(Chk_FontFamily->isChecked());
    if (!FIsAllow)
        UpdateApplyState();
}

void TFrame_PageProperty::Apply()
{
    // Re-evaluated first, so the test below goes by the current values and not by an earlier
    // button state.
    UpdateApplyState();
    if (!OnApply || !Btn_Apply->isEnabled())
        return;
    // Only the ticked fields are filled in; props tells the callback which of them to use. The
    // remark is passed along every time and has no entry in props.
    TPageProperties o;
    QList<TPageProp> props = CheckedProps();
    if (props.contains(TPageProp::PageSize))
        o.PageSize = QSize(qRound(Spn_W->value()), qRound(Spn_H->value()));
    if (props.contains(TPageProp::PageColor))
        o.BackgroundColor = Cob_BgColor->Color();
    if (props.contains(TPageProp::FontSize))
        o.FontSize = qRound(Sb_FontSize->value());
    if (props.contains(TPageProp::FontFamily) && Cmb_FontFamily->currentIndex() >= 0)
        o.FontFamily = Cmb_FontFamily->currentText();
    else
        props.removeAll(TPageProp::FontFamily);
    o.Remark = Mem_Remark->toPlainText();
    const TWirePlatform p = Platform();
    // The size tick may still be set from a page of another platform while the row is hidden, so
    // the property is taken out here.
    if (p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtBlank)
        props.removeAll(TPageProp::PageSize);
    OnApply(o, props, Rbt_All->isChecked());
    // Shows what the page holds after the callback. Where it took over the values, the comparison
    // finds no difference and the button goes off.
    FIsAllow = true;
    LoadValues();
    UpdateApplyState();
    FIsAllow = false;
    // The ticks and the target are remembered only here, after an apply; the constructor reads
    // them back.
    TPagePropertyData* options = GetAppOption()->GetPagePropertyData();
    options->ApplyTo = Rbt_All->isChecked() ? TPagePropsApplyRang::paAll : TPagePropsApplyRang::paCurrent;
    options->ApplyPageSize = Chk_Size->isChecked();
    options->ApplyPageColor = Chk_Color->isChecked();
    options->ApplyFontSize = Chk_FontSize->isChecked();
    options->ApplyFontFamily = Chk_FontFamily->isChecked();
}

// Ends the editing of the remark and stores it in the page without the apply button. The memo
// becomes read-only again, so the next edit needs a new press.
void TFrame_PageProperty::LeaveRemark()
{
    Mem_Remark->setReadOnly(true);
    Text1->setVisible(Mem_Remark->toPlainText().trimmed().isEmpty());
    if (!FPage || !FPage->PageDocument())
        return;
    // Compared first, so entering and leaving the memo without an edit does not mark the page as
    // modified.
    if (Mem_Remark->toPlainText() != FPage->PageDocument()->Remark()) {
        FPage->PageDocument()->SetRemark(Mem_Remark->toPlainText());
        FPage->SetIsModified(true);
    }
}

bool TFrame_PageProperty::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The first press unlocks the memo. The event is not swallowed, so the same press goes on to
    // the memo and places the cursor; later presses skip this branch because the memo is no longer
    // read-only.
    if (AWatched == Mem_Remark->viewport() && AEvent->type() == QEvent::MouseButtonPress && Mem_Remark->isReadOnly()) {
        Mem_Remark->setReadOnly(false);
        Text1->hide();
        Mem_Remark->setFocus();
    } else if (AWatched == Mem_Remark && AEvent->type() == QEvent::FocusOut) {
        LeaveRemark();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
