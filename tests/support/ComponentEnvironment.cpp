/*
 * Runs the start-up steps in a fixed order behind a once flag, so later calls do nothing.
 */
#include "ComponentEnvironment.h"

#include <mutex>
#include <stdexcept>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "TestSupport.h"
#include "components/model/UWireComModels.h"

void StartComponentModel()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, so the folder HOME names outlives this lambda.
        static testsupport::TempFolder home;
        qputenv("HOME", home.path().toUtf8());
        GetAppOption();
        // An exception leaves the flag unset, so the next call tries again.
        if (!LanguageManager()->LoadDefaultLanguage())
            throw std::runtime_error("the built-in language pack did not load");
        TWireComModelManager& m = TWireComModelManager::Instance();
        m.Init(TWireComponentSkinType::WcWireframe);
        m.Load();
    });
}
