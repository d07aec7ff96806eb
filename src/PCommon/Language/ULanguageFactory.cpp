/*
 * Builds a new loader or configuration object on each call and returns it as a shared pointer to
 * its interface.
 */
#include "PCommon/Language/ULanguageFactory.h"
#include "PCommon/Language/ULanguageMessageLoader.h"

std::shared_ptr<ILanguageListLoader> TLanguageFactory::CreateListLoader(ILanguageDefaultLocale* locale)
{
    return std::make_shared<TLanguageListLoader>(locale);
}

std::shared_ptr<ILanguageMessageLoader> TLanguageFactory::CreateMessageLoader(
    ILanguageDefaultLocale* locale, IMessageLoaderErrorCallback* errorCallback)
{
    return std::make_shared<TLanguageMessageLoader>(locale, errorCallback);
}

std::shared_ptr<ILanguageConfig> TLanguageFactory::CreateConfig()
{
    // Construction can already write a file, because TLanguageConfig migrates an older choice in
    // its constructor.
    return std::make_shared<TLanguageConfig>();
}
