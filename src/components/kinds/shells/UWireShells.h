#pragma once
// Device shells placed on desktop, web and blank pages: phones and tablets whose screen is a
// drop area for other components. The vector kinds draw the device with the shell box and
// scale to any size; the older picture kinds draw a device picture of the catalogue. Both
// turn between upright and lying and give their screen as the content rectangle.
#include <QImage>
#include <QObject>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/shells/UShellBox.h"
#include "components/model/UWireComBase.h"

// The inspector's picker of the direction.
class TScreenDirection : public QObject, public TIconEnum {
    Q_OBJECT
public:
    TDirection Direction = TDirection::SmVert;
};

// The inspector's picker of the picture phone's bars.
class TPhoneStatus : public QObject, public TIconEnum {
    Q_OBJECT
public:
    enum TPhoneType { PtAllWhite, PtTopOnly, PtTopAndBottom, PtAllBlack };
    Q_ENUM(TPhoneType)
    TPhoneType PhoneType = PtAllWhite;
};

// ---- vector shells ----

class TWireMobileShellBase : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection* ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    TWireMobileShellBase();
    ~TWireMobileShellBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TScreenDirection* ScreenDirection() const;
    void SetScreenDirection(TScreenDirection* AValue);
    TDirection Direction() const { return FPrveDirection; }
    void SetDirection(TDirection AValue);
    TShellBox* ShellBox() const { return FShellBox; }
    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;
    // The design size of the device in the direction.
    QSizeF DesignSize(TDirection ADirection) const;

    QRectF GetContentRect() const override;
    QRectF GetSnapAlignInnerRect() const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    virtual TShellType ShellType() const = 0;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSizeChanged() override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;

    TShellBox* FShellBox = nullptr;

private:
    void UpdateShellVisible();

    std::unique_ptr<TScreenDirection> FScreenDirection;
    TDirection FPrveDirection = TDirection::SmVert;
};

class TWireVectorPadBase : public TWireMobileShellBase {
    Q_OBJECT
};

class TWireVectorPhoneBase : public TWireMobileShellBase {
    Q_OBJECT
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    bool IsFullScreen() const { return FFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool Transparent() const { return FOpacity; }
    void SetTransparent(bool AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

private:
    bool FFullScreen = false;
    bool FOpacity = false;
};

class TWireVectorIPad : public TWireVectorPadBase {
    Q_OBJECT
protected:
    TShellType ShellType() const override { return TShellType::stIPad; }
};

class TWireVectorTablet : public TWireVectorPadBase {
    Q_OBJECT
protected:
    TShellType ShellType() const override { return TShellType::stTablet; }
};

class TWireVectorIPhone : public TWireVectorPhoneBase {
    Q_OBJECT
protected:
    TShellType ShellType() const override { return TShellType::stIOS; }
};

class TWireVectorAndroid : public TWireVectorPhoneBase {
    Q_OBJECT
protected:
    TShellType ShellType() const override { return TShellType::stAndroid; }
};

// ---- picture shells ----

// What the pads and the phones of pictures share: the device picture, upright or turned,
// and the screen rectangle in its pixels.
class TWirePictureShell : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection* ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    TWirePictureShell();
    ~TWirePictureShell() override;

    TScreenDirection* ScreenDirection() const;
    void SetScreenDirection(TScreenDirection* AValue);
    TDirection Direction() const { return FPrveDirection; }
    void SetDirection(TDirection AValue);
    const QImage& DrawBitmap() const { return FDrawBitmap; }
    // The screen rectangle in picture pixels for the current direction.
    QRectF PictureScreenRect() const;

    QRectF GetContentRect() const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // The picture shell's own part of construction; ALyingKey names the turned picture's
    // place in the picture cache.
    void InitPictureShell(const QString& ALyingKey);
    void DoSetIsAutoSize(bool AValue) override;
    // Picks the picture of the direction (turning the upright one the first time).
    void ApplyDirectionPicture();

    QImage FUprightBmp;
    QImage FDrawBitmap;
    QRectF FScaleVertRect, FScaleHoriRect;
    float FDefaultWidth = 0, FDefaultHeight = 0;

private:
    std::unique_ptr<TScreenDirection> FDirection;
    TDirection FPrveDirection = TDirection::SmVert;
    QString FLyingKey;
};

class TWirePadBase : public TWirePictureShell {
    Q_OBJECT
protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWirePhoneBase : public TWirePictureShell {
    Q_OBJECT
    Q_PROPERTY(TPhoneStatus* PhoneStatus READ PhoneStatus WRITE SetPhoneStatus)
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    TWirePhoneBase();
    ~TWirePhoneBase() override;
    TPhoneStatus* PhoneStatus() const;
    void SetPhoneStatus(TPhoneStatus* AValue);
    TPhoneStatus::TPhoneType PhoneType() const { return FPhoneType; }
    void SetPhoneType(TPhoneStatus::TPhoneType AValue);
    bool IsFullScreen() const { return FFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool Transparent() const { return FOpacity; }
    void SetTransparent(bool AValue);

    QRectF GetSnapAlignInnerRect() const override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitPhone(const QString& ALyingKey);
    void DrawComponent(QPainter& ACanvas) override;
    virtual bool ShowsClock() const { return false; }

private:
    std::unique_ptr<TPhoneStatus> FPhoneStatus;
    TPhoneStatus::TPhoneType FPhoneType = TPhoneStatus::PtAllWhite;
    bool FFullScreen = false;
    bool FOpacity = false;
    float FStateBarHeight = 20, FTopBarHeight = 40, FBottomBarHeight = 40;
    QImage FDrawStatusBarBmp, FToolBarBmp;
    QRectF FToolBarInsets;
};

class TWireIPad : public TWirePadBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireAndroidPad : public TWirePadBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireIPhone : public TWirePhoneBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    bool ShowsClock() const override { return true; }
};

class TWireAndroidPhone : public TWirePhoneBase {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
