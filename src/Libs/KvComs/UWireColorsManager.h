#pragma once
// The user's global colour swatches: favourite and recently used colours, and which
// sections of the colour drop-down are expanded, kept in "GlobalColors.xml" of the
// configuration folder. Also knows which colour drop-down has its pop-up open.
//
// Widget-free: the drop-down is reached through a small interface, so groups (which close
// an open pop-up before clearing the selection) can use it.
#include <QFlags>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "Libs/KvLib/UGlobalTypes.h"

enum class TKvColorBoxExpandMode { emAdvance = 0x1, emFavorite = 0x2, emGlobalFavorite = 0x4 };
Q_DECLARE_FLAGS(TKvColorBoxExpandModes, TKvColorBoxExpandMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvColorBoxExpandModes)

// A colour drop-down whose pop-up can be closed (with its close event).
class IColorPopupBox {
public:
    virtual ~IColorPopupBox() = default;
    virtual void ClosePopup() = 0;
};

class TWireColorsManager {
public:
    TWireColorsManager();
    ~TWireColorsManager();

    IColorPopupBox* CurrentColorBox() const { return FCurrentColorBox; }
    void SetCurrentColorBox(IColorPopupBox* ABox) { FCurrentColorBox = ABox; }
    bool IsPopup() const { return FCurrentColorBox != nullptr; }

    std::vector<std::unique_ptr<TColorValue>>& FavoriteColors() { return FFavoriteColors; }
    std::vector<std::unique_ptr<TColorValue>>& RecentColors() { return FRecentColors; }
    TKvColorBoxExpandModes& ExpandModes() { return FExpandModes; }

    // The file; the configuration folder's "GlobalColors.xml" unless set.
    QString FileName() const;
    void SetFileName(const QString& AFileName) { FFileName = AFileName; }

    // Appends what the file holds; a broken file leaves no swatches at all.
    void Load();
    // Writes everything; failures are swallowed.
    void Save();
    void Close();
    void Clear();

private:
    IColorPopupBox* FCurrentColorBox = nullptr;
    std::vector<std::unique_ptr<TColorValue>> FFavoriteColors;
    std::vector<std::unique_ptr<TColorValue>> FRecentColors;
    TKvColorBoxExpandModes FExpandModes;
    QString FFileName;
};

// The single manager, made on first use.
TWireColorsManager& ColorsManager();
