#pragma once
// The set of pages whose XML is loaded, oldest first. In automatic mode it unloads the
// oldest pages beyond its bound through the document's unload handler; project documents
// keep it in manual mode (a trimmed modified page would lose its changes, since recycling
// clears its modified flag and the writer skips unmodified pages).
#include <QRecursiveMutex>
#include <functional>
#include <memory>
#include <vector>

class TWireAbstractPage;

enum class TPageDataManagementWorkerMode { wmAutoManagement, wmManualManagement };

using TCleanPageDataEvent = std::function<void(TWireAbstractPage* APage)>;

class IDocumentPageDataManagement {
public:
    virtual ~IDocumentPageDataManagement() = default;
    virtual TPageDataManagementWorkerMode GetWorkerMode() const = 0;
    virtual void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) = 0;
    virtual int GetMaxAllowLoadPageCount() const = 0;
    virtual void SetMaxAllowLoadPageCount(int ACount) = 0;
    virtual void BeginLoadPageData() = 0;
    virtual void EndLoadPageData() = 0;
    virtual void AddLoadedPage(TWireAbstractPage* APage) = 0;
    virtual void RemoveLoadedPage(TWireAbstractPage* APage) = 0;
    virtual void RegisterCleanPageDataEvent(const TCleanPageDataEvent& AEvent) = 0;
};

class TWireDocumentPageDataManagement : public IDocumentPageDataManagement {
public:
    TWireDocumentPageDataManagement() = default;
    ~TWireDocumentPageDataManagement() override;

    TPageDataManagementWorkerMode GetWorkerMode() const override { return FWorkerMode; }
    void SetWorkerMode(TPageDataManagementWorkerMode AWorkerMode) override { FWorkerMode = AWorkerMode; }
    int GetMaxAllowLoadPageCount() const override { return FMaxAllowPageCount; }
    void SetMaxAllowLoadPageCount(int ACount) override { FMaxAllowPageCount = ACount; }
    void BeginLoadPageData() override;
    void EndLoadPageData() override;
    void AddLoadedPage(TWireAbstractPage* APage) override;
    void RemoveLoadedPage(TWireAbstractPage* APage) override;
    void RegisterCleanPageDataEvent(const TCleanPageDataEvent& AEvent) override { FOnCleanPageEvent = AEvent; }

    // The loaded pages, oldest first.
    const std::vector<TWireAbstractPage*>& LoadPageList() const { return FLoadPageList; }

private:
    void Trim();

    QRecursiveMutex FLock;
    int FCacheCounter = 0;
    TPageDataManagementWorkerMode FWorkerMode = TPageDataManagementWorkerMode::wmAutoManagement;
    int FMaxAllowPageCount = 20;
    std::vector<TWireAbstractPage*> FLoadPageList;
    TCleanPageDataEvent FOnCleanPageEvent;
};

// Opens a bracket of changes to the set for the guard's lifetime; the outermost one
// trims when it closes.
class TLoadPageDataBracket {
public:
    explicit TLoadPageDataBracket(IDocumentPageDataManagement* ASet) : FSet(ASet)
    {
        if (FSet)
            FSet->BeginLoadPageData();
    }
    ~TLoadPageDataBracket()
    {
        if (FSet)
            FSet->EndLoadPageData();
    }
    TLoadPageDataBracket(const TLoadPageDataBracket&) = delete;
    TLoadPageDataBracket& operator=(const TLoadPageDataBracket&) = delete;

private:
    IDocumentPageDataManagement* FSet;
};
