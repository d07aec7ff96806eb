#pragma once
// One public library in the public library browser: its thumbnail, name, description and
// owner, a link that subscribes to it (or cancels the subscription) and one that shows it
// in the web browser. A subscription covers the list with the browser's busy layer until
// its answer, which a toast reports.
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;
class TClickLabel;
class TWireUserLibAsset;

class TFrame_PublicLibItem : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_PublicLibItem(QWidget* AParent = nullptr);
    TWireUserLibAsset* UserLib() const { return FUserLib; }
    // Shows the library (with its thumbnail when it was fetched before).
    void SetUserLib(TWireUserLibAsset* ALib);
    // The row came into view: its thumbnail is fetched (once) and shown when it comes.
    void RequestThumb();
    // Shows or hides the browser's busy layer while a request runs.
    std::function<void(bool AShow)> ShowShade;
    // Opens a web address (the desktop's browser unless replaced); only http and https
    // addresses reach it.
    static std::function<void(const QString& AURL)>& OpenURLHook();
    // True while the row waits for its downloaded thumbnail (also before it came into view).
    bool IsWaitingForThumb() const;

    QLabel* Img_Thumb = nullptr;
    QLabel* Img_IsDownload = nullptr;
    QLabel* Lab_Name = nullptr;
    QLabel* Lab_Description = nullptr;
    QLabel* Lab_OwnerTitle = nullptr;
    QLabel* Lab_OwnerEmail = nullptr;
    QLabel* Lab_ShareCount = nullptr;
    TClickLabel* Lab_Subscrib = nullptr;
    TClickLabel* Lab_Preview = nullptr;
    QTimer* Timer_LoadThumb = nullptr;

private:
    void InitStringResource();
    void LoadLibInfo();
    void UpdateSubscribeState();
    void LoadThumb();
    // Shows the first of the files that reads as a picture (read aside).
    void ShowFirstThumb(QStringList AFiles);
    void SubscribeClicked();
    void PreviewClicked();
    void Shade(bool AShow);
    TWireUserLibAsset* FUserLib = nullptr;
    bool FThumbAsked = false;
    bool FThumbReading = false;
};
