#pragma once
// The one process-wide project-manager factory: the start-up registers the concrete
// class (the desktop one in the program, the default one in tests), and documents and
// managers ask it for their archive access, data store and prompts.
#include <functional>
#include <memory>

class IDocumentStrategy;
class IDocumentDataStore;
class IProjectAlert;

class TProjectManagerFactory {
public:
    using TCreator = std::function<std::unique_ptr<TProjectManagerFactory>()>;

    virtual ~TProjectManagerFactory() = default;
    TProjectManagerFactory(const TProjectManagerFactory&) = delete;
    TProjectManagerFactory& operator=(const TProjectManagerFactory&) = delete;

    virtual std::unique_ptr<IProjectAlert> CreateProjectAlert() = 0;
    virtual std::unique_ptr<IDocumentStrategy> CreateDocumentStrategy() = 0;
    virtual std::unique_ptr<IDocumentDataStore> CreateDocumentProxy() = 0;

    // Remembers the concrete class; the instance made before (if any) is dropped.
    static void RegisterFactoryClass(TCreator ACreator);
    template <class T>
    static void RegisterFactoryClass()
    {
        RegisterFactoryClass([] { return std::unique_ptr<TProjectManagerFactory>(new T()); });
    }

protected:
    TProjectManagerFactory() = default;
};

// The instance, made on first use; raises "Instantiation class is empty" when no class
// was registered.
TProjectManagerFactory* ProjectManagerFactory();
