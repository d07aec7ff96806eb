/*
 * Declares the concrete ILanguageFactory, whose methods return interfaces, so callers need not
 * know the loader classes or include their header.
 */
#pragma once
// Creates the language loaders for the language manager.
#include "PCommon/Language/ULanguageTypes.h"

class TLanguageFactory : public ILanguageFactory {
public:
    std::shared_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale* locale) override;
    std::shared_ptr<ILanguageMessageLoader> CreateMessageLoader(
        ILanguageDefaultLocale* locale, IMessageLoaderErrorCallback* errorCallback) override;
    std::shared_ptr<ILanguageConfig> CreateConfig() override;
};
