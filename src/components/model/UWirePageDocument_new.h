#pragma once
// What components ask of the XML document of the page they lie on. The project
// documents implement it; components only read.
#include <QSize>
#include <QString>

#include "Tavren/UWireTypes.h"

class TWirePageDocument {
public:
    virtual ~TWirePageDocument() = default;
    // WoPortrait when the page stores none.
    virtual TWireScreenOrientation GetScreenOrientation() const = 0;
    // 0 x 0 when the page stores none or its parameters cannot be read.
    virtual QSize PageSize() const = 0;
    // WtMobile when the page stores none or its parameters cannot be read.
    virtual TWirePlatform GetWirePlatform() const = 0;
    // The page's default text size: 0 when none is set, 14 for a text that is not a number.
    virtual int FontSize() const = 0;
    // The page's default font family, URL-decoded; empty when none is set.
    virtual QString FontFamily() const = 0;
};
