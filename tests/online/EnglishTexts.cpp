/*
 * Registers the shared test environment with GoogleTest before main() runs.
 */
#include "support/EnglishTexts.h"

namespace {
const auto* const registered = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);
} // namespace
