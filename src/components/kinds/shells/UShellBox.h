#pragma once
// A phone or tablet drawn entirely from shapes around a screen area: the page flow frames
// page pictures with it and the vector device kinds place one inside themselves. The owner
// paints the content into ScreenRect() from PaintContent.
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"

class QPainter;

enum class TShellType { stAndroid, stIOS, stTablet, stIPad };
// The style is the options' TShellStyle: the flow chart hands its option straight on.
// How the drawing scales in the two directions.
enum class TScreenBorderStretchMode { bmDifferent, bmEquality, bmFiexd, bmEqualityMin };

class TShellBox : public TPageDrawnItem<QGraphicsObject> {
    Q_OBJECT
public:
    explicit TShellBox(QGraphicsItem* AOwner = nullptr);
    ~TShellBox() override;

    // The control's own bounds; the side buttons lie up to 5 units outside them.
    QSizeF Size() const { return FSize; }
    void SetSize(const QSizeF& AValue);

    TAlphaColor ShellBorderColor() const { return FShellBorderColor; }
    void SetShellBorderColor(TAlphaColor AValue);
    TAlphaColor ShellBackground() const { return FShellBackground; }
    // Also picks the button colour that reads on that background.
    void SetShellBackground(TAlphaColor AValue);
    TAlphaColor ButtonColor() const { return FButtonColor; }
    TAlphaColor ScreenColor() const { return FScreenColor; }
    void SetScreenColor(TAlphaColor AValue);
    TAlphaColor ScreenBorderColor() const { return FScreenBorderColor; }
    void SetScreenBorderColor(TAlphaColor AValue);
    bool ScreenBorderVisible() const { return FScreenBorderVisible; }
    void SetScreenBorderVisible(bool AValue);
    // Rebuilt by every paint; read it from PaintContent.
    QRectF ScreenRect() const { return FScreenRect; }
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection AValue);
    bool ShowStatusBar() const { return FShowStatusBar; }
    void SetShowStatusBar(bool AValue);
    TShellType ShellType() const { return FShellType; }
    void SetShellType(TShellType AValue);
    TShellStyle ShellStyle() const { return FShellStyle; }
    void SetShellStyle(TShellStyle AValue);
    bool ShowVolumnButtons() const { return FShowVolumnButtons; }
    void SetShowVolumnButtons(bool AValue);
    TScreenBorderStretchMode ScreenBorderStretchMode() const { return FScreenBorderStretchMode; }
    void SetScreenBorderStretchMode(TScreenBorderStretchMode AValue);

    // Paints the content over the shell, after it; set, the shell is never drawn from its
    // kept picture (the owner draws afresh each time).
    std::function<void(TShellBox*)> PaintContent;

    // The whole shell size around content of that size; ScreenRect receives where the
    // content lies inside it.
    static QSize CalculateSizeByContentSize(const QSizeF& AContentSize, QRectF& AScreenRect, TShellType AShellType,
                                            TDirection ADirection, bool AShowStatusBar,
                                            TScreenBorderStretchMode AScreenStretchMode);
    // Draws the device at its design borders around ContentSize and the content picture
    // into its screen; OutBitmap is made when null.
    void PaintToBitmap(const QSizeF& ContentSize, const QImage& ContentBtmap, TShellType AShellType, QImage& OutBitmap);

    // The screen at the box's current size, direction and type, without painting.
    QRectF CalcScreenRect() const;
    // The size the device is designed at, upright.
    static QSizeF DesignSize(TShellType AType);

    // One whole paint at the box's size (the body at the origin).
    void PaintTo(QPainter* APainter);

    QRectF boundingRect() const override;
    // Draws the picture kept from the last paint when nothing it shows changed and it lands
    // pixel for pixel where the drawing would (see PaintKept); otherwise draws afresh.
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    // True when the last paint drew the kept picture (for checking the keeping).
    bool LastPaintWasKept() const { return FLastPaintKept; }

private:
    // Forgets the kept picture and asks for a repaint: every setter of what is drawn.
    void Changed();
    bool PaintKept(QPainter* APainter);

    struct TScale;
    TScale ComputeScale() const;
    void DrawDetails(QPainter* APainter, const TScale& AScale, const QRectF& AUprightScreen);
    void DrawNavigationKeys(QPainter* APainter, const TScale& AScale, const QRectF& ABand);
    void DrawHomeButton(QPainter* APainter, const TScale& AScale, const QRectF& ABand);
    void DrawStatusBar(QPainter* APainter, const TScale& AScale);
    void DrawSideButtons(QPainter* APainter, const TScale& AScale);

    QSizeF FSize;
    QRectF FScreenRect;
    TAlphaColor FShellBorderColor = 0xFF999999;
    TAlphaColor FShellBackground = 0xFFF8F9F9;
    TAlphaColor FButtonColor = 0xFF5A5E5F;
    TDirection FDirection = TDirection::SmHori;
    TAlphaColor FScreenColor = 0xFFFFFFFF;
    TAlphaColor FScreenBorderColor = 0xFF353636;
    bool FShowStatusBar = true;
    TShellType FShellType = TShellType::stAndroid;
    TScreenBorderStretchMode FScreenBorderStretchMode = TScreenBorderStretchMode::bmDifferent;
    bool FShowVolumnButtons = false;
    bool FScreenBorderVisible = true;
    TShellStyle FShellStyle = TShellStyle::sSimulation;

    // The drawing as device pixels: the scale and sub-pixel offset it was drawn at, the
    // device's pixel ratio and resolution (fonts are sized by it), and the screen it left.
    QImage FKept;
    double FKeptScaleX = 0, FKeptScaleY = 0, FKeptOffsetX = 0, FKeptOffsetY = 0;
    int FKeptDpiX = 0, FKeptDpiY = 0;
    QRectF FKeptScreenRect;
    bool FLastPaintKept = false;
};
