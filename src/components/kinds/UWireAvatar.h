/*
 * Declares a component whose properties are exposed to Qt's meta-object system and whose look is
 * delegated to two child items. Public setters record a value and pass it on through the private
 * Apply and Layout methods. The children exist only after Initialize, so code that reaches for
 * them earlier must expect null.
 */
#pragma once
// The avatar: a person placeholder, a rectangle or circle background with an optional border
// and a silhouette icon of one of six types on it. It draws nothing itself: a drawn shape
// and a drawn icon inside it do, sized and coloured from its properties.
#include <QObject>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComBase.h"

class TBasicShape;
class TBasicIcon;

// The inspector's picker of the avatar type.
class TAvatarTypeEnum : public QObject, public TIconEnum {
    Q_OBJECT
public:
    // A value added here also needs a case in AvatarTypeIconID, or it shows the Contact icon.
    enum TWireAvatarStyle { Contact, Person, User, Profile, Doctor, Secret };
    Q_ENUM(TWireAvatarStyle)
    TWireAvatarStyle AvatarStyle = Contact;
};

class TWireAvatarEx : public TWireComponent {
    Q_OBJECT
public:
    // Only asNormal uses the stored colours; the other two bring fixed pairs and disable the
    // colour rows in the inspector.
    enum TWireAvatarColorStyle { asNormal, asBlack, asGray };
    Q_ENUM(TWireAvatarColorStyle)
    enum TWireAvatarShapeStyle { asRect, asCircle };
    Q_ENUM(TWireAvatarShapeStyle)
    using TWireAvatarStyle = TAvatarTypeEnum::TWireAvatarStyle;

    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TAvatarTypeEnum* AvatarTypeEnum READ AvatarTypeEnum WRITE SetAvatarTypeEnum)
    Q_PROPERTY(TWireAvatarShapeStyle AvatarShapeStyle READ AvatarShapeStyle WRITE SetAvatarShapeStyle)
    Q_PROPERTY(TWireAvatarColorStyle IconColorStyle READ IconColorStyle WRITE SetIconColorStyle)
    Q_PROPERTY(quint32 AvatarBorderColor READ AvatarBorderColor WRITE SetAvatarBorderColor)
    Q_PROPERTY(quint32 AvatarColor READ AvatarColor WRITE SetAvatarColor)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)

    TWireAvatarEx();
    ~TWireAvatarEx() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // The pointer stays owned by the avatar and must not be deleted by the caller.
    TAvatarTypeEnum* AvatarTypeEnum() const;
    // Copies the style out of the object and keeps no pointer to it; null is ignored.
    void SetAvatarTypeEnum(TAvatarTypeEnum* AValue);
    TWireAvatarStyle AvatarType() const { return FAvatarType; }
    void SetAvatarType(TWireAvatarStyle AValue);
    TWireAvatarShapeStyle AvatarShapeStyle() const { return FAvatarShapeStyle; }
    void SetAvatarShapeStyle(TWireAvatarShapeStyle AValue);
    TWireAvatarColorStyle IconColorStyle() const { return FColorStyle; }
    void SetIconColorStyle(TWireAvatarColorStyle AValue);
    // The background colour in the normal colour style.
    TAlphaColor AvatarBorderColor() const { return FAvatarBackgroundColor; }
    void SetAvatarBorderColor(TAlphaColor AValue);
    TAlphaColor AvatarColor() const { return FAvatarColor; }
    void SetAvatarColor(TAlphaColor AValue);
    // Null before Initialize, because the range belongs to the shape.
    TRange* Thickness() const;
    void SetThickness(TRange* AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    void SetBorderVisible(bool AValue) override;
    void SetColor(TAlphaColor AValue) override;

    // Both children are null until Initialize has created them.
    TBasicShape* Shape() const { return FShape; }
    TBasicIcon* Icon() const { return FIcon; }
    // The vector library ID of the type's silhouette.
    static QString AvatarTypeIconID(TWireAvatarStyle AType);

    void PropertyToXML(pugi::xml_node AComNode) override;
    // Call only after Initialize, as the stored thickness and icon go straight into the children.
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitInteractiveCmdsSupported() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSizeChanged() override;

private:
    void LayoutParts();
    // Replaces the size LayoutParts gave the icon with that of the square inscribed in the circle.
    void LayoutIconInCircle();
    void ApplyAvatarType();
    void ApplyShapeStyle();
    void ApplyColorStyle();
    void EnableAvatarColorRows();
    float BorderAllowance() const;

    TBasicShape* FShape = nullptr;
    TBasicIcon* FIcon = nullptr;
    // True only while XMLToProperty runs; LayoutParts then returns early.
    bool FLoadingProperty = false;
    TWireAvatarColorStyle FColorStyle = asNormal;
    // Kept while a fixed colour style is active, so that asNormal can bring it back.
    TAlphaColor FAvatarColor = 0xFFFFFFFF;
    TWireAvatarStyle FAvatarType = TAvatarTypeEnum::Contact;
    // Mirrors FAvatarType for the property system; FAvatarType is the value that counts, and the
    // getter copies it in.
    std::unique_ptr<TAvatarTypeEnum> FAvatarTypeEnum;
    TWireAvatarShapeStyle FAvatarShapeStyle = asRect;
    // Read and written under the AvatarBorderColor property, although it fills the background.
    TAlphaColor FAvatarBackgroundColor = 0xFF999999;
};
