#pragma once
// The template service of the stand-in: categories by kind, the lists of samples and
// project templates, the page-template list by pages, downloads, and uploads, which join
// the lists so that an upload can be fetched back. Its records live in the tables
// "template_categories" and "templates"; files in the folder "templates" of the data folder.
#include "StandInServer.h"

#include <QString>

class TAccountService;

void AddTemplateRoutes(StandInServer& server, TAccountService& accounts);

// Adds the templates that "<folder>/seed.json" lists (written by the editor's template
// seed writer) with their files and categories, unless the store already holds
// templates. Returns the number added.
int SeedTemplates(StandInServer& server, TAccountService& accounts, const QString& folder);
