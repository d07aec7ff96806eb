#pragma once
// The presenter of the design-system panel: signs in to the design service, keeps the
// library list and the selected library in the local cache, and adds sections and
// resources taken from the page's selected component. It drives the panel only through
// IDesignView.
//
// Two rules hold everywhere below. A reply belongs to the library its request was made
// for: when another library was chosen meanwhile, the reply is dropped (the next refresh
// brings it). And every wait mask is held by a guard that the request's callbacks own, so
// the mask ends however the request ends, even when neither callback runs.
#include "online/design/UDesignTypes.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QWidget;
class TDesignResourceCache;
class TWireComponent;

class IDesignView {
public:
    virtual ~IDesignView() = default;
    virtual void ShowLibs(const std::vector<TLibRec>& ALibs) = 0;
    virtual void ShowLib(TLibData* ALib) = 0;
    virtual void SelectEntity(TEntityType AType) = 0;
    // The colours ticked for the single selected component; empty when cancelled.
    virtual std::vector<TAlphaColor> SelectColors() = 0;
    // The new section's name; empty when cancelled.
    virtual TSectionRec InputNewSection() = 0;
    virtual void AppendSection(TSectionData* ASection) = 0;
    virtual void AppendResource(TResDataBase* AData, const QString& ASectionID) = 0;
    virtual void ShowError(const QString& AText) = 0;
    virtual void PromptNoSelection(const QString& AText) = 0;
    virtual void ShowToast(const QString& AText) = 0;
    virtual void ShowStatus(const QString& AText, bool AIsError) = 0;
    virtual void ClearView() = 0;
    virtual QWidget* GetControl() = 0;
    // False: a busy mask covers the panel; true: it goes.
    virtual void SetReady(bool AReady) = 0;
    // How far the reading of a library under the mask has come, in percent; the mask
    // shows it until it goes.
    virtual void ShowProgress(int APercent) = 0;
};

class TDesignPersenter : public QObject {
    Q_OBJECT
public:
    explicit TDesignPersenter(IDesignView* AView, QObject* AParent = nullptr);
    ~TDesignPersenter() override;

    void SignInDesign();
    void SwitchUser(bool AIsNeedLoad);
    void Clear();
    void Refresh();
    void LoadLibsFromLocalCache();
    void LoadLibsFromServer(bool AForce);
    void LoadLibDataFromLocalCache(const QString& ALibID);
    void LoadLibDataFromServer(const QString& ALibID);
    void SetSelectedEntity(TEntityType AType);
    void AddNewSection(const QString& ALibID, TEntityType AType);
    void AddNewResourceFromCom(const QString& ASectionID, const QString& ALibID, TEntityType AType);
    void ApplyResToComponent(TResDataBase* AData, const QString& APropName);
    void GotoWeb();

    QString Token() const { return FToken; }
    QString CurrentUser() const { return FCurrentUser; }
    TDesignResourceCache& Cache() const { return *FCache; }
    // How many masks are held now (the panel is covered while above 0).
    int MaskCount() const { return FMaskCount; }

private:
    // Holds the panel's mask while alive; the last guard of the panel ends it.
    class TMaskGuard;
    using TMask = std::shared_ptr<TMaskGuard>;
    TMask Mask();

    // The selected library when it is still the one with this ID, else none: a reply for
    // another library has no target.
    TLibData* LibFor(const QString& ALibID) const;
    TWireComponent* SingleSelectedCom() const;
    void UpdateLibCanEdit(TLibData* ALib) const;
    void DoAddColorRes(const QString& ASectionID, const QString& ALibID, TEntityType AType);
    void DoAddFontStyleRes(const QString& ASectionID, const QString& ALibID, TEntityType AType, TMask AMask);
    void DoAddComponentRes(const QString& ASectionID, const QString& ALibID, TMask AMask);
    void DoAddImageRes(const QString& ASectionID, const QString& ALibID, TEntityType AType, TMask AMask);
    // Sends one resource and appends the answer to the section of the library it was
    // made for; AOnDone runs with the outcome (empty text on success).
    void SendResource(const QString& ASectionID, const QString& ALibID, TEntityType AType, const QString& AData,
                      TResDataType AClass, std::function<void(const QString& AError)> AOnDone);
    void Status(int AMessage, bool AIsError = false);

    IDesignView* FView;
    QString FToken;
    std::unique_ptr<TDesignResourceCache> FCache;
    QString FCurrentUser;
    int FMaskCount = 0;
    std::unique_ptr<class TDesignMessageObserver> FMessages;
};
