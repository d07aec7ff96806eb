/*
 * A dialog that edits the look of a flow chart live. SetPresenter loads the controls from the
 * chart's parameters with FLoading set; after that each colour, check box or phone frame writes
 * its change straight into the chart, so there is nothing to confirm or undo on closing. The two
 * export choices take another path: they are read from the application options in SetPresenter and
 * written back in the destructor. The phone frames are small painted buttons whose tag stands for
 * a shell style together with the presence of volume buttons.
 */
#include "flowchart/FormFlowChartSetting.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "flowchart/UFlowChartPanel.h"
#include "flowchart/UPageFlowContent.h"

// ---- TShellStyleFrame ----

TShellStyleFrame::TShellStyleFrame(int ATag, QWidget* AParent) : QFrame(AParent), FTag(ATag)
{
    // The drawing below uses fixed insets that count on this size: the phone body gets 72 - 32 =
    // 40 by 112 - 20 = 92 pixels.
    setFixedSize(72, 112);
    setCursor(Qt::PointingHandCursor);
}

void TShellStyleFrame::SetChosen(bool AValue)
{
    if (FChosen == AValue)
        return;
    FChosen = AValue;
    update();
}

void TShellStyleFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chosen frame has all four sides with round corners; the others none.
    if (FChosen) {
        p.setPen(QPen(QColor::fromRgba(0xFF41C7D6), 1));
        p.setBrush(Qt::NoBrush);
        // A line one pixel wide lies half on each side of its path. The inset of 0.5 keeps it
        // whole inside the widget and on the pixel centres.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    TShellStyle style;
    bool buttons;
    // Takes the style from the same mapping a click uses, so the picture shows what choosing the
    // frame will set.
    TFrm_FlowChartSetting::ShellStyleOfFrame(FTag, style, buttons);
    // A small phone in the frame's style.
    const QRectF body = QRectF(rect()).adjusted(16, 10, -16, -10);
    const bool simulation = style == TShellStyle::sSimulation;
    p.setPen(QPen(QColor::fromRgba(simulation ? 0xFF333333 : 0xFF999999), 1.5));
    p.setBrush(simulation ? QColor::fromRgba(0xFF555555) : QColor::fromRgba(0xFFFAFAFA));
    p.drawRoundedRect(body, 7, 7);
    p.setPen(QPen(QColor::fromRgba(0xFFBBBBBB), 1));
    p.setBrush(Qt::white);
    // The screen leaves 4 pixels at the sides and 12 above and below, which is 32 by 68 inside the
    // body.
    p.drawRect(body.adjusted(4, 12, -4, -12));
    if (buttons) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(simulation ? 0xFF333333 : 0xFF999999));
        // The buttons stand just outside the body, two on the left and one on the right, within
        // the 16 pixels kept free at each side.
        p.drawRect(QRectF(body.left() - 3, body.top() + 18, 2, 9));
        p.drawRect(QRectF(body.left() - 3, body.top() + 30, 2, 9));
        p.drawRect(QRectF(body.right() + 1, body.top() + 22, 2, 12));
    }
}

void TShellStyleFrame::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Acts like a push button: a press that is dragged off the frame and released outside does not
    // choose it.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked(FTag);
    QFrame::mouseReleaseEvent(AEvent);
}

// ---- TFrm_FlowChartSetting ----

namespace {

// Makes a box for one plain colour, without gradient, picker, favourites or recent colours. AAlpha
// lets the user set transparency; the dialog turns it on for the shell and screen border colours
// and off for the links, titles and chart background.
TKvComboColorBox* ColourBox(QWidget* AParent, const char* AName, bool AAlpha)
{
    auto* box = new TKvComboColorBox(AParent);
    box->setObjectName(QLatin1String(AName));
    box->setFixedSize(44, 22);
    box->SetIsUseGradient(false);
    box->SetShowPicker(false);
    box->ShowFavoriteolors = false;
    box->ShowRecentColors = false;
    box->SetIsUseAlpha(AAlpha);
    return box;
}

// The label stays without text until InitStringResource fills it in. A heading gets a bold copy of
// the label's own font, so its family and size remain.
QLabel* Label(QWidget* AParent, const char* AName, bool AHeading = false)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    if (AHeading) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

TKvCheckBox* Check(QWidget* AParent, const char* AName)
{
    auto* box = new TKvCheckBox(AParent);
    box->setObjectName(QLatin1String(AName));
    return box;
}

} // namespace

// Tag 0 is the wireframe with volume buttons, 1 the simulation with them, 2 the wireframe without.
// Both results are set for every tag, so callers may pass uninitialised variables.
void TFrm_FlowChartSetting::ShellStyleOfFrame(int ATag, TShellStyle& AStyle, bool& AVolumnButtons)
{
    AStyle = ATag == 1 ? TShellStyle::sSimulation : TShellStyle::sWireframe;
    AVolumnButtons = ATag != 2;
}

// The way back from the chart's settings to a frame. Without volume buttons the answer is 2
// whatever the style, as there is no separate frame for a simulation without them.
int TFrm_FlowChartSetting::FrameOfShellStyle(TShellStyle AStyle, bool AVolumnButtons)
{
    if (!AVolumnButtons)
        return 2;
    switch (AStyle) {
    case TShellStyle::sWireframe: return 0;
    case TShellStyle::sSimulation: return 1;
    }
    // Reached when the style is neither of the two listed; no frame is guessed for it.
    RaiseUnknownError();
}

// Creates the controls first, then lays them out, then connects them. The controls are created
// with the content area as parent, which deletes them with the dialog.
TFrm_FlowChartSetting::TFrm_FlowChartSetting(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_FlowChartSetting"));
    QWidget* c = ContentArea();
    FLab_FlowwBackground = Label(c, "Lab_FlowwBackground", true);
    FLab_AllLinkColor = Label(c, "Lab_AllLinkColor");
    FColor_AllLinks = ColourBox(c, "Color_AllLinks", false);
    FLab_FlowBackgroundColor = Label(c, "Lab_FlowBackgroundColor");
    FColor_FlowBackground = ColourBox(c, "Color_FlowBackground", false);
    FLab_CurrentLinkColor = Label(c, "Lab_CurrentLinkColor");
    FColor_CurrentLinks = ColourBox(c, "Color_CurrentLinks", false);
    FLab_TextTitle = Label(c, "Lab_TextTitle", true);
    FLab_PageIndexTitle = Label(c, "Lab_PageIndexTitle");
    FColor_PageIndexTitle = ColourBox(c, "Color_PageIndexTitle", false);
    FLab_PageTitle = Label(c, "Lab_PageTitle");
    FColor_PageTitle = ColourBox(c, "Color_PageTitle", false);
    FLab_Shell = Label(c, "Lab_Shell", true);
    FLab_ShellBgColor = Label(c, "Lab_ShellBgColor");
    FColor_ShellBackground = ColourBox(c, "Color_ShellBackground", true);
    FLab_ShellBorderColor = Label(c, "Lab_ShellBorderColor");
    FColor_ShellBorder = ColourBox(c, "Color_ShellBorder", true);
    FLab_ScreenBorderColor = Label(c, "Lab_ScreenBorderColor");
    FColor_ScreenBorder = ColourBox(c, "Color_ScreenBorder", true);
    FChk_ShowScreenBorder = Check(c, "Chk_ShowScreenBorder");
    static const char* const frameNames[3] = {"Rect_PhoneStyleOne", "Rect_PhoneStyleTwo", "Rect_PhoneStyleThree"};
    for (int i = 0; i < 3; ++i) {
        // The index becomes the frame's tag, so the order of the frames must agree with
        // ShellStyleOfFrame and FrameOfShellStyle.
        FStyleFrames[i] = new TShellStyleFrame(i, c);
        FStyleFrames[i]->setObjectName(QLatin1String(frameNames[i]));
        connect(FStyleFrames[i], &TShellStyleFrame::Clicked, this, &TFrm_FlowChartSetting::StyleFrameClick);
    }
    FLab_Other = Label(c, "Lab_Other", true);
    FChk_ShowSelPageLinks = Check(c, "Chk_ShowSelPageLinks");
    FChk_ShowAllPages = Check(c, "Chk_ShowAllPages");
    FChk_ShowHideChildPages = Check(c, "Chk_ShowHideChildPages");
    FChk_ExportShowLinks = Check(c, "Chk_ExportShowLinks");
    FChk_ExportTransparentBackground = Check(c, "Chk_ExportTransparentBackground");
    FBtn_Close = new QPushButton(c);
    FBtn_Close->setObjectName(QStringLiteral("Btn_Close"));

    // The grid has six columns, making three pairs of label and colour box side by side; headings,
    // check boxes and the row of frames span all six.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Places a pair in the current row without moving on, so that up to three pairs can share it.
    // Pair 2, for example, takes columns 4 and 5. The row is captured by reference, so each call
    // sees the increments made between the groups.
    const auto colourRow = [&](QLabel* ALabel, TKvComboColorBox* ABox, int AColumn) {
        grid->addWidget(ALabel, row, AColumn * 2);
        grid->addWidget(ABox, row, AColumn * 2 + 1, Qt::AlignLeft);
    };
    grid->addWidget(FLab_FlowwBackground, row++, 0, 1, 6);
    colourRow(FLab_AllLinkColor, FColor_AllLinks, 0);
    colourRow(FLab_CurrentLinkColor, FColor_CurrentLinks, 1);
    colourRow(FLab_FlowBackgroundColor, FColor_FlowBackground, 2);
    ++row;
    grid->addWidget(FLab_TextTitle, row++, 0, 1, 6);
    colourRow(FLab_PageIndexTitle, FColor_PageIndexTitle, 0);
    colourRow(FLab_PageTitle, FColor_PageTitle, 1);
    ++row;
    grid->addWidget(FLab_Shell, row++, 0, 1, 6);
    colourRow(FLab_ShellBgColor, FColor_ShellBackground, 0);
    colourRow(FLab_ShellBorderColor, FColor_ShellBorder, 1);
    colourRow(FLab_ScreenBorderColor, FColor_ScreenBorder, 2);
    ++row;
    grid->addWidget(FChk_ShowScreenBorder, row++, 0, 1, 6);
    auto* frames = new QHBoxLayout;
    for (TShellStyleFrame* f : FStyleFrames)
        frames->addWidget(f);
    // The stretch takes the spare width and keeps the phone frames together at the left.
    frames->addStretch(1);
    grid->addLayout(frames, row++, 0, 1, 6);
    grid->addWidget(FLab_Other, row++, 0, 1, 6);
    for (TKvCheckBox* box : {FChk_ShowSelPageLinks, FChk_ShowAllPages, FChk_ShowHideChildPages, FChk_ExportShowLinks,
                             FChk_ExportTransparentBackground})
        grid->addWidget(box, row++, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FBtn_Close);
    // Relies on the base dialog having given its content area a box layout; with another kind of
    // layout this cast would be null.
    auto* content = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    content->addLayout(grid);
    content->addStretch(1);
    content->addLayout(buttons);

    // Each change goes to the chart at once.
    const auto onColour = [this](TKvComboColorBox* ABox, void (TFlowChartParams::*ASet)(TAlphaColor)) {
        // The box and the setter are captured by value, because the parameters of onColour are
        // gone when the signal comes. FLoading keeps values being loaded from going back to the
        // chart, and the chart's parameters are looked up at each change, so a presenter set later
        // is served too.
        connect(ABox, &TKvComboColorBox::Changed, this, [this, ABox, ASet](QObject*) {
            if (!FLoading && FPresenter)
                (FPresenter->Content()->Params().*ASet)(ABox->Color());
        });
    };
    onColour(FColor_FlowBackground, &TFlowChartParams::SetBackgroundColor);
    onColour(FColor_AllLinks, &TFlowChartParams::SetLinkLineColor);
    onColour(FColor_CurrentLinks, &TFlowChartParams::SetPageSelectedLinkLineColor);
    onColour(FColor_PageIndexTitle, &TFlowChartParams::SetPageIndexTitleColor);
    onColour(FColor_PageTitle, &TFlowChartParams::SetPageTitleColor);
    onColour(FColor_ShellBackground, &TFlowChartParams::SetShellBackgroundColor);
    onColour(FColor_ShellBorder, &TFlowChartParams::SetShellBorderColor);
    onColour(FColor_ScreenBorder, &TFlowChartParams::SetShellScreenBorderColor);
    // The same for check boxes, with the new state taken from the signal. The two export boxes are
    // not connected, because their state is only read when the dialog is destroyed.
    const auto onCheck = [this](TKvCheckBox* ABox, void (TFlowChartParams::*ASet)(bool)) {
        connect(ABox, &QCheckBox::toggled, this, [this, ASet](bool AValue) {
            if (!FLoading && FPresenter)
                (FPresenter->Content()->Params().*ASet)(AValue);
        });
    };
    onCheck(FChk_ShowScreenBorder, &TFlowChartParams::SetShellScreenBorderVisible);
    onCheck(FChk_ShowSelPageLinks, &TFlowChartParams::SetSelectedPageFreezeLinkLine);
    onCheck(FChk_ShowAllPages, &TFlowChartParams::SetIsShowHidePage);
    onCheck(FChk_ShowHideChildPages, &TFlowChartParams::SetIsShowHideChildPage);
    // A second connection of this box, without the test of FLoading: the dependent box must follow
    // while values are being loaded as well.
    connect(FChk_ShowAllPages, &QCheckBox::toggled, this, [this] { UpdateChildPagesEnabled(); });
    // Closing gives Rejected as its result, which takes nothing back: the changes are already in
    // the chart.
    connect(FBtn_Close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    // The content gets 560 by 520; the margins of the dialog's frame are added around it.
    resize(560 + KMarginLeft + KMarginRight, 520 + KMarginTop + KMarginBottom);
}

TFrm_FlowChartSetting::~TFrm_FlowChartSetting()
{
    // The export choices are not the chart's: they are kept for the next export.
    TFlowChartData* o = GetAppOption()->GetFlowChart();
    // The check boxes can still be read here, since child widgets are deleted only later, in the
    // base class destructor.
    o->ExportImageBackgroundTransparent = FChk_ExportTransparentBackground->isChecked();
    o->ExportImageContainLinkLine = FChk_ExportShowLinks->isChecked();
}

void TFrm_FlowChartSetting::InitStringResource()
{
    SetTitle(MessageTexts[msgOption]);
    // Pairs each control with its message. A new control with text needs a row here or it stays
    // blank, and one message may serve several controls, as the background text does for a heading
    // and a label.
    const std::pair<QWidget*, TWireMessageID> texts[] = {
        {FLab_FlowwBackground, msgPagePropertyBackground},
        {FLab_ShellBgColor, msgPagePropertyBackground},
        {FLab_AllLinkColor, msgFlowChartLinkLineColor},
        {FLab_CurrentLinkColor, msgFlowChartSelectLinkLineColor},
        {FLab_FlowBackgroundColor, msgFlowChartBackgroundColor},
        {FLab_TextTitle, msgText},
        {FLab_PageTitle, msgComDefaultTextTitle},
        {FLab_PageIndexTitle, msgFlowChartPageNumber},
        {FLab_Shell, msgFlowChartDeviceShell},
        {FLab_ShellBorderColor, msgBorder},
        {FLab_ScreenBorderColor, msgFlowChartDeviceShellScreenBorderColor},
        {FChk_ShowScreenBorder, msgFlowChartDeviceShellScreenBorderVisible},
        {FLab_Other, msgOthers},
        {FChk_ShowSelPageLinks, msgFlowChartOnlyShowSelectPageLinkLine},
        {FChk_ExportTransparentBackground, msgFlowChartExportImageBackgrounTransparent},
        {FChk_ExportShowLinks, msgFlowChartExportImageShowLinkLine},
        {FChk_ShowAllPages, msgFlowChartShowHidePage},
        {FChk_ShowHideChildPages, msgFlowChartShowPageParentHidden},
        {FBtn_Close, msgClose},
    };
    // Labels and buttons share no base class with setText, so each widget is tried as one and then
    // the other. The check boxes are set through the button branch.
    for (const auto& [w, id] : texts) {
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(MessageTexts[id]);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(MessageTexts[id]);
    }
}

// Null detaches the dialog: the controls keep what they show, and later changes no longer reach a
// chart.
void TFrm_FlowChartSetting::SetPresenter(TFlowChartPanel* APresenter)
{
    FPresenter = APresenter;
    if (!APresenter)
        return;
    // Holds FLoading for the rest of the method and clears it on every way out, also by an
    // exception. Without it, setting a control would fire its change signal and write the value
    // straight back into the chart.
    struct TLoading {
        bool& F;
        explicit TLoading(bool& AF) : F(AF) { F = true; }
        ~TLoading() { F = false; }
    } loading(FLoading);
    const TFlowChartParams& p = APresenter->Content()->Params();
    FColor_FlowBackground->SetColor(p.BackgroundColor());
    FColor_AllLinks->SetColor(p.LinkLineColor());
    FColor_CurrentLinks->SetColor(p.PageSelectedLinkLineColor());
    FColor_PageIndexTitle->SetColor(p.PageIndexTitleColor());
    FColor_PageTitle->SetColor(p.PageTitleColor());
    FColor_ShellBackground->SetColor(p.ShellBackgroundColor());
    FColor_ShellBorder->SetColor(p.ShellBorderColor());
    FColor_ScreenBorder->SetColor(p.ShellScreenBorderColor());
    FChk_ShowScreenBorder->setChecked(p.ShellScreenBorderVisible());
    FChk_ShowSelPageLinks->setChecked(p.SelectedPageFreezeLinkLine());
    FChk_ShowAllPages->setChecked(p.IsShowHidePage());
    FChk_ShowHideChildPages->setChecked(p.IsShowHideChildPage());
    // These two come from the application options, so they are the same whichever chart is shown.
    const TFlowChartData* o = GetAppOption()->GetFlowChart();
    FChk_ExportTransparentBackground->setChecked(o->ExportImageBackgroundTransparent);
    FChk_ExportShowLinks->setChecked(o->ExportImageContainLinkLine);
    // Marking a frame only repaints it and emits no Clicked, so nothing is written to the chart
    // here.
    MarkStyleFrame(FrameOfShellStyle(p.ShellStyle(), p.ShellIsShowVolumnButtons()));
    // Needed besides the connection: setChecked emits toggled only when the state changes, so a
    // box that already had the right state would not update the other one.
    UpdateChildPagesEnabled();
}

void TFrm_FlowChartSetting::UpdateChildPagesEnabled()
{
    // The box for child pages is only greyed out while the other is checked. It keeps its tick,
    // and the chart keeps the value, so the earlier choice is back once it is enabled again.
    FChk_ShowHideChildPages->setEnabled(!FChk_ShowAllPages->isChecked());
}

void TFrm_FlowChartSetting::MarkStyleFrame(int ATag)
{
    // Passes over all frames, so choosing one clears the others.
    for (TShellStyleFrame* f : FStyleFrames)
        f->SetChosen(f->Tag() == ATag);
}

// The mark moves even without a chart. With one, the style and the volume buttons are written
// together, as the frame stands for the pair: tag 2 sets the wireframe style and turns the buttons
// off.
void TFrm_FlowChartSetting::StyleFrameClick(int ATag)
{
    MarkStyleFrame(ATag);
    if (!FPresenter)
        return;
    TShellStyle style;
    bool buttons;
    ShellStyleOfFrame(ATag, style, buttons);
    TFlowChartParams& p = FPresenter->Content()->Params();
    p.SetShellStyle(style);
    p.SetShellIsShowVolumnButtons(buttons);
}
